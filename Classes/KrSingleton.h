#pragma once

// The one instance of T (the app's managers): made on first use, deleted only by
// releaseInstance, so the app and the tests decide when it goes. A T with a private
// constructor or destructor befriends KrSingleton<T>.
template <typename T>
class KrSingleton {
public:
    static T* instance() {
        if (!_instance) _instance = new T();
        return _instance;
    }
    // The next instance() makes a fresh one.
    static void releaseInstance() {
        delete _instance;
        _instance = nullptr;
    }
    KrSingleton(const KrSingleton&) = delete;
    KrSingleton& operator=(const KrSingleton&) = delete;

protected:
    KrSingleton() = default;
    ~KrSingleton() = default;
    // The instance if there is one, without making it.
    static T* existing() { return _instance; }

private:
    static inline T* _instance = nullptr;
};
