#include <gtest/gtest.h>

#include "vrope/HvRopeJoint.h"

namespace {

struct Hanging {
    b2World world{b2Vec2(0, -10)};
    b2Body* anchor = nullptr;
    b2Body* weight = nullptr;
    b2DistanceJoint* rope = nullptr;

    explicit Hanging(b2Vec2 weightAt, float length) {
        b2BodyDef a;
        a.position.Set(0, 10);
        anchor = world.CreateBody(&a);
        b2BodyDef w;
        w.type = b2_dynamicBody;
        w.position = weightAt;
        weight = world.CreateBody(&w);
        b2CircleShape ball;
        ball.m_radius = 0.2f;
        weight->CreateFixture(&ball, 10.0f);
        rope = createRopeJoint(&world, {anchor, weight, b2Vec2(0, 0), b2Vec2(0, 0), length, false});
    }
    float distance() const { return (weight->GetPosition() - anchor->GetPosition()).Length(); }
};

TEST(RopeJoint, NeverStretchesPastItsLength) {
    Hanging h(b2Vec2(0, 9), 1.056f);  // starts slack, 1 m below the anchor
    float longest = 0;
    h.weight->ApplyLinearImpulseToCenter(b2Vec2(14, 0), true);  // a hard sideways swing
    for (int i = 0; i < 600; ++i) {
        h.world.Step(1.0f / 120.0f, 10, 10);
        longest = std::max(longest, h.distance());
    }
    EXPECT_LT(longest, 1.056f + 0.01f);  // within Box2D's slop
    EXPECT_GT(longest, 1.056f - 0.01f);  // and it did pull taut
    EXPECT_FLOAT_EQ(h.rope->GetMaxLength(), 1.056f);
}

TEST(RopeJoint, GoesSlackWhenTheBodiesComeCloser) {
    Hanging h(b2Vec2(0, 9), 1.0f);
    h.weight->SetLinearVelocity(b2Vec2(0, 8));  // thrown up toward the anchor
    float shortest = h.distance();
    for (int i = 0; i < 20; ++i) {
        h.world.Step(1.0f / 120.0f, 10, 10);
        shortest = std::min(shortest, h.distance());
    }
    EXPECT_LT(shortest, 0.6f);  // a stiff rod would have held it at 1 m
}

}  // namespace
