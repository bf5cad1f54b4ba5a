#pragma once

#include <box2d/box2d.h>

// A rope between two bodies: it never stretches past its length and goes slack below it.
// Box2D 2.4 has no rope joint of its own; a distance joint that may shrink to (almost)
// nothing, with no spring, is one.
struct HvRopeJointDef {
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    b2Vec2 localAnchorA{0, 0};
    b2Vec2 localAnchorB{0, 0};
    float maxLength = 0;
    bool collideConnected = false;
};

b2DistanceJoint* createRopeJoint(b2World* world, const HvRopeJointDef& def);
