#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "scene/Node.h"

// The drawn size of a node: its content times its scale.
inline float scaledWidth(const eng::Node* n) { return n->getContentSize().width * n->getScaleX(); }
inline float scaledHeight(const eng::Node* n) { return n->getContentSize().height * n->getScaleY(); }

// The material and collision filter of a body's one fixture.
struct FixtureSpec {
    float density;
    float friction;
    float restitution;
    uint16_t category;
    uint16_t mask;
};

// The body has exactly one fixture, a solid (not a sensor) one of the given spec. Wrap a
// call in ASSERT_NO_FATAL_FAILURE before reading the fixture further.
inline void expectOneFixture(const b2Body* body, const FixtureSpec& spec) {
    const b2Fixture* f = body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetNext(), nullptr);
    EXPECT_FLOAT_EQ(f->GetDensity(), spec.density);
    EXPECT_FLOAT_EQ(f->GetFriction(), spec.friction);
    EXPECT_FLOAT_EQ(f->GetRestitution(), spec.restitution);
    EXPECT_EQ(f->GetFilterData().categoryBits, spec.category);
    EXPECT_EQ(f->GetFilterData().maskBits, spec.mask);
    EXPECT_FALSE(f->IsSensor());
}
