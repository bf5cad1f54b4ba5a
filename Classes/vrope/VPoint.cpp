/*
 * Moves one rope point by verlet integration. Gravity shifts the current position and leaves the
 * previous one alone, so update carries the shift on as speed; positive gravity components pull
 * towards negative x and y.
 */
#include "vrope/VPoint.h"

float VPoint::gravityX = 0.0f;
float VPoint::gravityY = 9.8f;

void VPoint::setPos(float px, float py) {
    x = prevX = px;
    y = prevY = py;
}

void VPoint::update() {
    const float cx = x;
    const float cy = y;
    x = x + (x - prevX);
    y = y + (y - prevY);
    prevX = cx;
    prevY = cy;
}

void VPoint::applyGravity(float dt) {
    x = x - gravityX * dt;
    y = y - gravityY * dt;
}

void VPoint::applyGravity(float dt, float gx, float gy) {
    x = x - gx * dt;
    y = y - gy * dt;
}

void VPoint::applyGravityxdt(float dx, float dy) {
    x = x - dx;
    y = y - dy;
}

void VPoint::setGravityX(float gx, float gy) {
    gravityX = gx;
    gravityY = gy;
}
