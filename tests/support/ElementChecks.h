#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "scene/Node.h"

// The drawn size of a node: its content times its scale.
inline float scaledWidth(const eng::Node* n) { return n->getContentSize().width * n->getScaleX(); }
inline float scaledHeight(const eng::Node* n) { return n->getContentSize().height * n->getScaleY(); }

// The material and collision filter of a body's one fixture.
struct FixtureMaterial {
    float density;
    float friction;
    float restitution;
    uint16_t category;
    uint16_t mask;
};

// The body has exactly one fixture, a solid (not a sensor) one of the given material. Wrap a
// call in ASSERT_NO_FATAL_FAILURE before reading the fixture further.
inline void expectOneFixture(const b2Body* body, const FixtureMaterial& want) {
    const b2Fixture* f = body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetNext(), nullptr);
    EXPECT_FLOAT_EQ(f->GetDensity(), want.density);
    EXPECT_FLOAT_EQ(f->GetFriction(), want.friction);
    EXPECT_FLOAT_EQ(f->GetRestitution(), want.restitution);
    EXPECT_EQ(f->GetFilterData().categoryBits, want.category);
    EXPECT_EQ(f->GetFilterData().maskBits, want.mask);
    EXPECT_FALSE(f->IsSensor());
}
