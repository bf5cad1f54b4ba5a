#include <cmath>

#include "KrUnits.h"
#include "render/Texture2D.h"
#include "scene/Sprite.h"
#include "support/HeadlessTest.h"
#include "vrope/HvRopeJoint.h"
#include "vrope/VPoint.h"
#include "vrope/VRope.h"
#include "vrope/VStick.h"

namespace {

// Walks the world's linked body list. Tests compare the count before and after a call, so the
// anchor and weight from the fixture don't matter.
int countBodies(b2World& world) {
    int n = 0;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) ++n;
    return n;
}

// Looks at current positions only. A division by zero in the layout or relaxation would show up
// here as NaN or infinity.
bool finite(const VRope& rope) {
    for (const VPoint* p : rope.getPoints())
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
    return true;
}

// Makes a box two pixels wide, as SetAsBox takes half extents. It is left at the world origin, so
// a cut has to move it to the right place. The world owns the body.
b2Body* smallBody(b2World& world) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* b = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(kMetresPerPixel, kMetresPerPixel);
    b->CreateFixture(&box, 10.0f);
    return b;
}

// A weight 4 m under a static anchor on a 4 m rope joint, and a 5-segment rope on it.
class RopeTest : public HeadlessTest {
protected:
    // The base set-up runs before the batch node and its texture are created. Both local anchors
    // are zero, so the rope's ends are the body centres: (120, 300) above and (120, 180) below,
    // 120 pixels apart.
    void SetUp() override {
        HeadlessTest::SetUp();
        b2BodyDef a;
        a.position.Set(4, 10);
        anchor = world.CreateBody(&a);
        b2BodyDef w;
        w.type = b2_dynamicBody;
        w.position.Set(4, 6);
        weight = world.CreateBody(&w);
        b2CircleShape ball;
        ball.m_radius = 0.2f;
        weight->CreateFixture(&ball, 10.0f);
        joint = createRopeJoint(&world, HvRopeJointDef{anchor, weight, b2Vec2(0, 0), b2Vec2(0, 0), 4.0f});
        batch = eng::SpriteBatchNode::create("vrope/rope.png", 29);
        batch->retain();
    }
    // Gives back the reference taken in SetUp. Ropes are locals of the test bodies, so they are
    // already destroyed here, while the batch and the world still exist.
    void TearDown() override {
        batch->release();
        HeadlessTest::TearDown();
    }

    // This gravity moves only the bodies. The rope's points fall by their own 9.8, as the test
    // with a given displacement shows.
    b2World world{b2Vec2(0, -10)};
    b2Body* anchor = nullptr;
    b2Body* weight = nullptr;
    b2DistanceJoint* joint = nullptr;
    eng::SpriteBatchNode* batch = nullptr;
};

TEST_F(RopeTest, LaysOutFiveSegmentsShortOfTheFarEnd) {
    VRope rope(joint, batch, 5);
    ASSERT_EQ(rope.getNumPoints(), 6);
    ASSERT_EQ(rope.getPoints().size(), 6u);
    ASSERT_EQ(rope.getSticks().size(), 5u);
    // 4 m is 120 pixels, and 120 / 5 segments gives 24.
    EXPECT_FLOAT_EQ(rope.getSegmentLength(), 24.0f);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const VPoint* p = rope.getPoints()[i];
        EXPECT_FLOAT_EQ(p->x, 120.0f);
        // The last point lands at 300 - 108 = 192, 12 pixels above the weight's centre at 180.
        EXPECT_NEAR(p->y, 300.0f - 21.6f * static_cast<float>(i), 1e-4f);  // 0.9 of the spacing
        // The previous position stands for velocity, so equal values mean that the point starts at
        // rest.
        EXPECT_EQ(p->prevY, p->y);
    }
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const VStick* s = rope.getSticks()[i];
        EXPECT_NEAR(s->getRestLength(), 21.6f, 1e-4f);  // 0.9 x 24 to float precision
        // Neighbouring sticks share the very same point object. That sharing is what joins the
        // chain, so the pointers are compared and not the coordinates.
        EXPECT_EQ(s->getPointA(), rope.getPoints()[i]);
        EXPECT_EQ(s->getPointB(), rope.getPoints()[i + 1]);
    }
    EXPECT_EQ(rope.getRopeJoint(), joint);
    EXPECT_EQ(rope.getOwner(), nullptr);
    EXPECT_TRUE(rope.getSensors().empty());
    EXPECT_FALSE(rope.areSensorsActive());
}

TEST_F(RopeTest, OneRepeatingSpritePerStickInTheBatch) {
    VRope rope(joint, batch, 5);
    ASSERT_EQ(rope.getSprites().size(), 5u);
    ASSERT_EQ(batch->getChildrenCount(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        eng::Sprite* sprite = rope.getSprites()[i];
        EXPECT_EQ(sprite->getParent(), batch);
        EXPECT_EQ(sprite->getTexture(), batch->getTexture());
        const eng::Rect& r = sprite->getTextureRect();
        EXPECT_EQ(r.origin, eng::Vec2(0, 0));
        // The width is the full 24 pixel segment, not the stick's 21.6, so neighbouring pictures
        // overlap a little and leave no gap.
        EXPECT_FLOAT_EQ(r.size.width, 24.0f);
        EXPECT_FLOAT_EQ(r.size.height, static_cast<float>(batch->getTexture()->getPixelsHigh()));
        EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
        // A vertical stick hanging down: pointA - pointB points up, 90 degrees.
        EXPECT_FLOAT_EQ(sprite->getRotation(), -90.0f);
        EXPECT_FLOAT_EQ(sprite->getPositionX(), 120.0f);
        // A sprite sits at the middle of its stick: the first one at 300 - 10.8 = 289.2.
        EXPECT_NEAR(sprite->getPositionY(), 300.0f - 21.6f * (static_cast<float>(i) + 0.5f), 1e-4f);
    }
    const eng::TextureParams& params = batch->getTexture()->getTexParameters();
    EXPECT_EQ(params.minFilter, eng::kGlLinear);
    EXPECT_EQ(params.magFilter, eng::kGlLinear);
    // Repeat wrapping lets a texture rect wider than the picture tile along the rope.
    EXPECT_EQ(params.wrapS, eng::kGlRepeat);
    EXPECT_EQ(params.wrapT, eng::kGlRepeat);
}

TEST_F(RopeTest, SpritesFollowTheSticks) {
    VRope rope(joint, batch, 5);
    rope.getPoints()[1]->x = 150;  // stick 0 now leans right, stick 1 back left
    rope.getPoints()[1]->y = 270;
    // Only the sprites are refreshed, with no simulation step, so the hand-set point stays put.
    // The stick from (120, 300) to (150, 270) has its middle at (135, 285).
    rope.updateSprites();
    const eng::Sprite* s0 = rope.getSprites()[0];
    EXPECT_FLOAT_EQ(s0->getPositionX(), 135.0f);
    EXPECT_FLOAT_EQ(s0->getPositionY(), 285.0f);
    // pointA - pointB is (-30, 30), which atan2 gives as 135 degrees. The sign is flipped because
    // sprite rotation runs clockwise.
    EXPECT_NEAR(s0->getRotation(), -(std::atan2(30.0f, -30.0f) * kDegreesPerRadian), 1e-4f);  // -135
    EXPECT_FLOAT_EQ(s0->getScaleY(), 0.5f);
    // The stick is now about 42.4 pixels long, yet the rect keeps the segment length.
    EXPECT_FLOAT_EQ(s0->getTextureRect().size.width, 24.0f);  // not stretched to the stick
}

TEST_F(RopeTest, WithoutABatchNodeThereAreNoSprites) {
    VRope rope(joint, nullptr, 5);
    EXPECT_TRUE(rope.getSprites().empty());
    // Each of these calls has to cope with an empty sprite list and a null batch, since the tests
    // of pure simulation run ropes this way.
    rope.updateSprites();
    rope.removeSprites();
    rope.update(1.0f / 120.0f);
    EXPECT_TRUE(rope.getSprites().empty());
    EXPECT_EQ(rope.getSticks().size(), 5u);
}

TEST_F(RopeTest, RemoveSpritesTakesThemOutOfTheBatch) {
    VRope rope(joint, batch, 5);
    rope.removeSprites();
    EXPECT_TRUE(rope.getSprites().empty());
    // The sprites must leave the parent node as well as the rope's own list, or the batch would go
    // on drawing them.
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    rope.updateSprites();  // nothing left to move
}

TEST_F(RopeTest, EachStepPinsTheEndsAtRestThenRelaxesThem) {
    VRope rope(joint, batch, 5);
    const eng::Vec2 a(120, 300), b(120, 180);
    // Here the ends come from the joint's bodies, which stay still because the world is not
    // stepped.
    rope.update(1.0f / 120.0f);
    const VPoint* first = rope.getPoints().front();
    const VPoint* last = rope.getPoints().back();
    // Placed on the anchors with no velocity...
    EXPECT_EQ(first->prevX, a.x);
    // Relaxation moves only the current position, so the previous one still holds the exact pinned
    // place after a step. Other tests read prevX and prevY of the end points for the same reason.
    EXPECT_EQ(first->prevY, a.y);
    EXPECT_EQ(last->prevX, b.x);
    EXPECT_EQ(last->prevY, b.y);
    // ...and pulled off them by the relaxation: the chain is 108 long, the ends 120 apart.
    EXPECT_LT(first->y, a.y);
    EXPECT_GT(last->y, b.y);
    // The second step must put the ends back on the anchors. Without that the shorter chain would
    // draw them further inward at each step.
    rope.update(1.0f / 120.0f);
    EXPECT_EQ(first->prevY, a.y);
    EXPECT_EQ(last->prevY, b.y);
}

// A step is: ends pinned at rest, each interior point falls and integrates, then four
// passes over the sticks from top to bottom. Replayed here on loose points and sticks.
TEST_F(RopeTest, StepIsPinIntegrateAndFourRelaxationPasses) {
    VRope rope(joint, nullptr, 5);
    const eng::Vec2 a(100, 310), b(150, 170);  // ends moved away from the layout
    // Sized once and never grown, because the sticks below keep pointers into this vector and a
    // reallocation would leave them dangling.
    std::vector<VPoint> replay(6);
    for (int i = 0; i < 6; ++i) replay[i] = *rope.getPoints()[i];
    std::vector<VStick> sticks;
    // No length is passed, so the sticks are built while the points still hold the fresh layout,
    // the only source for it.
    for (int i = 0; i < 5; ++i) sticks.emplace_back(&replay[i], &replay[i + 1]);
    const float dt = 1.0f / 120.0f;
    // The first step starts from rest. Later ones also check that the velocity held in the
    // previous positions is carried over.
    for (int step = 0; step < 3; ++step) {
        rope.updateWithPoints(a, b, dt);
        replay[0].setPos(a.x, a.y);
        replay[5].setPos(b.x, b.y);
        // The two ends are left out: they are placed, not integrated. Gravity comes before update
        // so that the fall counts in the same step.
        for (int i = 1; i < 5; ++i) {
            replay[i].applyGravity(dt);
            replay[i].update();
        }
        // Each stick works on points already moved by the one before it, so another order or
        // number of passes would give other results.
        for (int pass = 0; pass < 4; ++pass)
            for (VStick& s : sticks) s.contract();
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            // Exact equality is intended: the same float operations in the same order must give
            // the same bits.
            EXPECT_EQ(rope.getPoints()[i]->x, replay[i].x);
            EXPECT_EQ(rope.getPoints()[i]->y, replay[i].y);
            EXPECT_EQ(rope.getPoints()[i]->prevX, replay[i].prevX);
            EXPECT_EQ(rope.getPoints()[i]->prevY, replay[i].prevY);
        }
    }
}

TEST_F(RopeTest, GivenEndsAreUsedInsteadOfTheJoint) {
    VRope rope(joint, batch, 5);
    rope.updateWithPoints(eng::Vec2(0, 0), eng::Vec2(100, 0), 1.0f / 120.0f);
    // The joint would have put both ends at x = 120, so 0 and 100 can only come from the
    // arguments.
    EXPECT_EQ(rope.getPoints().front()->prevX, 0.0f);
    EXPECT_EQ(rope.getPoints().back()->prevX, 100.0f);
}

TEST_F(RopeTest, AGivenGravityDisplacementAgreesWithTheDefaultStep) {
    const float dt = 1.0f / 120.0f;
    VRope reference(joint, nullptr, 5);
    VRope rope(joint, nullptr, 5);
    for (int i = 0; i < 10; ++i) {
        reference.update(dt);
        // The time step is 0, so the fall can come only from the last argument: 9.8 / 120, about
        // 0.082 pixels a step. The ends equal the resting bodies' centres, which is where the
        // reference rope takes its own from.
        rope.updateWithPoints({120, 300}, {120, 180}, 0.0f, 9.8f * dt);
    }
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(rope.getPoints()[p]->x, reference.getPoints()[p]->x);
        EXPECT_EQ(rope.getPoints()[p]->y, reference.getPoints()[p]->y);
    }
}

// A rope of three points on a joint between two fixed bodies at a and b (screen units, placed
// by metres = units / 30 so that the anchors come back exactly): its sticks take their rest
// lengths from the layout a, rest, b; then the middle point is put at rest at start.
class ThreePointRopeTest : public RopeTest {
protected:
    std::unique_ptr<VRope> threePointRope(eng::Vec2 a, eng::Vec2 rest, eng::Vec2 b, eng::Vec2 start) {
        b2BodyDef def;
        def.position.Set(a.x / kPixelsPerMetre, a.y / kPixelsPerMetre);
        b2Body* top = world.CreateBody(&def);
        def.position.Set(b.x / kPixelsPerMetre, b.y / kPixelsPerMetre);
        b2Body* bottom = world.CreateBody(&def);
        b2DistanceJoint* ends = createRopeJoint(
            &world, HvRopeJointDef{top, bottom, b2Vec2(0, 0), b2Vec2(0, 0), a.distance(b) / kPixelsPerMetre});
        std::vector<VPoint*> points;
        for (const eng::Vec2& at : {a, rest, b}) {
            points.push_back(new VPoint());
            points.back()->setPos(at.x, at.y);
        }
        std::vector<VStick*> sticks{new VStick(points[0], points[1]), new VStick(points[1], points[2])};
        points[1]->setPos(start.x, start.y);
        return std::make_unique<VRope>(ends, nullptr, points, sticks, std::vector<eng::Sprite*>{});
    }
};

// The shared gravity of every point, for one test.
class PointGravity {
public:
    PointGravity(float gx, float gy) : saved(VPoint::getGravity()) { VPoint::setGravityX(gx, gy); }
    ~PointGravity() { VPoint::setGravityX(saved.x, saved.y); }
    PointGravity(const PointGravity&) = delete;
    PointGravity& operator=(const PointGravity&) = delete;

private:
    eng::Vec2 saved;
};

// Each step with another gravity against one case worked by hand. The rope lies along the
// line from the origin through (3, 4): ends on the joint's anchors (6, 8) and (3, 4) m, that
// is (180, 240) and (90, 120), the middle point at rest halfway, at (135, 180); both sticks
// are 75 long. Each of the three steps below displaces the middle point by (3, 4) before
// its verlet step, 5 units toward the origin, so everything stays on the line and is worked
// in s, the distance from the origin (x = 0.6 s, y = 0.8 s). Ends at s 300 and 150, middle
// at 225. A stick (p, q) of length d moves p by -off and q by +off, with
// off = (75 - d) * (q - p) / d * 0.5:
//   displacement: middle 225 - 5 = 220; verlet 220 + (220 - 225) = 215, previous 220.
//   pass 1: (300, 215) is 85 long, off 5: 295, 220; (220, 150) is 70, off -2.5: 222.5, 147.5.
//   pass 2: (295, 222.5) is 72.5, off -1.25: 296.25, 221.25;
//           (221.25, 147.5) is 73.75, off -0.625: 221.875, 146.875.
//   pass 3: (296.25, 221.875) is 74.375, off -0.3125: 296.5625, 221.5625;
//           (221.5625, 146.875) is 74.6875, off -0.15625: 221.71875, 146.71875.
//   pass 4: (296.5625, 221.71875) is 74.84375, off -0.078125: 296.640625, 221.640625;
//           (221.640625, 146.71875) is 74.921875, off -0.0390625: 221.6796875, 146.6796875.
// So: top end (177.984375, 237.3125), middle (133.0078125, 177.34375), previous (132, 176),
// bottom end (88.0078125, 117.34375); the ends' previous positions are the anchors.
TEST_F(ThreePointRopeTest, StepsWithAnotherGravityMatchAHandWorkedCase) {
    struct Case {
        const char* what;
        void (*step)(VRope&);
    };
    const Case cases[] = {
        // The points' shared gravity, set for the test to (6, 8): times 0.5 gives (3, 4).
        {"shared gravity",
         [](VRope& r) {
             const PointGravity gravity(6, 8);
             r.updateWithPreIntegratedGravity(0.5f);
         }},
        // The caller's (6, 8) times 0.5, while the shared gravity stays (0, 9.8).
        {"given gravity", [](VRope& r) { r.updateWithPreIntegratedGravity(0.5f, 6, 8); }},
        // unit((A + B) * -0.5) = unit(-135, -180) = (-0.6, -0.8), times 0.5 * -10 gives (3, 4).
        {"toward the origin", [](VRope& r) { r.updateWithPreIntegratedOriginGravity(0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<VRope> rope = threePointRope({180, 240}, {135, 180}, {90, 120}, {135, 180});
        c.step(*rope);
        const std::vector<VPoint*>& p = rope->getPoints();
        const float tolerance = 1e-3f;
        EXPECT_NEAR(p[0]->x, 177.984375f, tolerance);
        EXPECT_NEAR(p[0]->y, 237.3125f, tolerance);
        EXPECT_EQ(p[0]->prevX, 180.0f);
        EXPECT_EQ(p[0]->prevY, 240.0f);
        EXPECT_NEAR(p[1]->x, 133.0078125f, tolerance);
        EXPECT_NEAR(p[1]->y, 177.34375f, tolerance);
        EXPECT_NEAR(p[1]->prevX, 132.0f, tolerance);
        EXPECT_NEAR(p[1]->prevY, 176.0f, tolerance);
        EXPECT_NEAR(p[2]->x, 88.0078125f, tolerance);
        EXPECT_NEAR(p[2]->y, 117.34375f, tolerance);
        EXPECT_EQ(p[2]->prevX, 90.0f);
        EXPECT_EQ(p[2]->prevY, 120.0f);
    }
    EXPECT_EQ(VPoint::getGravity(), eng::Vec2(0.0f, 9.8f));
}

// The pull toward the origin takes its direction from the midpoint of the two ends, not from
// either end. Ends 60 apart side by side, the middle point 10 nearer the origin than the
// layout it has its sticks from, which lies 30 and 40 off each end, so 50 from it:
// after a step of 0.5 s the middle point has moved 5 toward the origin and 5 more in its
// verlet step, lands exactly on the layout and the relaxation moves nothing. With the
// midpoint on the origin there is no direction and the middle point stays where it is.
TEST_F(ThreePointRopeTest, TheOriginPullFollowsTheEndsMidpoint) {
    struct Case {
        eng::Vec2 a, rest, b, start;
        eng::Vec2 end, previous;
    };
    const Case cases[] = {
        {{-30, 240}, {0, 200}, {30, 240}, {0, 210}, {0, 200}, {0, 205}},        // above: pulled down
        {{-30, -240}, {0, -200}, {30, -240}, {0, -210}, {0, -200}, {0, -205}},  // below: pulled up
        {{240, -30}, {200, 0}, {240, 30}, {210, 0}, {200, 0}, {205, 0}},        // to the right: pulled left
        {{-30, 0}, {0, 0}, {30, 0}, {0, 0}, {0, 0}, {0, 0}},                    // midpoint on the origin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ends " << c.a.x << ", " << c.a.y << " and " << c.b.x << ", " << c.b.y);
        std::unique_ptr<VRope> rope = threePointRope(c.a, c.rest, c.b, c.start);
        rope->updateWithPreIntegratedOriginGravity(0.5f);
        const VPoint* middle = rope->getPoints()[1];
        EXPECT_NEAR(middle->x, c.end.x, 1e-4f);
        EXPECT_NEAR(middle->y, c.end.y, 1e-4f);
        EXPECT_NEAR(middle->prevX, c.previous.x, 1e-4f);
        EXPECT_NEAR(middle->prevY, c.previous.y, 1e-4f);
        // Nothing for the relaxation to do: the ends stay on the anchors.
        EXPECT_EQ(rope->getPoints()[0]->point(), c.a);
        EXPECT_EQ(rope->getPoints()[2]->point(), c.b);
    }
}

TEST_F(RopeTest, HeldAtBothEndsTheRopeSagsAndSettles) {
    VRope rope(joint, nullptr, 5);
    // 600 steps are five seconds, long enough for the swinging to die down.
    for (int i = 0; i < 600; ++i) rope.updateWithPoints(eng::Vec2(0, 0), eng::Vec2(100, 0), 1.0f / 120.0f);
    ASSERT_TRUE(finite(rope));
    // Only inner points are checked for sag, as the ends are held near y = 0. A chain that did not
    // stretch could hang at most sqrt(54² - 50²), about 20 pixels, so the limit of -60 below
    // leaves ample room for stretch.
    for (int p = 1; p < 5; ++p) EXPECT_LT(rope.getPoints()[p]->y, -1.0f);
    // The chain is 108 long between ends 100 apart: no point sags past the chain's reach.
    for (int p = 0; p < 6; ++p) EXPECT_GT(rope.getPoints()[p]->y, -60.0f);
}

TEST_F(RopeTest, ResetLaysThePointsStraightAgain) {
    VRope rope(joint, batch, 5);
    // Bends the chain and gives its points velocity, so that the reset has something to undo.
    for (int i = 0; i < 30; ++i) rope.updateWithPoints(eng::Vec2(0, 0), eng::Vec2(100, 0), 1.0f / 120.0f);
    rope.resetWithPoints(eng::Vec2(0, 0), eng::Vec2(100, 0));
    for (int i = 0; i < 6; ++i) {
        const VPoint* p = rope.getPoints()[i];
        // The spacing follows the given ends: 100 / 5 x 0.9 = 18 pixels, which puts the last point
        // at 90.
        EXPECT_NEAR(p->x, 20.0f * 0.9f * static_cast<float>(i), 1e-4f);
        EXPECT_EQ(p->y, 0.0f);
        EXPECT_EQ(p->prevX, p->x);
    }
    EXPECT_NEAR(rope.getSticks()[0]->getRestLength(), 21.6f, 1e-4f);  // sticks keep their length
    // Without arguments the ends are taken from the joint again.
    rope.reset();
    EXPECT_FLOAT_EQ(rope.getPoints()[5]->y, 300.0f - 108.0f);
}

TEST_F(RopeTest, CoincidingEndsHangTheRopeStraightDown) {
    VRope rope(joint, nullptr, 5);
    // The direction between equal points has zero length, so normalising it would divide by zero.
    rope.resetWithPoints(eng::Vec2(50, 50), eng::Vec2(50, 50));  // no length to spread over
    ASSERT_TRUE(finite(rope));
    // createRope appends without clearing, hence 6 + 6 points. With a length of 100 the new chain
    // spans 5 x 20 x 0.9 = 90 pixels, ending at y = -40.
    rope.createRope(eng::Vec2(50, 50), eng::Vec2(50, 50), 100);  // a second chain, laid downward
    ASSERT_EQ(rope.getPoints().size(), 12u);
    EXPECT_NEAR(rope.getPoints()[11]->y, 50.0f - 90.0f, 1e-4f);
    EXPECT_EQ(rope.getPoints()[11]->x, 50.0f);
}

TEST_F(RopeTest, SensorsSitOnPointsOneToFiveAndFollowTheSticks) {
    const int before = countBodies(world);
    VRope rope(joint, batch, 5);
    rope.addSensors(&world);
    ASSERT_EQ(rope.getSensors().size(), 5u);
    EXPECT_EQ(countBodies(world), before + 5);
    EXPECT_TRUE(rope.areSensorsActive());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        b2Body* s = rope.getSensors()[i];
        EXPECT_EQ(s->GetType(), b2_dynamicBody);
        // World gravity must not pull on a sensor, because the rope alone decides where it is.
        EXPECT_EQ(s->GetGravityScale(), 0.0f);
        // The owner tag on the body leads from a touched sensor back to its rope.
        EXPECT_EQ(HvBodyOwner::of<VRope>(s), &rope);
        const b2Fixture* f = s->GetFixtureList();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetNext(), nullptr);
        EXPECT_TRUE(f->IsSensor());
        EXPECT_EQ(f->GetFilterData().categoryBits, 2);
        // Box2D lets two fixtures meet only if each one's mask holds the other's category, unless
        // a shared group decides it. These sensors therefore meet just fixtures of category 4 that
        // accept category 2.
        EXPECT_EQ(f->GetFilterData().maskBits, 4);
        ASSERT_EQ(f->GetType(), b2Shape::e_circle);
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.4799995f);
        // Sensor i sits on the lower end of stick i. Point 0, at the anchor, has none. Cutting by
        // sensor relies on this pairing.
        const VPoint* p = rope.getPoints()[i + 1];
        EXPECT_FLOAT_EQ(s->GetPosition().x, p->x * kMetresPerPixel);
        EXPECT_FLOAT_EQ(s->GetPosition().y, p->y * kMetresPerPixel);
    }
    // The world is not stepped, so any movement of the sensors comes from update itself.
    rope.update(1.0f / 120.0f);
    for (int i = 0; i < 5; ++i) {
        const VPoint* p = rope.getPoints()[i + 1];
        EXPECT_FLOAT_EQ(rope.getSensors()[i]->GetPosition().x, p->x * kMetresPerPixel);
        EXPECT_FLOAT_EQ(rope.getSensors()[i]->GetPosition().y, p->y * kMetresPerPixel);
        EXPECT_EQ(rope.getSensors()[i]->GetAngle(), 0.0f);
    }
}

TEST_F(RopeTest, RemoveSensorsDestroysThemAndStopsFollowing) {
    const int before = countBodies(world);
    VRope rope(joint, batch, 5);
    rope.removeSensors(&world);  // none yet: only the flag
    EXPECT_FALSE(rope.areSensorsActive());
    EXPECT_EQ(countBodies(world), before);
    rope.addSensors(&world);
    rope.removeSensors(&world);
    EXPECT_TRUE(rope.getSensors().empty());
    EXPECT_FALSE(rope.areSensorsActive());
    EXPECT_EQ(countBodies(world), before);
    // The bodies are destroyed by now, so update must no longer reach for them.
    rope.update(1.0f / 120.0f);
}

struct CutCase {
    int stick;
    size_t upperPoints, upperSticks, lowerPoints, lowerSticks;
    float upperLength, lowerLength;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << "Stick" << c.stick; }

class RopeCutTest : public RopeTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(RopeCutTest, SplitsChainSpritesAndJoint) {
    const CutCase c = GetParam();
    const HvBodyOwner owner{static_cast<HvHangedMan*>(nullptr)};  // only its address matters
    VRope rope(joint, batch, 5);
    rope.setOwner(&owner);
    rope.addSensors(&world);
    // Sets the chain moving, so that the cut happens away from the initial layout. The world goes
    // first because update reads the bodies' new positions.
    for (int i = 0; i < 20; ++i) {
        world.Step(1.0f / 120.0f, 10, 10);
        rope.update(1.0f / 120.0f);
    }
    // Copies of the lists, since the cut takes elements out of the rope's own. The pointers in
    // them show afterwards which objects were handed over and which were made anew.
    const std::vector<VPoint*> oldPoints = rope.getPoints();
    const std::vector<eng::Sprite*> oldSprites = rope.getSprites();
    const std::vector<VStick*> oldSticks = rope.getSticks();
    // Taken by value before the cut, at the lower end of the stick to be cut.
    const eng::Vec2 cutAt = oldPoints[c.stick + 1]->point();
    b2Body* first = smallBody(world);
    b2Body* second = smallBody(world);

    std::unique_ptr<VRope> lower = rope.cutRopeInSensor(rope.getSensors()[c.stick], first, second);
    ASSERT_NE(lower, nullptr);
    EXPECT_FALSE(rope.areSensorsActive());

    // The stored count must shrink along with the list, or later loops over the points would run
    // past its end.
    EXPECT_EQ(rope.getNumPoints(), static_cast<int>(c.upperPoints));
    ASSERT_EQ(rope.getPoints().size(), c.upperPoints);
    ASSERT_EQ(rope.getSticks().size(), c.upperSticks);
    EXPECT_EQ(rope.getSprites().size(), c.upperSticks);
    EXPECT_EQ(lower->getNumPoints(), static_cast<int>(c.lowerPoints));
    ASSERT_EQ(lower->getPoints().size(), c.lowerPoints);
    ASSERT_EQ(lower->getSticks().size(), c.lowerSticks);
    EXPECT_EQ(lower->getSprites().size(), c.lowerSticks);

    // The cut stick stays above and ends at a fresh point where the lower piece starts.
    VStick* cut = rope.getSticks().back();
    EXPECT_EQ(cut, oldSticks[c.stick]);
    VPoint* end = rope.getPoints().back();
    EXPECT_EQ(cut->getPointB(), end);
    // If both pieces shared this point, each would drag the other along.
    EXPECT_NE(end, oldPoints[c.stick + 1]);
    EXPECT_EQ(end->point(), cutAt);
    EXPECT_NEAR(cut->getRestLength(), 21.6f, 1e-4f);
    EXPECT_EQ(lower->getPoints().front(), oldPoints[c.stick + 1]);
    EXPECT_EQ(lower->getPoints().back(), oldPoints.back());
    for (size_t i = 0; i < c.lowerSticks; ++i) {
        // For a cut in stick 2, the lower piece's stick 0 is old stick 3. For stick 4 the loop
        // does not run at all.
        EXPECT_EQ(lower->getSticks()[i], oldSticks[c.stick + 1 + i]);
        EXPECT_EQ(lower->getSprites()[i], oldSprites[c.stick + 1 + i]);
    }

    // Two rope joints through the two small bodies, both where the rope was cut.
    b2DistanceJoint* upperJoint = rope.getRopeJoint();
    b2DistanceJoint* lowerJoint = lower->getRopeJoint();
    ASSERT_NE(upperJoint, joint);
    // The original joint has to be gone, or it would still hold the weight up.
    EXPECT_EQ(world.GetJointCount(), 2);
    EXPECT_EQ(upperJoint->GetBodyA(), anchor);
    // Mind the order: the second body ends the upper piece and the first one starts the lower.
    EXPECT_EQ(upperJoint->GetBodyB(), second);
    EXPECT_EQ(lowerJoint->GetBodyA(), first);
    EXPECT_EQ(lowerJoint->GetBodyB(), weight);
    EXPECT_FLOAT_EQ(upperJoint->GetMaxLength(), c.upperLength);
    EXPECT_NEAR(lowerJoint->GetMaxLength(), c.lowerLength, 1e-6f);
    EXPECT_FALSE(upperJoint->GetCollideConnected());
    EXPECT_FALSE(lowerJoint->GetCollideConnected());
    for (b2Body* b : {first, second}) {
        EXPECT_FLOAT_EQ(b->GetPosition().x, cutAt.x / kPixelsPerMetre);
        EXPECT_FLOAT_EQ(b->GetPosition().y, cutAt.y / kPixelsPerMetre);
        EXPECT_EQ(b->GetAngle(), 0.0f);
    }

    // The owner's data and the frozen sensors stay above; the lower piece has neither.
    EXPECT_EQ(rope.getOwner(), &owner);
    EXPECT_EQ(rope.getSensors().size(), 5u);
    EXPECT_EQ(lower->getOwner(), nullptr);
    EXPECT_TRUE(lower->getSensors().empty());
    const b2Vec2 frozen = rope.getSensors()[0]->GetPosition();
    // Sensor 0 sat on this point and would follow it if sensors were still active.
    rope.getPoints()[1]->x += 50;
    rope.update(1.0f / 120.0f);
    EXPECT_EQ(rope.getSensors()[0]->GetPosition(), frozen);

    // Both pieces keep simulating with the world; the lower one falls with the weight.
    rope.removeSensors(&world);
    const float weightY = weight->GetPosition().y;
    // One second of simulation. Free fall at 10 m/s² covers about 5 m, so a drop of over 1 m shows
    // that the weight is no longer held.
    for (int i = 0; i < 120; ++i) {
        world.Step(1.0f / 120.0f, 10, 10);
        rope.update(1.0f / 120.0f);
        lower->update(1.0f / 120.0f);
        rope.updateSprites();
        lower->updateSprites();
    }
    EXPECT_LT(weight->GetPosition().y, weightY - 1.0f);
    EXPECT_TRUE(finite(rope));
    EXPECT_TRUE(finite(*lower));
    EXPECT_FLOAT_EQ(lower->getPoints().back()->prevY, weight->GetPosition().y * kPixelsPerMetre);
}

// For stick 2 the upper piece keeps points 0 to 2 plus the new end, and the lower one takes points
// 3 to 5. The upper joint is 3 x 0.8 = 2.4 m long, which leaves 1.6 m below.
INSTANTIATE_TEST_SUITE_P(RopeCuts, RopeCutTest,
                         ::testing::Values(CutCase{0, 2, 1, 5, 4, 0.8f, 3.2f},  // first stick
                                           CutCase{2, 4, 3, 3, 2, 2.4f, 1.6f},  // 3/5 above, 2/5 below
                                           // last stick: nothing below, but Box2D raises a zero
                                           // length to its linear slop
                                           CutCase{4, 6, 5, 1, 0, 4.0f, b2_linearSlop}),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             // Names the cases Stick0, Stick2 and Stick4. The names must differ
                             // and may hold only letters, digits and underscores.
                             return "Stick" + std::to_string(info.param.stick);
                         });

TEST_F(RopeTest, LowerPieceOfALastStickCutIsASinglePoint) {
    VRope rope(joint, batch, 5);
    b2Body* first = smallBody(world);
    b2Body* second = smallBody(world);
    std::unique_ptr<VRope> lower = rope.cutRopeInStick(rope.getSticks().back(), first, second);
    ASSERT_NE(lower, nullptr);
    ASSERT_EQ(lower->getNumPoints(), 1);
    EXPECT_LE(lower->getRopeJoint()->GetMaxLength(), b2_linearSlop);  // asked for 0
    lower->update(1.0f / 120.0f);
    lower->updateSprites();
    lower->reset();  // one point, no gaps: must not divide by zero
    EXPECT_TRUE(finite(*lower));
    lower->updateWithPreIntegratedOriginGravity(1.0f / 120.0f);
    EXPECT_TRUE(finite(*lower));
}

TEST_F(RopeTest, AForeignSensorCutsNothing) {
    VRope rope(joint, batch, 5);
    rope.addSensors(&world);
    b2Body* stranger = smallBody(world);
    b2Body* first = smallBody(world);
    b2Body* second = smallBody(world);
    ::testing::internal::CaptureStderr();
    // The sensor is looked up in the rope's own list. An unknown body gives null and a message,
    // and has to leave the chain, the sensors and the joint as they were.
    std::unique_ptr<VRope> lower = rope.cutRopeInSensor(stranger, first, second);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lower, nullptr);
    EXPECT_NE(err.find("No such sensor in rope"), std::string::npos);
    EXPECT_TRUE(rope.areSensorsActive());
    EXPECT_EQ(rope.getPoints().size(), 6u);
    EXPECT_EQ(rope.getSticks().size(), 5u);
    EXPECT_EQ(rope.getRopeJoint(), joint);
    EXPECT_EQ(world.GetJointCount(), 1);
}

TEST_F(RopeTest, ALeftoverSensorBelowAnEarlierCutCutsNothing) {
    VRope rope(joint, batch, 5);
    rope.addSensors(&world);
    // Cuts stick 1, so sticks 0 and 1 stay here while all five sensors remain listed. The two
    // small bodies are alike, so it does not matter which argument is evaluated first.
    std::unique_ptr<VRope> lower = rope.cutRopeInSensor(rope.getSensors()[1], smallBody(world), smallBody(world));
    ASSERT_NE(lower, nullptr);
    ::testing::internal::CaptureStderr();
    // Sensor 3 is still in the list, but its stick now belongs to the lower piece. Finding the
    // sensor is therefore not enough: the index must also be within the 2 sticks left.
    std::unique_ptr<VRope> again = rope.cutRopeInSensor(rope.getSensors()[3], smallBody(world), smallBody(world));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(again, nullptr);
    EXPECT_NE(err.find("No such sensor in rope"), std::string::npos);
    EXPECT_EQ(rope.getSticks().size(), 2u);
    // One joint for each piece of the first cut, and none from the refused one.
    EXPECT_EQ(world.GetJointCount(), 2);
}

TEST_F(RopeTest, RopeFollowsASwingingWeight) {
    VRope rope(joint, batch, 5);
    rope.addSensors(&world);
    // The ball weighs 10 x pi x 0.2², about 1.26 kg, so this impulse starts it at roughly 16 m/s.
    weight->ApplyLinearImpulseToCenter(b2Vec2(20, 0), true);
    for (int i = 0; i < 240; ++i) {
        world.Step(1.0f / 120.0f, 10, 10);
        rope.update(1.0f / 120.0f);
        rope.updateSprites();
    }
    ASSERT_TRUE(finite(rope));
    const b2Vec2 w = weight->GetPosition();
    // The last update came after the last world step, so the pinned end matches the weight's
    // present centre. The limit of 125 below is the joint's 120 pixels plus 5 for stretch.
    EXPECT_FLOAT_EQ(rope.getPoints().back()->prevX, w.x * kPixelsPerMetre);
    EXPECT_FLOAT_EQ(rope.getPoints().back()->prevY, w.y * kPixelsPerMetre);
    // Every point stays within the rope's reach of the anchor.
    for (const VPoint* p : rope.getPoints()) EXPECT_LT(p->point().distance(eng::Vec2(120, 300)), 125.0f);
}

}  // namespace
