/*
 * Creates a distance joint in the given world, which owns it, so it is released with DestroyJoint.
 * With no spring, only the length limits act on the bodies.
 */
#include "vrope/HvRopeJoint.h"

b2DistanceJoint* createRopeJoint(b2World* world, const HvRopeJointDef& def) {
    b2DistanceJointDef joint;
    joint.bodyA = def.bodyA;
    joint.bodyB = def.bodyB;
    joint.localAnchorA = def.localAnchorA;
    joint.localAnchorB = def.localAnchorB;
    joint.length = def.maxLength;
    joint.maxLength = def.maxLength;
    joint.minLength = 0;  // Box2D raises it to its linear slop
    joint.stiffness = 0;
    joint.damping = 0;
    joint.collideConnected = def.collideConnected;
    return static_cast<b2DistanceJoint*>(world->CreateJoint(&joint));
}
