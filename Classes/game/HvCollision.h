#pragma once

#include <box2d/box2d.h>

#include <cstdint>

// Collision categories of the physics world; the contact rules tell pairs apart by them.
namespace HvCollision {
enum : uint16_t {
    ROPE = 2,  // rope sensors and rope anchors
    PROJECTILE = 4,
    HANGED_MAN = 8,
    SOLID = 16,  // ground, walls, islands, crates, gallows, cut rope ends
    AUTO_LAUNCHER = 32,
    AMMO_PACK = 64,
};
inline b2Filter filter(uint16_t category, uint16_t mask) {
    b2Filter f;
    f.categoryBits = category;
    f.maskBits = mask;
    f.groupIndex = 0;
    return f;
}
}  // namespace HvCollision
