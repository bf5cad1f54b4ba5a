/*
 * Counts references inside the object and deletes it at zero. autorelease() leaves the count alone
 * and queues one release for the next drain().
 */
#include "base/Ref.h"

#include <algorithm>

#include "base/Log.h"

namespace eng {

Ref::~Ref() = default;

void Ref::retain() {
    ENG_ASSERT(_refCount > 0);
    ++_refCount;
}

void Ref::release() {
    ENG_ASSERT(_refCount > 0);
    if (--_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> objects;
    // Releasing can run destructors that autorelease more objects; swapping first keeps those
    // additions out of the vector being walked.
    objects.swap(_objects);
    for (Ref* object : objects) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace eng
