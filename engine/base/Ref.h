#pragma once

#include <cstddef>
#include <vector>

namespace eng {

// Intrusive reference count. A new object holds one reference owned by its creator;
// `autorelease` hands that reference to the frame's pool, which drops it when the
// frame ends, so an object nobody retained by then is deleted.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    unsigned referenceCount() const { return _refCount; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned _refCount = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object) { _objects.push_back(object); }
    // Releases every object added so far (objects added while draining wait for the next drain).
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Two-phase creation shared by engine and game objects: construct, init(args...),
// then autorelease on success or drop the only reference (deleting it) on failure.
template <typename T, typename... Args>
T* createAutoreleased(T* object, Args&&... args) {
    if (object && object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    if (object) object->release();
    return nullptr;
}

}  // namespace eng
