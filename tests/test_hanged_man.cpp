#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "KrEventDispatcher.h"
#include "KrUnits.h"
#include "game/elements/HvHangedMan.h"
#include "render/Texture2D.h"
#include "scene/Sprite.h"
#include "support/ElementChecks.h"
#include "support/GameTest.h"
#include "vrope/VPoint.h"
#include "vrope/VRope.h"

namespace {

using Record = HvLevelDefinition::HvLevelElement;

constexpr float kDt = 1.0f / 120.0f;  // one frame at 60 fps, at the game's half speed

// Keeps event names in order of arrival and never drops one itself, so a test can check both the
// sequence and that nothing was announced twice. A test that reuses the log for several men must
// clear it between them.
class EventLog : public KrEventListerner {
public:
    void handleEvent(const std::string& name) override { names.push_back(name); }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& s : names) n += s == name;
        return n;
    }
    std::vector<std::string> names;
};

// Index of each body part in the man's `parts`, which follow the drawing order.
enum PartIndex {
    LEFT_LOWER_LEG,
    RIGHT_LOWER_LEG,
    LEFT_UPPER_LEG,
    RIGHT_UPPER_LEG,
    LEFT_LOWER_ARM,
    RIGHT_LOWER_ARM,
    LEFT_UPPER_ARM,
    RIGHT_UPPER_ARM,
    LOWER_TORSO,
    MIDDLE_TORSO,
    UPPER_TORSO,
    HEAD,
};

// Holds one man under test at a time. A test that replaces him resets `owned` and clears `man`
// together, because `man` is a plain pointer into what `owned` holds.
class HangedManTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        startApp();
        parent = eng::Node::create();
        // Balanced by the release in TearDown, so the node outlives any man a test attaches to it.
        parent->retain();
        // Building a man draws his swing and skin from this generator, so a fixed seed makes every
        // test repeatable.
        srand48(7);
    }
    void TearDown() override {
        // The man goes first, while the parent node and the world he was built with are still
        // there.
        owned.reset();
        man = nullptr;
        parent->release();
        GameTest::TearDown();
    }

    // Listens for both outcomes, so a test can also prove that the other one did not happen.
    HvHangedMan* hang(float x = 0.22f, float y = 0.65f) {
        man = own(makeMan(world, x, y));
        man->addListener(HvHangedMan::EVENT_SAVED, &events);
        man->addListener(HvHangedMan::EVENT_DIED, &events);
        return man;
    }
    b2Body* part(int i) const { return man->getParts().at(i).first; }
    // The anchor has no accessor of its own here; it is reached as body A of the first rope's
    // joint, whose body B is the head.
    b2Body* anchorBody() const { return man->getRopes().front()->getRopeJoint()->GetBodyA(); }
    // A frame of the game: the world step, then the man.
    void frame(int n = 1) {
        // The order matters: the man copies body positions to his sprites, so stepping the world
        // afterwards would leave the sprites one step behind the bodies.
        for (int i = 0; i < n; ++i) {
            world.Step(kDt, 10, 10);
            man->update(kDt);
        }
    }
    // Frames (man updates only) until his health changes; -1 if it never does.
    int framesToNextTick(int limit = 200) {
        // Compared exactly, since any change counts as a tick. The result includes the update that
        // made the change, so a tick on the very next update gives 1.
        const float before = man->health();
        for (int i = 1; i <= limit; ++i) {
            man->update(kDt);
            if (man->health() != before) return i;
        }
        // Callers that loop on ticks assert a result above zero, so a man who stops losing health
        // fails the test instead of hanging it.
        return -1;
    }
    // Matches the stem anywhere in the path. Each match is also required not to loop, so calling
    // this checks the sound as well as counting it.
    int soundsPlayed(const std::string& stem) {
        int n = 0;
        for (const auto& call : audio().calls())
            if (call.op == "playEffect" && call.path.find(stem) != std::string::npos) {
                ++n;
                EXPECT_FALSE(call.loop);
            }
        return n;
    }
    // Cuts the first rope as if the given sensor had been touched. The sensors are still there
    // afterwards; tests that need them gone call removeSensors themselves.
    void cutAt(int sensor) {
        VRope* rope = man->getRopes().front();
        b2Body* s = rope->getSensors().at(sensor);
        man->cutRope(rope, s, &world);
    }
    // Walks all bodies in the world, including the anchor and the rope's, because a solver blow-up
    // can start in any of them.
    bool allFinite() const {
        for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
            const b2Vec2 p = b->GetPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(b->GetAngle())) return false;
        }
        return true;
    }

    // A man hanging from (x, y), fractions of the frame.
    std::unique_ptr<HvHangedMan> makeMan(b2World& in, float x, float y) {
        const Record record(HvLevelDefinition::TYPE_HANGMAN, x, y, 0, 0, 1, 1, 0, 0);
        return HvGameElement::make<HvHangedMan>(&in, parent, record);
    }
    // Keeps a new man as the one under test.
    HvHangedMan* own(std::unique_ptr<HvHangedMan> m) {
        // The assignment destroys the previous man only now, after the new one is complete. Tests
        // that want him gone earlier reset `owned` beforehand.
        owned = std::move(m);
        return owned.get();
    }

    // Declared before the man so that it is destroyed after him, members being destroyed in
    // reverse order.
    b2World world{b2Vec2(0, -10)};
    eng::Node* parent = nullptr;
    std::unique_ptr<HvHangedMan> owned;
    HvHangedMan* man = nullptr;  // the owned one
    EventLog events;
};

// The record's fractions become pixels and then metres: 0.22 gives x = 140.8 and 0.65 gives y =
// 312 for the anchor, and at 30 pixels per metre 140.8 is 4.6933 m. The head starts 28.8 pixels,
// or 0.96 m, below the anchor.
TEST_F(HangedManTest, HangsFromHisOwnAnchorAtTheRecordsPoint) {
    hang();
    const b2Vec2 head = part(HEAD)->GetPosition();
    EXPECT_NEAR(head.x, 4.6933f, 1e-4f);
    EXPECT_NEAR(head.y, 9.4400f, 1e-4f);
    EXPECT_NEAR(head.x * kPixelsPerMetre, 140.8f, 1e-3f);
    EXPECT_NEAR(head.y * kPixelsPerMetre, 283.2f, 1e-3f);

    b2Body* anchor = anchorBody();
    EXPECT_EQ(anchor->GetType(), b2_staticBody);
    EXPECT_NEAR(anchor->GetPosition().x, head.x, 1e-6f);
    EXPECT_NEAR(anchor->GetPosition().y * kPixelsPerMetre, 312.0f, 1e-3f);
    EXPECT_EQ(anchor->GetUserData().pointer, 0u);
    const b2Fixture* af = anchor->GetFixtureList();
    EXPECT_EQ(af->GetFilterData().categoryBits, 2);
    // 24 is 8 + 16, and 16 is the category the cut rope's ends carry.
    EXPECT_EQ(af->GetFilterData().maskBits, 24);

    b2DistanceJoint* rope = man->getRopes().front()->getRopeJoint();
    EXPECT_EQ(rope->GetBodyB(), part(HEAD));
    // The limit is 1.1 times the starting distance: 0.96 m × 1.1 = 1.056 m. He therefore drops a
    // little before the rope goes taut.
    EXPECT_NEAR(rope->GetMaxLength(), 1.056f, 1e-4f);
    EXPECT_FALSE(rope->GetCollideConnected());

    // Feet: the bottom of the lower legs (half a leg, 0.2392 m, below their centres).
    float feet = 1e9f;
    // Adding a local vertex to the body's position ignores rotation, which holds only because no
    // step has run yet and the legs are still upright.
    for (int leg : {LEFT_LOWER_LEG, RIGHT_LOWER_LEG}) {
        const auto* box = static_cast<const b2PolygonShape*>(part(leg)->GetFixtureList()->GetShape());
        for (int i = 0; i < box->m_count; ++i)
            feet = std::min(feet, (part(leg)->GetPosition().y + box->m_vertices[i].y) * kPixelsPerMetre);
    }
    EXPECT_NEAR(feet, 229.0f, 0.2f);

    // 12 parts, the anchor and 5 rope sensors; 11 limbs' joints and the rope.
    EXPECT_EQ(world.GetBodyCount(), 18);
    EXPECT_EQ(world.GetJointCount(), 12);
    EXPECT_TRUE(man->isAlive());
    EXPECT_FLOAT_EQ(man->health(), 1.0f);
    // He consists of many sprites and bodies, so the accessors for a single view and a single body
    // give null and callers must go through getParts.
    EXPECT_EQ(man->getView(), nullptr);
    EXPECT_EQ(man->getBody(), nullptr);
}

TEST_F(HangedManTest, BodyPartsAreMenForTheCollisionRules) {
    hang();
    ASSERT_EQ(man->getParts().size(), 12u);
    // A set, so that a body listed twice would show up as fewer than 12 entries.
    std::set<b2Body*> distinct;
    for (const auto& [body, sprite] : man->getParts()) {
        distinct.insert(body);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        // The way back from a physics body to the man has to work for every limb, since a contact
        // can involve any of them.
        EXPECT_EQ(HvBodyOwner::of<HvHangedMan>(body), man);
        expectOneFixture(body, {10.0f, 0.4f, 0.3f, 8, 28});
    }
    EXPECT_EQ(distinct.size(), 12u);
    EXPECT_EQ(part(HEAD)->GetFixtureList()->GetType(), b2Shape::e_circle);
    // Half of the head's 0.165 share of his 62.4-pixel height: 0.165 × 62.4 / 2 / 30 = 0.1716 m.
    EXPECT_NEAR(part(HEAD)->GetFixtureList()->GetShape()->m_radius, 0.1716f, 1e-4f);
    // Left is the side of smaller x.
    EXPECT_LT(part(LEFT_UPPER_ARM)->GetPosition().x, part(RIGHT_UPPER_ARM)->GetPosition().x);
    EXPECT_LT(part(LEFT_LOWER_LEG)->GetPosition().x, part(RIGHT_LOWER_LEG)->GetPosition().x);
    // The torso pieces are not evenly spaced. One piece is 0.13 × 62.4 / 30 = 0.2704 m high; the
    // upper one sits half of that above the middle one, overlapping it, and the lower one a full
    // height below.
    EXPECT_NEAR(part(UPPER_TORSO)->GetPosition().y - part(MIDDLE_TORSO)->GetPosition().y, 0.1352f, 1e-4f);
    EXPECT_NEAR(part(MIDDLE_TORSO)->GetPosition().y - part(LOWER_TORSO)->GetPosition().y, 0.2704f, 1e-4f);
}

TEST_F(HangedManTest, LimbJointsHaveTheirLimits) {
    hang();
    struct Limit {
        int a, b;
        double lower, upper;
    };
    // Degrees, for body B relative to body A. Left and right limbs mirror each other, so -85 to
    // 130 on the left arm becomes -130 to 85 on the right; swapping a pair's bodies would flip the
    // signs too.
    const Limit limits[] = {
        {UPPER_TORSO, HEAD, -40, 40},
        {UPPER_TORSO, LEFT_UPPER_ARM, -85, 130},
        {UPPER_TORSO, RIGHT_UPPER_ARM, -130, 85},
        {LEFT_UPPER_ARM, LEFT_LOWER_ARM, -130, 10},
        {RIGHT_UPPER_ARM, RIGHT_LOWER_ARM, -10, 130},
        {UPPER_TORSO, MIDDLE_TORSO, -15, 15},
        {MIDDLE_TORSO, LOWER_TORSO, -15, 15},
        {LOWER_TORSO, LEFT_UPPER_LEG, -25, 45},
        {LOWER_TORSO, RIGHT_UPPER_LEG, -45, 25},
        {LEFT_UPPER_LEG, LEFT_LOWER_LEG, -25, 115},
        {RIGHT_UPPER_LEG, RIGHT_LOWER_LEG, -115, 25},
    };
    int revolute = 0;
    for (b2Joint* j = world.GetJointList(); j; j = j->GetNext()) {
        // The rope's distance joint is in the same list and has no angle limits.
        if (j->GetType() != e_revoluteJoint) continue;
        ++revolute;
        auto* r = static_cast<b2RevoluteJoint*>(j);
        EXPECT_TRUE(r->IsLimitEnabled());
        EXPECT_FALSE(r->IsMotorEnabled());
        EXPECT_FALSE(r->GetCollideConnected());
        bool found = false;
        for (const Limit& l : limits) {
            // Joints carry no names, so each is recognised by its ordered pair of bodies.
            if (r->GetBodyA() != part(l.a) || r->GetBodyB() != part(l.b)) continue;
            found = true;
            // Exact equality works because the conversion is done in double and narrowed to float
            // once; computing it in float could differ in the last bit.
            EXPECT_EQ(r->GetLowerLimit(), static_cast<float>(l.lower * kPi / 180.0));
            EXPECT_EQ(r->GetUpperLimit(), static_cast<float>(l.upper * kPi / 180.0));
        }
        EXPECT_TRUE(found) << "unexpected joint";
    }
    EXPECT_EQ(revolute, 11);
}

// Swinging on his rope for ten seconds and kicked about the limbs now and then, a man's
// joints stay within their limits (a hair of the solver's slop beyond them at most).
TEST_F(HangedManTest, AManWhoHangsStaysWithinHisJointLimits) {
    hang();
    float worst = 0;  // radians beyond a limit
    for (int f = 0; f < 1200; ++f) {
        if (f % 60 == 0) {
            const float side = (f / 60) % 2 ? 1.0f : -1.0f;  // 3 m/s one way, then the other
            for (int limb : {LEFT_LOWER_LEG, RIGHT_LOWER_LEG, LEFT_LOWER_ARM, RIGHT_LOWER_ARM, HEAD}) {
                b2Body* b = part(limb);
                b->ApplyLinearImpulseToCenter(b2Vec2(side * 3.0f * b->GetMass(), 0), true);
            }
        }
        frame();
        for (b2Joint* j = world.GetJointList(); j; j = j->GetNext()) {
            if (j->GetType() != e_revoluteJoint) continue;
            auto* r = static_cast<b2RevoluteJoint*>(j);
            const float angle = r->GetJointAngle();
            worst = std::max({worst, r->GetLowerLimit() - angle, angle - r->GetUpperLimit()});
        }
    }
    EXPECT_TRUE(man->isAlive());
    EXPECT_LT(worst, 0.05f);  // about three degrees
}

// A man's swing and skin come from the game's generator: the same seed gives the same man,
// to the last bit of his push and every picture, while seeds differ in how he swings.
TEST_F(HangedManTest, TheSameSeedGivesTheSameSwingAndSkin) {
    struct Look {
        b2Vec2 push;
        std::vector<std::string> pictures;
    };
    auto makeWithSeed = [&](long seed) {
        srand48(seed);
        owned.reset();
        man = nullptr;
        b2World fresh(b2Vec2(0, -10));
        man = own(makeMan(fresh, 0.5f, 0.6f));
        Look look{part(LOWER_TORSO)->GetLinearVelocity(), {}};
        EXPECT_TRUE(part(LOWER_TORSO)->IsAwake());
        for (const auto& p : man->getParts()) look.pictures.push_back(p.second->pictureName());
        owned.reset();
        man = nullptr;
        return look;
    };
    std::set<float> swings;
    for (long seed : {1L, 7L, 42L, 1000L}) {
        SCOPED_TRACE(seed);
        const Look first = makeWithSeed(seed), again = makeWithSeed(seed);
        EXPECT_EQ(first.push.x, again.push.x);
        EXPECT_EQ(first.push.y, again.push.y);
        EXPECT_EQ(first.pictures, again.pictures);
        // One skin for the whole man: every part's picture ends with the head's number.
        const std::string& head = first.pictures[HEAD];
        const std::string skin = head.substr(head.size() - 5);  // "1.png"
        for (const std::string& picture : first.pictures)
            EXPECT_EQ(picture.substr(picture.size() - 5), skin) << picture;
        swings.insert(first.push.x);
    }
    EXPECT_GT(swings.size(), 1u) << "every seed gave the same swing";
}

// Never reseeds inside the loop, so the 40 men draw successive values. The set then shows both
// that each skin occurs and that no third one does.
TEST_F(HangedManTest, SkinsAreOneOrTwoAndBothOccur) {
    std::set<std::string> heads;
    for (int i = 0; i < 40; ++i) {
        b2World fresh(b2Vec2(0, -10));
        auto m = makeMan(fresh, 0.5f, 0.6f);
        heads.insert(m->getHead()->pictureName());
    }
    EXPECT_EQ(heads, (std::set<std::string>{"elements/hangedmen/head1.png", "elements/hangedmen/head2.png"}));
}

// Each picture is 30 % larger than its body in both directions, whatever the body's size;
// the head's is 13.38 pixels across.
TEST_F(HangedManTest, PicturesAreThirtyPercentLargerThanTheBodies) {
    hang();
    for (int i = 0; i <= HEAD; ++i) {
        SCOPED_TRACE(i);
        b2Body* body = part(i);
        const eng::Sprite* sprite = man->getParts()[static_cast<size_t>(i)].second;
        // The body's extent in its own frame, in pixels: its box, or its circle.
        float w = 0, h = 0;
        const b2Shape* shape = body->GetFixtureList()->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            w = h = mtp(2 * shape->m_radius);
        } else {
            ASSERT_EQ(shape->GetType(), b2Shape::e_polygon);
            const auto* box = static_cast<const b2PolygonShape*>(shape);
            b2Vec2 lo = box->m_vertices[0], hi = lo;
            for (int v = 1; v < box->m_count; ++v) {
                lo = b2Min(lo, box->m_vertices[v]);
                hi = b2Max(hi, box->m_vertices[v]);
            }
            w = mtp(hi.x - lo.x);
            h = mtp(hi.y - lo.y);
        }
        EXPECT_NEAR(scaledWidth(sprite), w * 1.3f, 1e-3f);
        EXPECT_NEAR(scaledHeight(sprite), h * 1.3f, 1e-3f);
    }
    // The left arm's pictures are the right arm's, mirrored.
    EXPECT_TRUE(man->getParts()[LEFT_UPPER_ARM].second->isFlippedX());
    EXPECT_TRUE(man->getParts()[LEFT_LOWER_ARM].second->isFlippedX());
    EXPECT_FALSE(man->getParts()[RIGHT_UPPER_ARM].second->isFlippedX());
    EXPECT_FALSE(man->getParts()[RIGHT_LOWER_ARM].second->isFlippedX());
    EXPECT_EQ(man->getHead(), man->getParts()[HEAD].second);
    EXPECT_NEAR(scaledWidth(man->getHead()), 13.38f, 0.01f);  // the circle is 10.3 wide

    // Drawing order: rope under the man, head on top of him, the bar over everything.
    const auto& children = parent->getChildren();
    ASSERT_EQ(children.size(), 15u);
    EXPECT_EQ(children[0], man->getRopes().front()->getSprites().front()->getParent());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(children[1 + i], man->getParts()[i].second);
    EXPECT_EQ(children[13], man->getRedBar());
    EXPECT_EQ(children[14], man->getGreenBar());
    // The rope: five segments on the rope texture, with live sensors owned by him.
    VRope* rope = man->getRopes().front();
    EXPECT_EQ(rope->getSticks().size(), 5u);
    EXPECT_EQ(rope->getSensors().size(), 5u);
    EXPECT_EQ(rope->ownerAs<HvHangedMan>(), man);
    EXPECT_EQ(rope->getSprites().front()->getTexture()->debugName(), "vrope/rope.png");
}

TEST_F(HangedManTest, HealthBarBesideTheHeadShrinksToItsLeft) {
    hang();
    eng::Sprite* red = man->getRedBar();
    eng::Sprite* green = man->getGreenBar();
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    EXPECT_NEAR(scaledWidth(red), 40.15f, 0.01f);
    EXPECT_NEAR(scaledHeight(red), 6.69f, 0.01f);
    EXPECT_NEAR(scaledWidth(green), scaledWidth(red) * 0.972f, 1e-3f);
    EXPECT_NEAR(scaledHeight(green), scaledHeight(red) * 0.832f, 1e-3f);
    // With the anchor point on the left edge, reducing the X scale moves only the right end.
    EXPECT_EQ(red->getAnchorPoint(), eng::Vec2(0.0f, 0.5f));
    EXPECT_EQ(green->getAnchorPoint(), eng::Vec2(0.0f, 0.5f));
    const float fullGreen = green->getScaleX();

    // First update: the head sprite is still at the origin.
    const float headWidth = scaledWidth(man->getHead());
    // The bar is placed before the head sprite moves, so it shows where the head was one update
    // earlier. That is why this first update leaves it at one head width from the origin.
    man->update(kDt);
    EXPECT_FLOAT_EQ(red->getPositionX(), headWidth);
    EXPECT_FLOAT_EQ(red->getPositionY(), 0.0f);
    // Then the sprites follow their bodies and the bar the head's last place.
    const b2Vec2 head = part(HEAD)->GetPosition();
    EXPECT_FLOAT_EQ(man->getHead()->getPositionX(), head.x * kPixelsPerMetre);
    EXPECT_FLOAT_EQ(man->getHead()->getPositionY(), head.y * kPixelsPerMetre);
    // Must be read before the next frame moves the sprite, because this is the place the bar will
    // use.
    const eng::Vec2 headAt = man->getHead()->getPosition();
    frame();
    EXPECT_EQ(red->getPosition(), eng::Vec2(headAt.x + headWidth, headAt.y));
    EXPECT_EQ(green->getPosition(), red->getPosition());

    // Only three updates run in this test, far short of a damage tick, so the green scale reflects
    // the hit alone: 1 - 0.25 = 0.75.
    man->onHit(0.25f);
    man->update(kDt);
    EXPECT_FLOAT_EQ(green->getScaleX(), fullGreen * 0.75f);
    EXPECT_NEAR(scaledWidth(red), 40.154f, 1e-3f);  // the background stays
}

TEST_F(HangedManTest, SpritesShowBodyRotation) {
    hang();
    // Gives the initial swing time to turn the limbs, so the angles compared below are not all
    // zero.
    frame(60);
    for (const auto& [body, sprite] : man->getParts()) {
        EXPECT_FLOAT_EQ(sprite->getPositionX(), body->GetPosition().x * kPixelsPerMetre);
        EXPECT_FLOAT_EQ(sprite->getPositionY(), body->GetPosition().y * kPixelsPerMetre);
        // Body angles are in radians and sprite rotation in degrees with the opposite sign.
        EXPECT_NEAR(sprite->getRotation(), -body->GetAngle() * 180.0 / kPi, 1e-3);
    }
}

TEST_F(HangedManTest, SlowDamageTicksOncePerRealSecond) {
    hang();
    // At 60 fps each update gets 1/120 s of physics and adds 1/60 s of real time.
    man->update(kDt);
    EXPECT_FLOAT_EQ(man->getDamageClock(), 1.0f / 60.0f);
    // Sixty sixtieths add up to a hair under 1 in float: the first tick comes with the
    // 61st update, about one real second in, and then every 60 updates.
    EXPECT_EQ(framesToNextTick() + 1, 61);
    EXPECT_NEAR(man->health(), 0.97f, 1e-6f);
    // Sixty and not 61 shows that a tick keeps the clock's remainder: starting again from zero
    // would fall just short after 60 updates each time.
    for (int tick = 2; tick <= 5; ++tick) EXPECT_EQ(framesToNextTick(), 60) << "tick " << tick;
    EXPECT_NEAR(man->health(), 1.0f - 5 * 0.03f, 1e-5f);
}

TEST_F(HangedManTest, ProjectileHitsDoNotResetTheClock) {
    hang();
    man->update(kDt);
    // The reference: how long a man who is never hit waits after the same first update.
    const int untouched = framesToNextTick();
    owned.reset();
    man = nullptr;
    b2World fresh(b2Vec2(0, -10));
    man = own(makeMan(fresh, 0.22f, 0.65f));
    man->update(kDt);
    for (int i = 0; i < 30; ++i) man->update(kDt);
    man->onArrowHit(nullptr);
    // A projectile costs 0.15. The hit comes before framesToNextTick reads the health, so the next
    // change it sees can only be the clock's tick.
    EXPECT_NEAR(man->health(), 0.85f, 1e-6f);
    EXPECT_EQ(framesToNextTick() + 30, untouched);
}

// At 0.03 per tick, 33 ticks leave 0.01 and the 34th brings -0.02. Death needs health below zero.
TEST_F(HangedManTest, DiesAfterThirtyFourTicksWithoutHelp) {
    hang();
    int ticks = 0, frames = 0;
    // The bound on ticks ends the loop even if he never dies.
    while (man->isAlive() && ticks < 100) {
        const int n = framesToNextTick();
        ASSERT_GT(n, 0);
        frames += n;
        ++ticks;
    }
    EXPECT_EQ(ticks, 34);
    EXPECT_EQ(frames, 61 + 33 * 60);  // about 34 seconds of real time
    EXPECT_LT(man->health(), 0.0f);
    EXPECT_EQ(events.names, std::vector<std::string>{"died"});
    EXPECT_EQ(soundsPlayed("pirate_died_"), 1);
    EXPECT_EQ(man->getRedBar(), nullptr);
    EXPECT_EQ(man->getGreenBar(), nullptr);
    // The 15 children he starts with, less the two bars. His parts and rope stay in the scene.
    EXPECT_EQ(parent->getChildrenCount(), 13u);
    // Dead: no more damage, and his rope can no longer be cut.
    const float health = man->health();
    for (int i = 0; i < 200; ++i) man->update(kDt);
    EXPECT_EQ(man->health(), health);
    const int bodies = world.GetBodyCount();
    cutAt(2);
    EXPECT_EQ(man->getRopes().size(), 1u);
    EXPECT_EQ(world.GetBodyCount(), bodies);
    EXPECT_EQ(events.count("saved"), 0);
}

TEST_F(HangedManTest, ProjectileHits) {
    struct Case {
        int hits;
        bool alive;
        float health;
    };
    // Six hits leave 1 - 6 × 0.15 = 0.1 and the seventh gives -0.05. The case with nine hits ends
    // at the same value because hits on a dead man are ignored.
    const Case cases[] = {{1, true, 0.85f}, {6, true, 0.1f}, {7, false, -0.05f}, {9, false, -0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        owned.reset();
        man = nullptr;
        // The log outlives each man, so an earlier death would otherwise be counted again.
        events.names.clear();
        b2World fresh(b2Vec2(0, -10));
        hang();
        for (int i = 0; i < c.hits; ++i) man->onArrowHit(nullptr);
        EXPECT_EQ(man->isAlive(), c.alive);
        EXPECT_NEAR(man->health(), c.health, 1e-5f);
        EXPECT_EQ(events.count("died"), c.alive ? 0 : 1);
        EXPECT_EQ(events.count("saved"), 0);
    }
}

// Both kinds of damage draw on one health value: 0.1 after the hits, then 0.07, 0.04, 0.01 and
// finally -0.02.
TEST_F(HangedManTest, SixHitsThenFourTicksKill) {
    hang();
    for (int i = 0; i < 6; ++i) man->onArrowHit(nullptr);
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_GT(framesToNextTick(), 0);
        EXPECT_TRUE(man->isAlive());
    }
    ASSERT_GT(framesToNextTick(), 0);
    EXPECT_FALSE(man->isAlive());
    EXPECT_EQ(events.count("died"), 1);
}

// A dead man is drawn dead (his bodies go on as before): greyed, the head dropping onto
// his chest over 0.6 s; a saved man keeps his colours and his head.
struct DeathLookCase {
    const char* name;
    bool dies;  // else saved
};
void PrintTo(const DeathLookCase& c, std::ostream* os) { *os << c.name; }

class DeathLookTest : public HangedManTest, public ::testing::WithParamInterface<DeathLookCase> {};

// Runs the same frames for both outcomes, so any difference in looks comes from dying and not from
// the end of the hanging.
TEST_P(DeathLookTest, OnlyADeadManGreysAndDropsHisHead) {
    const bool dies = GetParam().dies;
    hang();
    frame(30);
    if (dies) {
        for (int i = 0; i < 7; ++i) man->onArrowHit(nullptr);
        ASSERT_TRUE(man->isDead());
        EXPECT_EQ(soundsPlayed("pirate_died_"), 1);
    } else {
        cutAt(2);
        ASSERT_FALSE(man->isDead());
    }
    // Checked before another update, so the colour has to change at the moment of death. Opacity
    // stays full in both cases.
    for (const auto& [body, sprite] : man->getParts()) {
        EXPECT_EQ(sprite->getColor(), dies ? HvHangedMan::DEAD_COLOR : eng::Color3B::WHITE);
        EXPECT_EQ(sprite->getOpacity(), 255);
    }

    // Half-way (0.3 s of real time: 18 frames) and at the end.
    frame(18);
    EXPECT_NEAR(man->headDroop(), dies ? HvHangedMan::DEAD_HEAD_DROOP_DEGREES / 2 : 0, 1.0f);
    // 78 frames in all are 1.3 s of real time, well past the 0.6 s of the drop, so the droop must
    // stop at its final angle.
    frame(60);
    EXPECT_FLOAT_EQ(man->headDroop(), dies ? HvHangedMan::DEAD_HEAD_DROOP_DEGREES : 0);
    const b2Body* headBody = part(HEAD);
    const float bodyRotation = static_cast<float>(radiansToDegrees(-static_cast<double>(headBody->GetAngle())));
    // The droop is added on top of the body's own rotation, which goes on changing as he swings.
    EXPECT_NEAR(man->getHead()->getRotation() - bodyRotation, man->headDroop(), 1e-3);
    // The head sinks toward the chest: drawn lower than its body when he hangs upright.
    if (dies)
        EXPECT_LT(man->getHead()->getPositionY(), mtp(headBody->GetPosition().y) - 1);
    else
        EXPECT_FLOAT_EQ(man->getHead()->getPositionY(), mtp(headBody->GetPosition().y));
    // The other parts still show their bodies exactly.
    for (const auto& [body, sprite] : man->getParts()) {
        if (sprite == man->getHead()) continue;
        EXPECT_FLOAT_EQ(sprite->getPositionX(), mtp(body->GetPosition().x));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcome, DeathLookTest,
                         ::testing::Values(DeathLookCase{"Dead", true}, DeathLookCase{"Saved", false}),
                         [](const ::testing::TestParamInfo<DeathLookCase>& info) {
                             // Becomes the suffix of the test's name, so it may hold only
                             // characters that are valid there.
                             return std::string(info.param.name);
                         });

// Death needs health below zero, while damage is taken only above it. Landing exactly on 0
// therefore leaves him alive with no event, however many hits follow.
TEST_F(HangedManTest, HealthExactlyZeroCanNoLongerDie) {
    hang();
    man->onHit(1.0f);
    EXPECT_EQ(man->health(), 0.0f);
    EXPECT_TRUE(man->isAlive());
    for (int i = 0; i < 10; ++i) man->onArrowHit(nullptr);
    EXPECT_EQ(man->health(), 0.0f);
    EXPECT_TRUE(man->isAlive());
    EXPECT_TRUE(events.names.empty());
}

TEST_F(HangedManTest, CuttingTheRopeSavesHimExactlyOnce) {
    hang();
    // Lets him swing first, so the cut happens on a moving rope.
    frame(30);
    const int bodies = world.GetBodyCount();
    VRope* rope = man->getRopes().front();
    // Two sensors of the same rope touched in one step.
    man->cutRope(rope, rope->getSensors()[1], &world);
    // The first cut leaves the sensors in place, so a second contact can still arrive for the same
    // rope. It must add no further rope, event or sound.
    man->cutRope(rope, rope->getSensors()[2], &world);
    rope->removeSensors(&world);

    EXPECT_EQ(events.names, std::vector<std::string>{"saved"});
    EXPECT_EQ(soundsPlayed("pirate_saved_"), 1);
    EXPECT_FALSE(man->isAlive());
    EXPECT_EQ(man->getRedBar(), nullptr);
    EXPECT_EQ(man->getGreenBar(), nullptr);
    ASSERT_EQ(man->getRopes().size(), 2u);
    // The existing rope keeps the anchor's side and the new one takes over the head, so rope 0 no
    // longer leads to the man.
    EXPECT_EQ(man->getRopes()[1]->getRopeJoint()->GetBodyB(), part(HEAD));
    EXPECT_EQ(man->getRopes()[0]->getRopeJoint()->GetBodyA(), anchorBody());
    // Two small rope ends, the five sensors gone.
    EXPECT_EQ(world.GetBodyCount(), bodies + 2 - 5);
    int ends = 0;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        const b2Fixture* f = b->GetFixtureList();
        if (f->GetFilterData().categoryBits != 16) continue;
        ++ends;
        EXPECT_EQ(b->GetType(), b2_dynamicBody);
        // 24 accepts 8 and 16 but not the anchor's category 2. Box2D normally requires both masks
        // to agree, so the ends pass the anchor although its own mask lists 16.
        EXPECT_EQ(f->GetFilterData().maskBits, 24);
        EXPECT_FLOAT_EQ(f->GetDensity(), 10.0f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
        EXPECT_EQ(b->GetUserData().pointer, 0u);
    }
    EXPECT_EQ(ends, 2);

    // Saved for good: no damage from time or projectiles, no second announcement.
    const float health = man->health();
    man->onArrowHit(nullptr);
    man->onHit(5.0f);
    // Long enough for three ticks on a living man, at updates 61, 121 and 181.
    for (int i = 0; i < 200; ++i) man->update(kDt);
    EXPECT_EQ(man->health(), health);
    EXPECT_EQ(events.names, std::vector<std::string>{"saved"});
    man->removeHealthBar();  // already gone: harmless
}

TEST_F(HangedManTest, StaysHangingThenFallsWhenCut) {
    hang();
    b2Body* anchor = anchorBody();
    float longest = 0, shortestLate = 1e9f;
    for (int i = 0; i < 480; ++i) {  // four seconds of game time
        frame();
        const float d = (part(HEAD)->GetPosition() - anchor->GetPosition()).Length();
        longest = std::max(longest, d);
        // Only the last of the four seconds counts, after the initial drop and bounce have had
        // time to settle.
        if (i >= 360) shortestLate = std::min(shortestLate, d);
        for (const auto& p : man->getParts()) ASSERT_LT(p.first->GetLinearVelocity().Length(), 20.0f);
    }
    ASSERT_TRUE(allFinite());
    EXPECT_LT(longest, 1.056f + 0.02f);      // the rope never stretches...
    EXPECT_GT(shortestLate, 1.056f - 0.1f);  // ...and the weight keeps it taut
    // The verlet rope follows the joint, its sensors along it.
    VRope* rope = man->getRopes().front();
    // The rope's last point records the head's place in pixels, which ties the drawn rope to the
    // physics joint.
    EXPECT_FLOAT_EQ(rope->getPoints().back()->prevX, part(HEAD)->GetPosition().x * kPixelsPerMetre);
    for (b2Body* s : rope->getSensors()) EXPECT_LT((s->GetPosition() - anchor->GetPosition()).Length(), 1.1f);
    // 480 frames are eight seconds of real time and bring seven ticks, so his health is still
    // about 0.79.
    EXPECT_TRUE(man->isAlive());

    const float headY = part(HEAD)->GetPosition().y;
    cutAt(2);
    rope->removeSensors(&world);
    frame(120);  // one second of game time
    ASSERT_TRUE(allFinite());
    // Free fall at 10 m/s² covers about 5 m in one second; asking for 3 leaves room for his swing
    // and the rope piece.
    EXPECT_LT(part(HEAD)->GetPosition().y, headY - 3.0f);
    // The lower piece falls with him; the upper one still hangs from the anchor.
    VRope* lower = man->getRopes().at(1);
    EXPECT_FLOAT_EQ(lower->getPoints().back()->prevY, part(HEAD)->GetPosition().y * kPixelsPerMetre);
    EXPECT_LT(lower->getPoints().front()->y, headY * kPixelsPerMetre);
    // The full rope is 1.056 m, or 31.7 pixels, so 40 pixels bounds the piece left on the anchor.
    for (const VPoint* p : rope->getPoints())
        EXPECT_LT(p->point().distance(
                      eng::Vec2(anchor->GetPosition().x * kPixelsPerMetre, anchor->GetPosition().y * kPixelsPerMetre)),
                  40.0f);
}

}  // namespace
