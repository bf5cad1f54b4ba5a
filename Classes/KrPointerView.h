/*
 * Wraps the address of a vector of unique_ptr, so a view is cheap to copy and shows later changes
 * to the list, but must not outlive it. Iterating and indexing unwrap the elements to raw pointers
 * that the list still owns.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

// A read-only look at a list of owned objects that hands out plain pointers: callers
// walk, count and index the list without seeing (or taking) the ownership.
template <typename T>
class KrPointerView {
public:
    using Owned = std::vector<std::unique_ptr<T>>;

    // Dereferencing gives a pointer by value, not a reference to an element, hence the input
    // category. Whatever invalidates the vector's iterators, such as a reallocation, invalidates
    // this one too.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        explicit iterator(typename Owned::const_iterator at) : at(at) {}
        T* operator*() const { return at->get(); }
        iterator& operator++() {
            ++at;
            return *this;
        }
        iterator operator++(int) { return iterator(at++); }
        bool operator==(const iterator& other) const { return at == other.at; }
        bool operator!=(const iterator& other) const { return at != other.at; }

    private:
        typename Owned::const_iterator at;
    };

    explicit KrPointerView(const Owned& owned) : owned(&owned) {}

    iterator begin() const { return iterator(owned->begin()); }
    iterator end() const { return iterator(owned->end()); }
    size_t size() const { return owned->size(); }
    bool empty() const { return owned->empty(); }
    // Unchecked, like the vector's own operator[]; at() throws std::out_of_range instead. front()
    // and back() need a list that is not empty.
    T* operator[](size_t i) const { return (*owned)[i].get(); }
    T* at(size_t i) const { return owned->at(i).get(); }
    T* front() const { return owned->front().get(); }
    T* back() const { return owned->back().get(); }

private:
    // A pointer rather than a reference, so that views can be assigned.
    const Owned* owned;
};
