#include "vrope/VStick.h"

#include <cmath>

#include "vrope/VPoint.h"

VStick::VStick(VPoint* a, VPoint* b) : pointA(a), pointB(b) {
    const float dx = b->x - a->x;
    const float dy = b->y - a->y;
    restLength = std::sqrt(dx * dx + dy * dy);
}

void VStick::contract() {
    const float dx = pointB->x - pointA->x;
    const float dy = pointB->y - pointA->y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Coinciding points give no direction to push along; leave them for the next step
    // rather than turning the whole chain into NaNs.
    if (d == 0.0f) return;
    const float diff = restLength - d;
    const float offX = ((diff * dx) / d) * 0.5f;
    const float offY = ((diff * dy) / d) * 0.5f;
    pointA->x = pointA->x - offX;
    pointA->y = pointA->y - offY;
    pointB->x = pointB->x + offX;
    pointB->y = pointB->y + offY;
}

b2Vec2 VStick::getCenter() const {
    return b2Vec2(pointA->x + (pointB->x - pointA->x), pointA->y + (pointB->y - pointA->y));
}
