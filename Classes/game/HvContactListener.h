#pragma once

#include <box2d/box2d.h>

class HvArrow;

// What happens when a projectile touches something. Called inside the physics step, so
// the rules only change flags and counters and queue work for the frame loop.
class HvContactListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}

    void arrowHitsRope(HvArrow* projectile, b2Body* sensorBody);
    void arrowHitsHangman(HvArrow* projectile, b2Body* manBody);
    void autoArrowHit(b2Body* launcherBody);
    void arrowPackHit(b2Body* packBody);
};
