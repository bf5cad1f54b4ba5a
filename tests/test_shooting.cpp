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
    EXPECT_NEAR(ball->getBody()->GetAngle(), 0.9273f, 1e-4f);
    EXPECT_NEAR(ball->getView()->getRotation(), 36.87f, 1e-2f);
    ball->setIsHit(true);
    ball->setIsHit(false);
    EXPECT_TRUE(ball->getIsHit());
    ball->getBody()->SetLinearVelocity(b2Vec2(-3, 4));
    ball->update();
    EXPECT_NEAR(ball->getBody()->GetAngle(), 0.9273f, 1e-4f);  // keeps the last angle it was given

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

// Spent balls must not cost a frame more and more as shots pile up: one at rest sleeps and
// is no longer a bullet, one that fell past the ground's end leaves the simulation.
TEST_F(ShootingTest, SpentBallsComeToRestAndFallenOnesLeaveTheSimulation) {
    KrGame* game = start();
    const float groundTop = 0.07f * 480 / 30;
    game->launchArrow(0, b2Vec2(4, 0), b2Vec2(3, groundTop + 1), false);     // lands, rolls, stops
    game->launchArrow(0, b2Vec2(-2, 0), b2Vec2(-80, groundTop + 1), false);  // past the ground's end
    stepFrames(1);
    ASSERT_EQ(game->getArrows().size(), 2u);
    b2Body* rolling = game->getArrows()[0]->getBody();
    b2Body* falling = game->getArrows()[1]->getBody();
    EXPECT_TRUE(rolling->IsBullet());
    stepFrames(1200);
    EXPECT_TRUE(game->getArrows()[0]->isSleeping());
    EXPECT_FALSE(rolling->IsAwake());
    EXPECT_FALSE(rolling->IsBullet());
    EXPECT_NEAR(rolling->GetPosition().y, groundTop + HvArrow::CANNON_BALL_VIEW_RADIUS / 30, 0.01f);
    EXPECT_FALSE(falling->IsEnabled());
    EXPECT_LT(falling->GetPosition().y, -HvArrow::OUT_OF_PLAY_DEPTH + 0.5f);
    EXPECT_TRUE(std::isfinite(game->getArrows()[1]->getView()->getPositionY()));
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
