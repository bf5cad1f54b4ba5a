#pragma once

#include "base/Types.h"

// A mass point of a verlet chain, in screen units (30 per metre, y up). The velocity is
// implicit: the difference between the current and the previous position.
class VPoint {
public:
    VPoint() = default;
    virtual ~VPoint() = default;

    // Places the point at rest.
    void setPos(float x, float y);
    // One verlet step: the last displacement is repeated.
    void update();
    void applyGravity(float dt);
    void applyGravity(float dt, float gx, float gy);
    // Gravity already multiplied by the time step.
    void applyGravityxdt(float dx, float dy);
    eng::Vec2 point() const { return eng::Vec2(x, y); }

    // Shared by every point of every rope. Sets both components despite the name.
    static void setGravityX(float gx, float gy);
    static eng::Vec2 getGravity() { return eng::Vec2(gravityX, gravityY); }

    float x = 0, y = 0;
    float prevX = 0, prevY = 0;

private:
    static float gravityX;
    static float gravityY;
};
