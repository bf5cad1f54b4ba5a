#include <algorithm>
#include <cmath>
#include <string>

#include "KrUnits.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/elements/HvArrow.h"
#include "game/elements/HvArrowPack.h"
#include "game/elements/HvAutoArrow.h"
#include "game/elements/HvBow.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Sprite.h"
#include "storage/UserDefault.h"
#include "support/GameTest.h"
#include "support/SizeCases.h"
#include "vrope/VRope.h"

namespace {

// Counts the scene's counter announcements, as the HUD would hear them.
struct CounterWatch : KrEventListerner {
    int arrowsChanged = 0;
    void handleEvent(const std::string& name) override {
        if (name == KrGame::EVENT_ARROWS_NUM_CHANGED) ++arrowsChanged;
    }
};

class ShootingTest : public GameTest {
protected:
    KrGame* start(const char* levelText = nullptr) {
        startApp();
        KrGame* game = playLevel(0, levelText);
        game->addListener(KrGame::EVENT_ARROWS_NUM_CHANGED, &watch);
        stepFrames(1);
        return game;
    }
    // The launcher's position on screen.
    eng::Vec2 launcherOnScreen(KrGame* game) {
        HvBow* bow = game->getBow();
        return bow->getParent()->convertToWorldSpace(bow->getPosition());
    }
    void drag(eng::Vec2 from, eng::Vec2 to) {
        touch(eng::PlatformEvent::Type::TouchBegan, from);
        touch(eng::PlatformEvent::Type::TouchMoved, to);
    }
    size_t dots(KrGame* game) {
        size_t n = 0;
        for (eng::Node* child : game->getChildren()) n += child->getTag() == 555;
        return n;
    }

    CounterWatch watch;
};

TEST_F(ShootingTest, DragAimsAndReleaseFiresOneProjectileNextFrame) {
    KrGame* game = start();
    const eng::Vec2 at = launcherOnScreen(game);
    drag(at + eng::Vec2(10, 10), at + eng::Vec2(300, 300));
    HvBow* bow = game->getBow();
    ASSERT_TRUE(bow->isAiming());
    EXPECT_NEAR(bow->getRotation(), 45.0f, 1e-3f);  // the barrel points at the finger
    const b2Vec2 shot = bow->shotVector();
    EXPECT_NEAR(std::atan2(shot.y, shot.x), static_cast<float>(kPi) / 4, 1e-5f);

    touch(eng::PlatformEvent::Type::TouchEnded, at + eng::Vec2(300, 300));
    EXPECT_FALSE(bow->isAiming());
    EXPECT_EQ(audio().countOf("playEffect", "sounds/cannon.mp3"), 1);
    EXPECT_EQ(game->getShotsFired(), 1);
    EXPECT_EQ(game->getArrowsLeftNum(), 4);
    EXPECT_EQ(watch.arrowsChanged, 1);
    EXPECT_TRUE(game->getArrows().empty());  // created by the next frame, never inside a step

    stepFrames(1);
    ASSERT_EQ(game->getArrows().size(), 1u);
    HvArrow* ball = game->getArrows()[0];
    EXPECT_EQ(ball->getView()->getParent(), game->getGameLayer());
    EXPECT_FALSE(ball->getIsLast());
    // It left the launcher with the launcher's velocity.
    const eng::Vec2 launcher = bow->getPosition();
    EXPECT_NEAR(ball->getBody()->GetPosition().x, launcher.x * kMetresPerPixel, 0.2f);
    EXPECT_NEAR(ball->getBody()->GetLinearVelocity().x, shot.x, 0.1f);

    // It flies, turns along its flight and finally rests on the ground, spent.
    stepFrames(600);
    EXPECT_TRUE(ball->isSleeping());
    EXPECT_LT(ball->getBody()->GetFixtureList()->GetDensity(), 16.0f);
}

TEST_F(ShootingTest, ShotsNeverRunOutAndTheCounterGoesBelowZero) {
    KrGame* game = start();
    const eng::Vec2 at = launcherOnScreen(game);
    for (int i = 0; i < 7; ++i) {
        drag(at, at + eng::Vec2(100, 200));
        touch(eng::PlatformEvent::Type::TouchEnded, at + eng::Vec2(100, 200));
    }
    EXPECT_EQ(game->getArrowsLeftNum(), 5 - 7);
    stepFrames(1);
    EXPECT_EQ(game->getArrows().size(), 7u);  // all queued shots made in one frame, in order
    EXPECT_FALSE(game->getArrows()[3]->getIsLast());
}

TEST_F(ShootingTest, PowerFollowsTheFingersDistanceBetweenTwoClamps) {
    KrGame* game = start();
    HvBow* bow = game->getBow();
    const eng::Vec2 at = launcherOnScreen(game);
    struct Case {
        float distance;
        float power, speed;
    };
    for (const Case c : {Case{0, 0.3f, 8.8f}, Case{1000, 1.0f, 20.0f}}) {
        drag(at, at + eng::Vec2(c.distance, 0));
        EXPECT_NEAR(bow->getPower(), c.power, 1e-6f) << c.distance;
        EXPECT_NEAR(bow->shotVector().Length(), c.speed, 1e-4f) << c.distance;
        touch(eng::PlatformEvent::Type::TouchCancelled, at);  // a cancelled touch fires too
    }
    EXPECT_EQ(game->getShotsFired(), 2);
    // On the launcher itself the angle is atan2(0, 0): it points right.
    drag(at, at);
    EXPECT_NEAR(bow->getRotation(), 90.0f, 1e-4f);
    // At full power the arrow body is 0.3 of the screen height long on screen.
    drag(at, at + eng::Vec2(0, 1000));
    eng::Sprite* body = bow->getAimBody();
    const eng::Vec2 bottom = body->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 top = body->convertToWorldSpace(eng::Vec2(0, body->getContentSize().height));
    EXPECT_NEAR(bottom.distance(top), 720 * 0.3f, 0.05f);
}

TEST_F(ShootingTest, MuzzleFlashRemovesItselfAfterThreeTenthsOfASecond) {
    KrGame* game = start();
    HvBow* bow = game->getBow();
    const eng::Vec2 at = launcherOnScreen(game);
    const size_t children = bow->getChildrenCount();
    tap(at + eng::Vec2(0, 50));
    EXPECT_EQ(bow->getChildrenCount(), children + 1);
    stepFrames(1 + 17);
    EXPECT_EQ(bow->getChildrenCount(), children + 1);
    stepFrames(2);
    EXPECT_EQ(bow->getChildrenCount(), children);
}

TEST_F(ShootingTest, ArmedTrajectoryDrawsFortyFiveFadingDotsForOneAim) {
    KrGame* game = start();
    KrAppSettings::instance()->setTrajectoryEnabled(true);
    const eng::Vec2 at = launcherOnScreen(game);
    touch(eng::PlatformEvent::Type::TouchBegan, at + eng::Vec2(200, 100));
    EXPECT_EQ(dots(game), 45u);
    for (int i = 0; i < 5; ++i) touch(eng::PlatformEvent::Type::TouchMoved, at + eng::Vec2(200, 100 + 10.0f * i));
    EXPECT_EQ(dots(game), 45u);  // replaced, never more
    std::vector<int> opacities;
    for (eng::Node* child : game->getChildren())
        if (child->getTag() == 555) opacities.push_back(child->getOpacity());
    EXPECT_EQ(opacities.front(), 251);
    EXPECT_EQ(opacities.back(), 105);
    EXPECT_EQ(game->getBow()->getAimBody()->getOpacity(), 0);  // the arrow is hidden meanwhile

    touch(eng::PlatformEvent::Type::TouchEnded, at + eng::Vec2(200, 140));
    EXPECT_EQ(dots(game), 0u);
    EXPECT_FALSE(KrAppSettings::instance()->isTrajectoryEnabled());
    eng::UserDefault::instance().setFilePath(eng::UserDefault::instance().filePath());
    EXPECT_FALSE(eng::UserDefault::instance().getBool("trajectoryEnabled", true));
}

TEST_F(ShootingTest, TrajectoryPointsFollowTheStepwiseFlight) {
    KrGame* game = start();
    b2Vec2 start(1, 2), velocity(6, 3);
    const b2Vec2 p = game->getTrajectoryPoint(start, velocity, 60);
    // 60 steps of 1/60 s: one second of semi-implicit Euler under (0, -10).
    EXPECT_NEAR(p.x, 1 + 6, 1e-4f);
    EXPECT_NEAR(p.y, 2 + 3 - 10.0f / 3600 * (60 * 61 / 2), 1e-4f);
}

TEST_F(ShootingTest, NoAimWhileAWindowIsOpen) {
    KrGame* game = start();
    game->pauseByWindow();
    tap(launcherOnScreen(game) + eng::Vec2(50, 50));
    EXPECT_EQ(game->getShotsFired(), 0);
    EXPECT_FALSE(game->getBow()->isAiming());
}

const char* const kTargets =
    "<level arrows='5' savedMenNeeded='1'><arrowPack x='0.3' y='0.7' amount='3'/>"
    "<autoArrow x='0.6' y='0.7' angle='-165'/><autoArrow x='0.8' y='0.7' angle='10'/></level>";

// The back key (or any window) in the middle of an aim: the aim is dropped, and neither
// the finger lifting over the window nor the tap that closes it fires.
struct AimCancelCase {
    const char* name;
    // The finger lifts while the window is open and a tap closes it; else the back key
    // closes it and the finger lifts afterwards.
    bool liftBeforeClosing;
    bool trajectoryArmed;
};
void PrintTo(const AimCancelCase& c, std::ostream* os) { *os << c.name; }

class AimCancelTest : public ShootingTest, public ::testing::WithParamInterface<AimCancelCase> {
protected:
    void SetUp() override {
        ShootingTest::SetUp();
        HvWindowManager::releaseInstance();
    }
    void TearDown() override {
        HvWindowManager::releaseInstance();
        ShootingTest::TearDown();
    }
};

TEST_P(AimCancelTest, OpeningAWindowCancelsTheAimWithoutFiring) {
    const AimCancelCase& c = GetParam();
    KrGame* game = start();
    if (c.trajectoryArmed) KrAppSettings::instance()->setTrajectoryEnabled(true);
    const eng::Vec2 at = launcherOnScreen(game);
    drag(at + eng::Vec2(10, 10), at + eng::Vec2(300, 200));
    ASSERT_TRUE(game->getBow()->isAiming());
    EXPECT_EQ(dots(game), c.trajectoryArmed ? 45u : 0u);

    key(eng::KeyCode::Back, true);
    key(eng::KeyCode::Back, false);
    ASSERT_EQ(HvWindowManager::instance()->windows().size(), 1u);
    EXPECT_FALSE(game->getBow()->isAiming());
    EXPECT_EQ(dots(game), 0u);
    EXPECT_TRUE(game->getBow()->getAimLayer()->getChildren().empty());

    if (c.liftBeforeClosing) {
        touch(eng::PlatformEvent::Type::TouchEnded, at + eng::Vec2(300, 200));
        tap(eng::Vec2(40, 360));  // beside the pause window: closes it
    } else {
        key(eng::KeyCode::Back, false);  // the finger still down
    }
    ASSERT_EQ(HvWindowManager::instance()->windows().size(), 0u);
    if (!c.liftBeforeClosing) touch(eng::PlatformEvent::Type::TouchEnded, at + eng::Vec2(300, 200));
    stepFrames(3);
    EXPECT_EQ(game->getShotsFired(), 0);
    EXPECT_EQ(watch.arrowsChanged, 0);
    EXPECT_TRUE(game->getArrows().empty());
    EXPECT_EQ(audio().countOf("playEffect", "sounds/cannon.mp3"), 0);

    // The next aim works as ever.
    drag(at + eng::Vec2(10, 10), at + eng::Vec2(300, 200));
    touch(eng::PlatformEvent::Type::TouchEnded, at + eng::Vec2(300, 200));
    stepFrames(1);
    EXPECT_EQ(game->getShotsFired(), 1);
    EXPECT_EQ(game->getArrows().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Windows, AimCancelTest,
                         ::testing::Values(AimCancelCase{"LiftOverTheWindow", true, false},
                                           AimCancelCase{"LiftAfterItClosed", false, false},
                                           AimCancelCase{"WithThePreviewArmed", true, true}),
                         [](const ::testing::TestParamInfo<AimCancelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ShootingTest, AmmoPackHitTwiceInOneFrameCountsTwiceAndGoesOnce) {
    KrGame* game = start(kTargets);
    HvArrowPack* pack = nullptr;
    for (HvGameElement* e : game->getElements())
        if (auto* p = dynamic_cast<HvArrowPack*>(e)) pack = p;
    ASSERT_NE(pack, nullptr);
    eng::Node* picture = pack->getView();
    picture->retain();
    game->onArrowPackHit(pack->getBody());
    game->onArrowPackHit(pack->getBody());
    EXPECT_EQ(game->getArrowsLeftNum(), 5 + 3 + 3);
    EXPECT_EQ(watch.arrowsChanged, 2);
    EXPECT_EQ(audio().countOf("playEffect", "sounds/bonus.mp3"), 2);
    const size_t before = game->getElements().size();
    stepFrames(1);
    EXPECT_EQ(game->getElements().size(), before - 1);
    // The picture grows and fades for 0.25 s and is gone 0.5 s after the hit.
    stepFrames(16);
    EXPECT_NEAR(picture->getOpacity(), 0, 1);
    EXPECT_TRUE(picture->getParent() != nullptr);
    stepFrames(16);
    EXPECT_EQ(picture->getParent(), nullptr);
    picture->release();
}

TEST_F(ShootingTest, AutoLauncherFiresAlongItsPictureAndVanishesOnce) {
    KrGame* game = start(kTargets);
    std::vector<HvAutoArrow*> launchers;
    for (HvGameElement* e : game->getElements())
        if (auto* a = dynamic_cast<HvAutoArrow*>(e)) launchers.push_back(a);
    ASSERT_EQ(launchers.size(), 2u);
    game->onAutoArrowHit(launchers[0]->getBody());
    game->onAutoArrowHit(launchers[0]->getBody());  // two balls in one step: fires twice
    game->onAutoArrowHit(launchers[1]->getBody());
    EXPECT_EQ(game->getArrowsLeftNum(), 5);  // not the player's shots
    EXPECT_EQ(game->getShotsFired(), 0);
    EXPECT_EQ(watch.arrowsChanged, 0);
    const size_t before = game->getElements().size();
    stepFrames(1);
    EXPECT_EQ(game->getElements().size(), before - 2);
    ASSERT_EQ(game->getArrows().size(), 3u);
    const auto direction = [](HvArrow* a) {
        const b2Vec2 v = a->getBody()->GetLinearVelocity();
        return std::atan2(v.y, v.x) * 180.0f / static_cast<float>(kPi);
    };
    // -165: up and to the left, 165 degrees counter-clockwise; 10: slightly down to the right.
    EXPECT_NEAR(direction(game->getArrows()[0]), 165.0f, 1.0f);
    EXPECT_NEAR(direction(game->getArrows()[2]), -10.0f, 1.0f);
    EXPECT_NEAR(game->getArrows()[0]->getBody()->GetLinearVelocity().Length(), 25.0f, 0.5f);
}

TEST_F(ShootingTest, ProjectileFacesItsFlightUntilItIsHitOrSpent) {
    KrGame* game = start();
    std::unique_ptr<HvArrow> ball = HvArrow::create(game->getWorld(), b2Vec2(5, 12), static_cast<float>(kPi) / 2);
    ball->getBody()->SetLinearVelocity(b2Vec2(3, 4));
    ball->update();
    // The picture faces the flight, atan2(4, 3) = 0.9273 rad; the body keeps its own angle (a
    // circle's angle changes no contact, and setting it costs a broadphase move a frame).
    EXPECT_NEAR(ball->getView()->getRotation(), 36.87f, 1e-2f);
    EXPECT_NEAR(ball->getBody()->GetAngle(), static_cast<float>(kPi) / 2, 1e-6f);
    ball->setIsHit(true);
    ball->setIsHit(false);
    EXPECT_TRUE(ball->getIsHit());
    ball->getBody()->SetLinearVelocity(b2Vec2(-3, 4));
    ball->update();
    // Hit: the picture keeps the direction it last faced and turns with the body from there.
    EXPECT_NEAR(ball->getView()->getRotation(), 36.87f, 1e-2f);
    ball->getBody()->SetTransform(ball->getBody()->GetPosition(), static_cast<float>(kPi) / 2 + 0.5f);
    ball->update();
    EXPECT_NEAR(ball->getView()->getRotation(), 36.87f - 0.5f * 180.0f / static_cast<float>(kPi), 1e-2f);

    EXPECT_FALSE(ball->alreadyHitHanged());
    ball->onHitHanged();
    EXPECT_TRUE(ball->alreadyHitHanged());
    ball->onStickIn();
    EXPECT_NEAR(ball->getBody()->GetFixtureList()->GetDensity(), 1.6f, 1e-6f);
    ball->onStickIn();
    EXPECT_NEAR(ball->getBody()->GetFixtureList()->GetDensity(), 0.16f, 1e-6f);
    EXPECT_TRUE(ball->isSleeping());
}

// A ball that rolls along a block touches it hundreds of times; it must stay a body the
// world can step (dividing its density without end took the program down in Box2D).
TEST_F(ShootingTest, ABallTouchingBlocksOverAndOverStaysAWellFormedBody) {
    KrGame* game = start();
    std::unique_ptr<HvArrow> ball = HvArrow::create(game->getWorld(), b2Vec2(5, 12), 0);
    for (int contact = 0; contact < 200; ++contact) ball->onStickIn();
    b2Body* body = ball->getBody();
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetDensity(), HvArrow::MIN_DENSITY);
    EXPECT_GT(body->GetMass(), 0.0f);
    EXPECT_GT(body->GetInertia(), 0.0f);
    body->ApplyLinearImpulseToCenter(b2Vec2(0.01f, 0), true);
    for (int i = 0; i < 60; ++i) game->getWorld()->Step(1.0f / 60, 8, 3);
    EXPECT_TRUE(std::isfinite(body->GetPosition().x) && std::isfinite(body->GetPosition().y));
}

// A man who falls onto spent balls must lie on them in one piece: balls too light for the
// joint solver left a limb's joint pulled several pixels apart until the level ended.
TEST_F(ShootingTest, AManLandingOnSpentBallsKeepsHisJointsTogether) {
    struct Bed {
        int balls;  // in a trough under the man, from the left, in rows of seven
        long seed;
    };
    const Bed beds[] = {{7, 1}, {14, 2}, {21, 3}, {14, 4}, {10, 5}};
    for (const Bed& bed : beds) {
        SCOPED_TRACE("balls " + std::to_string(bed.balls) + " seed " + std::to_string(bed.seed));
        srand48(bed.seed);
        // Level 1 with a trough between a low wall and the gallows post, and a second man to
        // save, so that the level goes on after the first one falls.
        KrGame* game = start(
            "<level arrows=\"5\" savedMenNeeded=\"2\" ><hangman x=\"0.2\" y=\"0.7\" />"
            "<wall x=\"0.745\" y=\"0.1\" w=\"0.02\" h=\"0.06\" /></level>");
        HvHangedMan* man = game->getHangedMen().at(0);
        const float radius = HvArrow::CANNON_BALL_VIEW_RADIUS / 30;
        for (int i = 0; i < bed.balls; ++i) {
            const b2Vec2 at((0.745f * 640 + 8) / 30 + radius * (1 + 2.1f * (i % 7)),
                            0.07f * 480 / 30 + radius * (1 + 2.1f * (i / 7)) + 0.01f);
            game->launchArrow(0, b2Vec2(0, 0), at, false);
        }
        stepFrames(1);
        for (HvArrow* ball : game->getArrows())
            for (int contact = 0; contact < 5; ++contact) ball->onStickIn();
        stepFrames(60);

        VRope* rope = man->getRopes().front();
        man->cutRope(rope, rope->getSensors().front(), game->getWorld());
        rope->removeSensors(game->getWorld());
        float worst = 0;
        for (int frame = 0; frame < 900; ++frame) {
            stepFrames(1);
            if (frame < 300) continue;  // the fall and the bounce
            for (b2Joint* j = game->getWorld()->GetJointList(); j; j = j->GetNext())
                if (j->GetType() == e_revoluteJoint)
                    worst = std::max(worst, (j->GetAnchorA() - j->GetAnchorB()).Length() * 30);
        }
        bool onBalls = false;
        for (b2Contact* c = game->getWorld()->GetContactList(); c; c = c->GetNext()) {
            const uint16_t a = c->GetFixtureA()->GetFilterData().categoryBits;
            const uint16_t b = c->GetFixtureB()->GetFilterData().categoryBits;
            onBalls = onBalls || (c->IsTouching() && (a | b) == (HvCollision::PROJECTILE | HvCollision::HANGED_MAN));
        }
        EXPECT_TRUE(onBalls) << "the man did not come to rest on the balls";
        EXPECT_LE(worst, 1.0f) << "a joint stayed pulled apart (pixels)";
        EXPECT_FALSE(game->isFinished());
    }
}

// A spent ball is neither welded nor stopped: along level 1's flat ground nothing slows it but
// its friction, which turns its slide into a roll, and it rolls on until the post stops it.
TEST_F(ShootingTest, ASpentBallRollsAlongTheGroundUntilThePostStopsIt) {
    KrGame* game = start();
    const float groundTop = 0.07f * 480 / 30;
    game->launchArrow(0, b2Vec2(4, 0), b2Vec2(3, groundTop + 1), false);
    stepFrames(1);
    ASSERT_EQ(game->getArrows().size(), 1u);
    HvArrow* ball = game->getArrows()[0];
    b2Body* body = ball->getBody();
    const float postX = ptm(640 * 0.88f);  // the level's post (static blocks keep no body of their own)
    auto touchesPost = [&] {
        for (b2ContactEdge* c = body->GetContactList(); c; c = c->next)
            if (c->contact->IsTouching() && std::fabs(c->other->GetPosition().x - postX) < 0.01f) return true;
        return false;
    };
    // A disc landing without spin ends up rolling at two thirds of its speed across (the
    // friction's impulse keeps v - r w / 2), and rolls on at that speed.
    std::vector<float> speeds;
    for (int frame = 0; frame < 1500 && !touchesPost(); ++frame) {
        stepFrames(1);
        const float x = body->GetPosition().x;
        if ((speeds.empty() && x > 8) || (speeds.size() == 1 && x > 14)) speeds.push_back(body->GetLinearVelocity().x);
    }
    EXPECT_TRUE(ball->isSleeping());
    EXPECT_EQ(body->GetAngularDamping(), 0.0f);
    EXPECT_EQ(body->GetLinearDamping(), 0.0f);
    ASSERT_EQ(speeds.size(), 2u) << "the ball stopped at x " << body->GetPosition().x;
    EXPECT_NEAR(speeds[0], 4.0f * 2 / 3, 0.05f);
    EXPECT_NEAR(speeds[1], speeds[0], 0.01f) << "something but friction slowed the rolling ball";
    EXPECT_TRUE(touchesPost()) << "the ball stopped at x " << body->GetPosition().x;
    EXPECT_TRUE(body->IsEnabled());
}

// Spent balls must not cost a frame more and more as shots pile up: one at rest sleeps and is
// no longer a bullet, one that fell below the screen or rolls off beyond a side of it where
// nothing can ever meet it again leaves the simulation, and every other one goes on.
TEST_F(ShootingTest, SpentBallsLeaveTheSimulationOnlyWhenNothingCanMeetThemAgain) {
    const float groundTop = 0.07f * 480 / 30, r = HvArrow::CANNON_BALL_VIEW_RADIUS / 30;
    const float onGround = groundTop + r, left = -3.56f, right = 21.33f + 3.56f;  // the window shows these
    struct Case {
        const char* name;
        b2Vec2 at, velocity;
        float spin;  // rad/s, counter-clockwise
        int block;   // 0 none; 1 a wall beyond the ball, 2 a loose crate beyond it, 3 a wall behind it
        bool spent;
        bool staysInPlay;
    };
    const Case cases[] = {
        {"rolls out on the left", {left - 1.5f, onGround}, {-2, 0}, 2 / r, 0, true, false},
        {"rolls out on the right", {right + 1.5f, onGround}, {2, 0}, -2 / r, 0, true, false},
        {"flies out high", {left - 1.5f, 12}, {-3, 2}, 0, 0, true, false},
        {"a wall behind it", {left - 1.5f, onGround}, {-2, 0}, 2 / r, 3, true, false},
        {"rolls back in", {left - 1.5f, onGround}, {2, 0}, -2 / r, 0, true, true},
        {"its spin will turn it back", {left - 1.5f, onGround}, {-2, 0}, -30, 0, true, true},
        {"a wall out there", {left - 1.5f, onGround}, {-2, 0}, 2 / r, 1, true, true},
        {"a crate out there", {left - 1.5f, onGround}, {-2, 0}, 2 / r, 2, true, true},
        {"still on screen", {left + 1, onGround}, {-2, 0}, 2 / r, 0, true, true},
        {"still flying", {left - 1.5f, 12}, {-3, 2}, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KrGame* game = start();
        game->launchArrow(0, b2Vec2(0, 0), b2Vec2(0, 14), false);
        stepFrames(1);
        ASSERT_EQ(game->getArrows().size(), 1u);
        HvArrow* ball = game->getArrows()[0];
        b2Body* body = ball->getBody();
        body->SetTransform(c.at, 0);
        body->SetLinearVelocity(c.velocity);
        body->SetAngularVelocity(c.spin);
        if (c.spent) ball->enableSleep();
        if (c.block) {
            b2BodyDef def;
            def.type = c.block == 2 ? b2_dynamicBody : b2_staticBody;
            def.position.Set(c.block == 3 ? c.at.x + 1 : c.at.x - 3, groundTop + 0.5f);  // all on the left
            b2Body* block = game->getWorld()->CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(0.4f, 0.5f);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1;
            fixture.filter = HvCollision::filter(HvCollision::SOLID, HvCollision::PROJECTILE | HvCollision::SOLID);
            block->CreateFixture(&fixture);
        }
        stepFrames(1);
        EXPECT_EQ(body->IsEnabled(), c.staysInPlay);
    }
    // Below the screen, as under an island that the ground does not reach.
    KrGame* game = start();
    game->launchArrow(0, b2Vec2(0, 0), b2Vec2(5, -0.5f), false);
    stepFrames(1);
    b2Body* falling = game->getArrows()[0]->getBody();
    stepFrames(60);
    EXPECT_FALSE(falling->IsEnabled());
    EXPECT_LT(falling->GetPosition().y, -HvArrow::OUT_OF_PLAY_DEPTH + 0.5f);
    EXPECT_TRUE(std::isfinite(game->getArrows()[0]->getView()->getPositionY()));
}

// A ball that has come to rest sleeps and stops being a bullet, so that resting ones cost nothing.
TEST_F(ShootingTest, ASpentBallAtRestSleepsAndIsNoLongerABullet) {
    KrGame* game = start();
    const float groundTop = 0.07f * 480 / 30;
    // Dropped straight down onto the ground: it bounces a little and lies still.
    game->launchArrow(0, b2Vec2(0, 0), b2Vec2(6, groundTop + 0.5f), false);
    stepFrames(1);
    b2Body* ball = game->getArrows()[0]->getBody();
    EXPECT_TRUE(ball->IsBullet());
    stepFrames(600);
    EXPECT_TRUE(game->getArrows()[0]->isSleeping());
    EXPECT_FALSE(ball->IsAwake());
    EXPECT_FALSE(ball->IsBullet());
    EXPECT_NEAR(ball->GetPosition().x, 6, 0.01f);
}

}  // namespace

namespace {

// Launcher and ball live in the layers scaled to the screen, the dots on the unscaled
// root: the preview must still lie on the ball's real flight at every screen size.
class TrajectoryTest : public GameTest, public ::testing::WithParamInterface<eng::Size> {
protected:
    TrajectoryTest() : GameTest(GetParam()) {}
};

// Distance from p to the polyline through the points.
float distanceToPath(eng::Vec2 p, const std::vector<eng::Vec2>& path) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const eng::Vec2 a = path[i], ab = path[i + 1] - a;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
        t = std::max(0.0f, std::min(1.0f, t));
        best = std::min(best, p.distance(a + ab * t));
    }
    return best;
}

TEST_P(TrajectoryTest, DotsLieOnTheBallsFlight) {
    startApp();
    KrGame* game = playLevel(0);
    stepFrames(1);
    KrAppSettings::instance()->setTrajectoryEnabled(true);
    HvBow* bow = game->getBow();
    const eng::Vec2 at = bow->getParent()->convertToWorldSpace(bow->getPosition());
    // Up and to the left, over the empty half of level 1, in screen pixels scaled like the level.
    const float s = game->getSceneScale();
    touch(eng::PlatformEvent::Type::TouchBegan, at + eng::Vec2(-120, 140) * s);
    touch(eng::PlatformEvent::Type::TouchMoved, at + eng::Vec2(-130, 150) * s);
    std::vector<eng::Vec2> dots;
    for (eng::Node* child : game->getChildren())
        if (child->getTag() == 555) dots.push_back(child->getPosition());
    ASSERT_EQ(dots.size(), 45u);
    touch(eng::PlatformEvent::Type::TouchEnded, at + eng::Vec2(-130, 150) * s);

    std::vector<eng::Vec2> flight;
    stepFrames(1);
    ASSERT_EQ(game->getArrows().size(), 1u);
    HvArrow* ball = game->getArrows().front();
    const float groundTop = KrAppSettings::originalHeight() * 0.07f;
    for (int frame = 0; frame < 600; ++frame) {
        const eng::Vec2 p = mtp(ball->getBody()->GetPosition());
        if (p.y < groundTop + 20) break;  // about to land: the dots go on below the ground
        flight.push_back(game->getGameLayer()->convertToWorldSpace(p));
        stepFrames(1);
    }
    ASSERT_GT(flight.size(), 60u);
    int compared = 0;
    for (const eng::Vec2& dot : dots) {
        if (dot.y < flight.back().y) continue;  // past where the flight was followed
        // The preview steps at 1/60 s, the ball at half that: about 2 design pixels apart.
        EXPECT_LT(distanceToPath(dot, flight), 3.0f * s) << "dot at " << dot.x << ", " << dot.y;
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, TrajectoryTest,
                         ::testing::Values(eng::Size(640, 480), eng::Size(1280, 720), eng::Size(1920, 1080),
                                           eng::Size(1024, 768)),
                         sizeCaseName);

}  // namespace

namespace {

class LobTest : public GameTest {};

// Level 7's upper relay waits behind the wall for a lob onto its first launcher, in the air right
// of the island. A lob that lands on the man's beam must roll on along it at the speed it landed
// with, off its end and through that launcher, and the relay frees the man; a ball slowed down
// on the beam drops short onto the island instead. (The run of `--level 7 --seed 1` with a touch
// at 339.5, 373.4 on the 30th and 31st frames; the game's scene starts a frame after the start-up
// layer.)
TEST_F(LobTest, ALobOntoLevelSevensBeamRollsOnIntoTheRelaysFirstLauncher) {
    startApp();
    srand48(1);
    KrGame* game = playLevel(6);
    auto launcherAt = [&](float x, float y) {
        for (HvGameElement* e : game->getElements())
            if (dynamic_cast<HvAutoArrow*>(e) && e->getView()->getPosition().distance(eng::Vec2(640 * x, 480 * y)) < 1)
                return true;
        return false;
    };
    ASSERT_TRUE(launcherAt(0.93f, 0.575f));
    const eng::Vec2 at(339.508f, 373.435f);
    for (int frame = 1; frame < 900; ++frame) {
        if (frame == 30) touch(eng::PlatformEvent::Type::TouchBegan, at);
        if (frame == 31) touch(eng::PlatformEvent::Type::TouchEnded, at);
        stepFrames(1);
    }
    EXPECT_EQ(game->getShotsFired(), 1);
    EXPECT_FALSE(launcherAt(0.93f, 0.575f)) << "the lob did not reach the relay's first launcher";
    EXPECT_EQ(game->getArrows().size(), 4u);  // the lob and the relay's three shots
    EXPECT_EQ(game->getSavedLeftNum(), 1);
    EXPECT_FALSE(game->getHangedMen()[0]->isAlive());  // the man the relay serves, freed
    EXPECT_GT(game->getHangedMen()[0]->health(), 0.0f);
}

}  // namespace
