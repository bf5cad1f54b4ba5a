#pragma once

#include <box2d/box2d.h>

class VPoint;

// A distance constraint between two points of a chain. The points belong to the rope.
class VStick {
public:
    VStick() = default;
    // The rest length is the points' distance now and never changes afterwards.
    VStick(VPoint* a, VPoint* b);
    virtual ~VStick() = default;

    // Keeps the rest length: a cut hangs a fresh point on the same length of rope.
    void setPointB(VPoint* p) { pointB = p; }
    VPoint* getPointA() const { return pointA; }
    VPoint* getPointB() const { return pointB; }
    float getRestLength() const { return restLength; }

    // Moves both ends by half the length error along the stick, pinned ends included.
    void contract();
    // Where the stick's sensor sits and where a cut through it separates the rope:
    // the position of point B.
    b2Vec2 getCenter() const;

private:
    VPoint* pointA = nullptr;
    VPoint* pointB = nullptr;
    float restLength = 0;
};
