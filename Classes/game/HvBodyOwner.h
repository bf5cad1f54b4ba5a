#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <type_traits>

class HvArrow;
class HvArrowPack;
class HvAutoArrow;
class HvHangedMan;
class VRope;

// What a body's user data points at (and a rope's owner): the object the body belongs to,
// with a tag telling which kind of object it is. The owner keeps the record as a member,
// so it lives exactly as long as the owner; a body without a record (anchors, rope ends,
// blocks) reads as null.
//
// Reading through the tag instead of trusting a collision category means a body of the
// wrong kind gives null instead of a pointer of the wrong type.
class HvBodyOwner {
public:
    enum class Kind : uint8_t { Projectile, HangedMan, RopeSensor, AutoLauncher, AmmoPack };

    template <typename T>
    explicit HvBodyOwner(T* owner) : kind(kindOf<T>()), object(owner) {}
    HvBodyOwner(const HvBodyOwner&) = delete;
    HvBodyOwner& operator=(const HvBodyOwner&) = delete;

    Kind getKind() const { return kind; }
    // The owner if it is a T, else null.
    template <typename T>
    T* as() const {
        return kind == kindOf<T>() ? static_cast<T*>(object) : nullptr;
    }

    // Makes this record the body's user data.
    void attach(b2Body* body) const { body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this); }
    static const HvBodyOwner* recordOf(b2Body* body) {
        return reinterpret_cast<const HvBodyOwner*>(body->GetUserData().pointer);
    }
    // The T the body belongs to; null for a body of another kind or of no owner.
    template <typename T>
    static T* of(b2Body* body) {
        const HvBodyOwner* record = recordOf(body);
        return record ? record->as<T>() : nullptr;
    }

private:
    template <typename T>
    static constexpr Kind kindOf() {
        static_assert(!std::is_same<T, T>::value, "not a kind of body owner");
        return Kind::Projectile;
    }

    Kind kind;
    void* object;
};

template <>
constexpr HvBodyOwner::Kind HvBodyOwner::kindOf<HvArrow>() {
    return Kind::Projectile;
}
template <>
constexpr HvBodyOwner::Kind HvBodyOwner::kindOf<HvHangedMan>() {
    return Kind::HangedMan;
}
template <>
constexpr HvBodyOwner::Kind HvBodyOwner::kindOf<VRope>() {
    return Kind::RopeSensor;
}
template <>
constexpr HvBodyOwner::Kind HvBodyOwner::kindOf<HvAutoArrow>() {
    return Kind::AutoLauncher;
}
template <>
constexpr HvBodyOwner::Kind HvBodyOwner::kindOf<HvArrowPack>() {
    return Kind::AmmoPack;
}
