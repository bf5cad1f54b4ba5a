/*
 * Tests the two building blocks of a simulated rope. A VPoint has no stored velocity: it is the
 * difference between the current and the previous position, which update() repeats. Gravity and
 * VStick::contract() move only the current position, so whatever they do carries on as motion in
 * the next update(). A stick joins two points and pulls or pushes them towards a rest length fixed
 * when it is made.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vrope/VPoint.h"
#include "vrope/VStick.h"

namespace {

// setPos sets the previous position along with the current one, so the point starts without
// velocity.
VPoint pointAt(float x, float y) {
    VPoint p;
    p.setPos(x, y);
    return p;
}

TEST(VerletPoint, StartsAtTheOriginAtRest) {
    VPoint p;
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.prevX, 0.0f);
    EXPECT_EQ(p.prevY, 0.0f);
}

TEST(VerletPoint, PlacedPointStaysPutWithoutGravity) {
    VPoint p = pointAt(5, 7);
    for (int i = 0; i < 3; ++i) p.update();
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 7.0f);
}

TEST(VerletPoint, StepRepeatsTheLastDisplacement) {
    VPoint p;
    // Writing x and y directly leaves the previous position at the origin, which gives the point a
    // velocity of (1, 2) per step.
    p.x = 1;
    p.y = 2;  // previous (0, 0)
    p.update();
    EXPECT_EQ(p.point(), eng::Vec2(2, 4));
    EXPECT_EQ(p.prevX, 1.0f);
    EXPECT_EQ(p.prevY, 2.0f);
    p.update();
    EXPECT_EQ(p.point(), eng::Vec2(3, 6));
}

TEST(VerletPoint, GravityMovesOnlyTheCurrentPosition) {
    struct Case {
        const char* what;
        void (*apply)(VPoint&);
        eng::Vec2 expected;
    };
    // Gravity is subtracted, so a positive y pulls down. With dt 0.5, gravity (2, -4) takes (10,
    // 20) to (9, 22). The last row passes a product already multiplied by dt, so (1.5, 3) is taken
    // off as it is.
    const Case cases[] = {
        {"default gravity, dt 0.5", [](VPoint& p) { p.applyGravity(0.5f); }, eng::Vec2(10, 20 - 9.8f * 0.5f)},
        {"given gravity", [](VPoint& p) { p.applyGravity(0.5f, 2, -4); }, eng::Vec2(9, 22)},
        {"pre-multiplied", [](VPoint& p) { p.applyGravityxdt(1.5f, 3); }, eng::Vec2(8.5f, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VPoint p = pointAt(10, 20);
        c.apply(p);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.prevX, 10.0f);
        EXPECT_EQ(p.prevY, 20.0f);
    }
    // Checks the fall against a plain number, so that the expectation doesn't rest on the same
    // formula as the table.
    VPoint p = pointAt(10, 20);
    p.applyGravity(0.5f);
    EXPECT_NEAR(20.0f - p.y, 4.9f, 1e-5f);
}

// drop is about 0.0817. Gravity lowers y from 100 to 99.9183 while the previous y stays at 100;
// update() then repeats that difference and reaches 99.8367.
TEST(VerletPoint, GravityFallThenDoublesIntoTheNextStep) {
    VPoint p = pointAt(0, 100);
    const float dt = 1.0f / 120.0f;
    p.applyGravity(dt);
    p.update();
    const float drop = 9.8f * dt;
    EXPECT_FLOAT_EQ(p.prevY, 100 - drop);
    EXPECT_FLOAT_EQ(p.y, 100 - 2 * drop);
    EXPECT_EQ(p.x, 0.0f);
}

TEST(VerletPoint, ClassWideGravityIsSharedAndSettable) {
    EXPECT_EQ(VPoint::getGravity(), eng::Vec2(0, 9.8f));
    VPoint::setGravityX(1, 2);  // sets both despite the name
    VPoint a = pointAt(0, 0), b = pointAt(5, 5);
    a.applyGravity(1);
    b.applyGravity(1);
    // Gravity is shared by all points in the process, so it is put back at once or later tests
    // would fall at the wrong rate.
    VPoint::setGravityX(0, 9.8f);
    EXPECT_EQ(a.point(), eng::Vec2(-1, -2));
    EXPECT_EQ(b.point(), eng::Vec2(4, 3));
    EXPECT_EQ(VPoint::getGravity(), eng::Vec2(0, 9.8f));
}

TEST(VerletStick, RestLengthIsTheDistanceAtConstruction) {
    VPoint a = pointAt(0, 0), b = pointAt(3, 4);
    VStick s(&a, &b);
    EXPECT_FLOAT_EQ(s.getRestLength(), 5.0f);
    // The stick keeps the addresses it was given, not copies, so the points must outlive it.
    EXPECT_EQ(s.getPointA(), &a);
    EXPECT_EQ(s.getPointB(), &b);
    b.setPos(30, 40);
    EXPECT_FLOAT_EQ(s.getRestLength(), 5.0f);

    VStick none;
    EXPECT_EQ(none.getPointA(), nullptr);
    EXPECT_EQ(none.getPointB(), nullptr);
    EXPECT_EQ(none.getRestLength(), 0.0f);
}

TEST(VerletStick, ContractSplitsTheErrorBetweenBothEnds) {
    struct Case {
        const char* what;
        eng::Vec2 a, b;
        float rest;
        eng::Vec2 newA, newB;
    };
    // Each end takes half of the error along the line between them. In the diagonal row the length
    // is 10 and the rest length 5, so each end moves 2.5 along (0.6, 0.8), which is (1.5, 2).
    const Case cases[] = {
        {"stretched", {0, 0}, {12, 0}, 10, {1, 0}, {11, 0}},
        {"compressed", {0, 0}, {8, 0}, 10, {-1, 0}, {9, 0}},
        {"vertical", {0, 0}, {0, -20}, 10, {0, -5}, {0, -15}},
        {"diagonal 6-8-10 to 5", {0, 0}, {6, 8}, 5, {1.5f, 2}, {4.5f, 6}},
        {"at rest", {2, 3}, {5, 7}, 5, {2, 3}, {5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VPoint a = pointAt(0, 0), b = pointAt(c.rest, 0);
        VStick stick(&a, &b);    // rest length fixed here...
        a.setPos(c.a.x, c.a.y);  // ...then the ends are moved
        b.setPos(c.b.x, c.b.y);
        stick.contract();
        EXPECT_NEAR(a.x, c.newA.x, 1e-5f);
        EXPECT_NEAR(a.y, c.newA.y, 1e-5f);
        EXPECT_NEAR(b.x, c.newB.x, 1e-5f);
        EXPECT_NEAR(b.y, c.newB.y, 1e-5f);
        // Only current positions move, so the correction turns into velocity.
        EXPECT_EQ(a.prevX, c.a.x);
        EXPECT_EQ(a.prevY, c.a.y);
        EXPECT_EQ(b.prevX, c.b.x);
        EXPECT_EQ(b.prevY, c.b.y);
    }
}

// Points in the same place have no direction between them, and dividing by their distance of 0
// would spread NaN through the rope. Contract leaves them where they are.
TEST(VerletStick, ContractOfCoincidingPointsLeavesThemFinite) {
    VPoint a = pointAt(0, 0), b = pointAt(10, 0);
    VStick stick(&a, &b);
    b.setPos(0, 0);
    stick.contract();
    EXPECT_EQ(a.point(), eng::Vec2(0, 0));
    EXPECT_EQ(b.point(), eng::Vec2(0, 0));
    b.x = 1e-3f;  // any direction at all is enough to push them apart again
    stick.contract();
    EXPECT_NEAR(b.x - a.x, 10.0f, 1e-4f);
}

TEST(VerletStick, CenterIsPointB) {
    VPoint a = pointAt(0, 0), b = pointAt(10, 4);
    VStick stick(&a, &b);
    // The centre is expected at the second end, (10, 4), and not at the midpoint (5, 2).
    const b2Vec2 c = stick.getCenter();
    EXPECT_FLOAT_EQ(c.x, 10.0f);
    EXPECT_FLOAT_EQ(c.y, 4.0f);
}

// setPointB doesn't measure again. The new end is 30 away with a rest length of 10, so the error
// of 20 moves each end by 10.
TEST(VerletStick, NewPointBIsPulledToTheOldRestLength) {
    VPoint a = pointAt(0, 0), b = pointAt(10, 0), far = pointAt(0, -30);
    VStick stick(&a, &b);
    stick.setPointB(&far);
    EXPECT_EQ(stick.getPointB(), &far);
    EXPECT_FLOAT_EQ(stick.getRestLength(), 10.0f);
    stick.contract();
    EXPECT_EQ(a.point(), eng::Vec2(0, -10));
    EXPECT_EQ(far.point(), eng::Vec2(0, -20));
    EXPECT_EQ(b.point(), eng::Vec2(10, 0));  // the old end is let go
}

}  // namespace
