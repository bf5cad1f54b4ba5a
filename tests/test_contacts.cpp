#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KrEventDispatcher.h"
#include "KrUnits.h"
#include "game/HvBodyOwner.h"
#include "game/HvContactListener.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/elements/HvArrow.h"
#include "game/elements/HvArrowPack.h"
#include "game/elements/HvAutoArrow.h"
#include "game/elements/HvHangedMan.h"
#include "support/GameTest.h"
#include "vrope/VRope.h"

namespace {

// A contact between two chosen fixtures, in the order Box2D would report them.
class FakeContact : public b2Contact {
public:
    // The base constructor takes a child index with each fixture; 0 is the one child of a circle
    // or polygon. The contact isn't linked into the world, so Box2D neither updates nor frees it,
    // and it can live on the stack.
    FakeContact(b2Fixture* a, b2Fixture* b) : b2Contact(a, 0, b, 0) {}
    ~FakeContact() override = default;
    // Pure virtual in b2Contact, so it needs a body. Nothing calls it here, since the world
    // doesn't know this contact.
    void Evaluate(b2Manifold*, const b2Transform&, const b2Transform&) override {}
};

// One log listens to all men of a level, so a count is the total over them and doesn't tell whose
// event it was.
struct EventLog : KrEventListerner {
    std::vector<std::string> names;
    void handleEvent(const std::string& name) override { names.push_back(name); }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& s : names) n += s == name;
        return n;
    }
};

// An ammo pack and an auto launcher far from everything else.
const char* const kTargets =
    "<level arrows='5' savedMenNeeded='1'><arrowPack x='0.3' y='0.9' amount='3'/>"
    "<autoArrow x='0.7' y='0.9' angle='-165'/></level>";

class ContactsScene : public GameTest {
protected:
    // Level indices start at 0. The local game hides the member of the same name, so the caller
    // has to store the result. The listeners are added after the first frame, so events fired
    // during that frame are not in the log.
    KrGame* start(int levelIndex, const char* extraLevel = nullptr) {
        startApp();
        KrGame* game = playLevel(levelIndex, extraLevel);
        stepFrames(1);
        for (HvHangedMan* man : game->getHangedMen()) {
            man->addListener(HvHangedMan::EVENT_SAVED, &events);
            man->addListener(HvHangedMan::EVENT_DIED, &events);
        }
        return game;
    }
    template <typename T>
    T* element(KrGame* game) {
        // The first match in the scene's order is returned, or null when there is none, which is
        // why the tests assert pack and launcher before use.
        for (HvGameElement* e : game->getElements())
            if (auto* t = dynamic_cast<T*>(e)) return t;
        return nullptr;
    }
    // Level 1's man with the pack and the launcher of kTargets, and a ball of our own
    // parked high above the level, where it touches nothing by itself.
    void startAmongTargets() {
        game = start(0, kTargets);
        man = game->getHangedMen().front();
        rope = man->getRopes().front();
        pack = element<HvArrowPack>(game);
        launcher = element<HvAutoArrow>(game);
        // Created directly in the world and not through the scene, so it costs the player no
        // arrow. Without gravity it stays at its place while frames are stepped.
        ball = HvArrow::create(game->getWorld(), b2Vec2(10, 60), 0);
        ball->getBody()->SetGravityScale(0);
    }

    void TearDown() override {
        ball.reset();  // while the scene that shows it still runs
        GameTest::TearDown();
    }

    EventLog events;
    // These pointers are borrowed from the scene and hold only while it runs. The ball alone
    // belongs to the fixture, which is why TearDown has to release it.
    KrGame* game = nullptr;
    HvHangedMan* man = nullptr;
    VRope* rope = nullptr;
    HvArrowPack* pack = nullptr;
    HvAutoArrow* launcher = nullptr;
    std::unique_ptr<HvArrow> ball;
};

// --- the contact table: which pair of categories does what, in either fixture order

enum class Kind { Projectile, RopeSensor, Man, Solid, AutoLauncher, AmmoPack };
// A case names one effect, and the expectations are computed from it, so a case also fails when an
// effect it doesn't name takes place.
enum class Effect { CutsRope, Sticks, Hurts, FiresLauncher, CollectsPack, Nothing };

struct ContactCase {
    const char* name;
    Kind a;
    Kind b;
    Effect effect;
};

// GoogleTest finds this by argument lookup and shows the case's name in messages instead of its
// raw bytes.
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class ContactRuleTest : public ContactsScene, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactRuleTest, EachPairOfCategoriesHasItsOneRule) {
    const ContactCase& c = GetParam();
    startAmongTargets();
    ASSERT_TRUE(pack && launcher);
    // The solid partner stands 30 units to the side of the ball, so the stepped frame produces no
    // real contact between them.
    b2Body* block = HvGameElement::makeBody(game->getWorld(), b2_staticBody, b2Vec2(-20, 60));
    HvGameElement::addSolidBox(block, b2Vec2(1, 1), 1.0f, 0.4f, 0.1f);

    // Looks the fixture up at the time of the call, which must be before the step: a cut empties
    // the sensor list, and at(2) would then throw. Man gives his last body part, so that the
    // second contact of the Hurts cases can use his first.
    auto fixtureOf = [&](Kind k) -> b2Fixture* {
        switch (k) {
            case Kind::Projectile: return ball->getBody()->GetFixtureList();
            case Kind::RopeSensor: return rope->getSensors().at(2)->GetFixtureList();
            case Kind::Man: return man->getParts().back().first->GetFixtureList();
            case Kind::Solid: return block->GetFixtureList();
            case Kind::AutoLauncher: return launcher->getBody()->GetFixtureList();
            case Kind::AmmoPack: return pack->getBody()->GetFixtureList();
        }
        return nullptr;
    };
    const float health = man->health();
    const int arrowsLeft = game->getArrowsLeftNum();
    const size_t elements = game->getElements().size();

    HvContactListener listener;
    FakeContact contact(fixtureOf(c.a), fixtureOf(c.b));
    // Called by hand and outside a world step, so just the contacts built here reach this
    // listener.
    listener.BeginContact(&contact);
    if (c.effect == Effect::Hurts) {
        // The same ball touching another part of him hurts no more.
        FakeContact again(fixtureOf(Kind::Projectile), man->getParts().front().first->GetFixtureList());
        listener.BeginContact(&again);
    }
    stepFrames(1);  // the frame loop carries out what the rules recorded

    // A cut shows in four places at once: the ball is marked as hit, it has crossed one rope, the
    // man's saved event fires once, and the rope has no sensors left.
    EXPECT_EQ(ball->getIsHit(), c.effect == Effect::CutsRope);
    EXPECT_EQ(ball->crossedRopeCount(), c.effect == Effect::CutsRope ? 1u : 0u);
    EXPECT_EQ(events.count(HvHangedMan::EVENT_SAVED), c.effect == Effect::CutsRope ? 1 : 0);
    EXPECT_EQ(rope->getSensors().empty(), c.effect == Effect::CutsRope);
    EXPECT_EQ(ball->isSleeping(), c.effect == Effect::Sticks);
    // Sticking cuts the ball's density to a tenth, from 16 to 1.6; in the other cases it keeps 16.
    EXPECT_FLOAT_EQ(ball->getBody()->GetFixtureList()->GetDensity(), c.effect == Effect::Sticks ? 1.6f : 16.0f);
    EXPECT_EQ(ball->alreadyHitHanged(), c.effect == Effect::Hurts);
    // The Hurts cases sent two contacts, yet the health may drop by one ARROW_DAMAGE.
    EXPECT_FLOAT_EQ(man->health(), c.effect == Effect::Hurts ? health - HvHangedMan::ARROW_DAMAGE : health);
    // The launcher's shot is the scene's own projectile; ours is not in its list.
    EXPECT_EQ(game->getArrows().size(), c.effect == Effect::FiresLauncher ? 1u : 0u);
    // The 3 is the amount of the pack in kTargets.
    EXPECT_EQ(game->getArrowsLeftNum(), arrowsLeft + (c.effect == Effect::CollectsPack ? 3 : 0));
    // A launcher that has fired and a pack that was collected both leave the scene's elements, so
    // the count drops by one.
    const bool removes = c.effect == Effect::FiresLauncher || c.effect == Effect::CollectsPack;
    EXPECT_EQ(game->getElements().size(), elements - (removes ? 1 : 0));
}

// Box2D doesn't promise which fixture comes first, so the pairs appear in both orders. The names
// become part of the test names and must be unique, with letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ContactRuleTest,
    ::testing::Values(ContactCase{"BallThenRope", Kind::Projectile, Kind::RopeSensor, Effect::CutsRope},
                      ContactCase{"RopeThenBall", Kind::RopeSensor, Kind::Projectile, Effect::CutsRope},
                      ContactCase{"BallThenBlock", Kind::Projectile, Kind::Solid, Effect::Sticks},
                      ContactCase{"BlockThenBall", Kind::Solid, Kind::Projectile, Effect::Sticks},
                      ContactCase{"BallThenMan", Kind::Projectile, Kind::Man, Effect::Hurts},
                      ContactCase{"ManThenBall", Kind::Man, Kind::Projectile, Effect::Hurts},
                      ContactCase{"BallThenLauncher", Kind::Projectile, Kind::AutoLauncher, Effect::FiresLauncher},
                      ContactCase{"LauncherThenBall", Kind::AutoLauncher, Kind::Projectile, Effect::FiresLauncher},
                      ContactCase{"BallThenPack", Kind::Projectile, Kind::AmmoPack, Effect::CollectsPack},
                      ContactCase{"PackThenBall", Kind::AmmoPack, Kind::Projectile, Effect::CollectsPack},
                      ContactCase{"ManOnBlock", Kind::Man, Kind::Solid, Effect::Nothing},
                      ContactCase{"BlockUnderMan", Kind::Solid, Kind::Man, Effect::Nothing}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

// --- bodies whose user data is not what their category promises

// A body of the given category whose user data is another kind's record (or none): the
// rules read the owner through its tag, so such a contact changes nothing and follows no
// pointer of the wrong type.
TEST_F(ContactsScene, ABodyNotOwnedAsItsCategorySaysTakesNoPart) {
    startAmongTargets();
    ASSERT_TRUE(pack && launcher);
    b2Body* manBody = man->getParts().back().first;
    b2Body* ropeSensor = rope->getSensors().at(2);

    // Makes a body that claims one category but carries the user data of another body, or 0 for no
    // owner at all. The record is borrowed and stays with its real owner. These bodies are all
    // static and share one spot, which is harmless because Box2D makes no contacts between static
    // bodies.
    auto impostor = [&](uint16_t category, b2Body* ownerOf) {
        b2Body* body = HvGameElement::makeBody(game->getWorld(), b2_staticBody, b2Vec2(-20, 60));
        b2CircleShape circle;
        circle.m_radius = 0.1f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.isSensor = true;
        fixture.filter = HvCollision::filter(category, 0);
        body->CreateFixture(&fixture);
        body->GetUserData().pointer = ownerOf ? ownerOf->GetUserData().pointer : 0;
        return body->GetFixtureList();
    };
    struct Case {
        const char* name;
        b2Fixture* a;
        b2Fixture* b;
    };
    // In each pair one fixture is genuine and the other an impostor, so a rule that went by the
    // category alone would act.
    const Case cases[] = {
        {"ownerless ball on a rope", impostor(HvCollision::PROJECTILE, nullptr), ropeSensor->GetFixtureList()},
        {"ball on a rope sensor owned by a man", ball->getBody()->GetFixtureList(),
         impostor(HvCollision::ROPE, manBody)},
        {"ball on a man owned by a rope", ball->getBody()->GetFixtureList(),
         impostor(HvCollision::HANGED_MAN, ropeSensor)},
        {"ball on a pack owned by the launcher", ball->getBody()->GetFixtureList(),
         impostor(HvCollision::AMMO_PACK, launcher->getBody())},
        {"ball on a launcher owned by the pack", impostor(HvCollision::AUTO_LAUNCHER, pack->getBody()),
         ball->getBody()->GetFixtureList()},
        {"man's body as a ball on a man", impostor(HvCollision::PROJECTILE, manBody), manBody->GetFixtureList()},
    };
    const float health = man->health();
    const int arrowsLeft = game->getArrowsLeftNum();
    const size_t elements = game->getElements().size();
    HvContactListener listener;
    // The six contacts go in before a single frame, and the checks below cover their sum. The
    // trace names a case just inside this loop; a failure further down doesn't say which contact
    // caused it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContact contact(c.a, c.b);
        listener.BeginContact(&contact);
    }
    stepFrames(1);

    EXPECT_FALSE(ball->getIsHit());
    EXPECT_EQ(ball->crossedRopeCount(), 0u);
    EXPECT_FALSE(ball->alreadyHitHanged());
    EXPECT_FALSE(rope->getSensors().empty());
    EXPECT_TRUE(man->isAlive());
    EXPECT_FLOAT_EQ(man->health(), health);
    EXPECT_TRUE(game->getArrows().empty());
    EXPECT_EQ(game->getArrowsLeftNum(), arrowsLeft);
    EXPECT_EQ(game->getElements().size(), elements);
    // The tag also answers a direct question.
    EXPECT_EQ(HvBodyOwner::of<HvHangedMan>(manBody), man);
    EXPECT_EQ(HvBodyOwner::of<VRope>(manBody), nullptr);
    EXPECT_EQ(HvBodyOwner::of<HvArrow>(ropeSensor), nullptr);
    EXPECT_EQ(HvBodyOwner::of<HvArrowPack>(launcher->getBody()), nullptr);
    EXPECT_EQ(HvBodyOwner::of<HvAutoArrow>(launcher->getBody()), launcher);
}

// --- the frame loop's rope cuts: sensors recorded during a step, handled after it

struct CutCase {
    const char* name;
    // (man, sensor) pairs in the order the step reported them
    std::vector<std::pair<int, int>> hits;
    // If set, the first man is killed before the hits are reported: his rope then loses its
    // sensors but isn't cut.
    bool firstManDeadBefore;
    // Counts ropes cut, not sensors hit: two sensors of one rope give one event and leave 2 - 1 =
    // 1 man to save, while the ropes of two men give two events and leave 0.
    int savedEvents;
    int savedLeft;  // of the two the level needs
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class RopeCutFrameTest : public ContactsScene, public ::testing::WithParamInterface<CutCase> {};

TEST_P(RopeCutFrameTest, CutsOncePerRopeAndTakesTheSensorsOfEveryHitRope) {
    const CutCase& c = GetParam();
    game = start(1);  // two men, both needed
    const KrPointerView<HvHangedMan> men = game->getHangedMen();
    ASSERT_EQ(men.size(), 2u);
    if (c.firstManDeadBefore) men[0]->onHit(2.0f);
    std::vector<VRope*> hitRopes;
    for (auto [man, sensor] : c.hits) {
        VRope* rope = men[man]->getRopes().front();
        // The call just records the sensor. The list is still whole on the next turn, so the same
        // sensor can be fetched and reported twice.
        game->cutTheRopeOnSensor(rope->getSensors().at(sensor));
        hitRopes.push_back(rope);
    }
    stepFrames(1);

    EXPECT_EQ(events.count(HvHangedMan::EVENT_SAVED), c.savedEvents);
    EXPECT_EQ(game->getSavedLeftNum(), c.savedLeft);
    // This holds for the dead man's rope too. The pointers were taken before the step and are
    // still used after it, so a cut must keep the rope object it started from.
    for (VRope* rope : hitRopes) {
        EXPECT_TRUE(rope->getSensors().empty());
        EXPECT_FALSE(rope->areSensorsActive());
    }
    for (int i = 0; i < 2; ++i) {
        // In DeadAndLivingManInOneStep both men are hit and the first is dead, so cut is false for
        // man 0, who keeps one rope, and true for man 1, who has two.
        const bool cut = !(i == 0 && c.firstManDeadBefore) &&
                         std::any_of(c.hits.begin(), c.hits.end(), [i](auto h) { return h.first == i; });
        // A cut man has the upper piece and the piece that falls with him.
        EXPECT_EQ(men[i]->getRopes().size(), cut ? 2u : 1u) << "man " << i;
        if (!cut && !(i == 0 && c.firstManDeadBefore)) {
            EXPECT_TRUE(men[i]->isAlive());
        }
    }
    // Later frames leave everything as it is: no sensor is left to report.
    stepFrames(2);
    EXPECT_EQ(events.count(HvHangedMan::EVENT_SAVED), c.savedEvents);
}

// A pair is the man's index and the sensor's index. The level must give the first man's rope at
// least four sensors and the second man's at least five, or at() throws.
INSTANTIATE_TEST_SUITE_P(Cuts, RopeCutFrameTest,
                         ::testing::Values(CutCase{"OneSensor", {{0, 2}}, false, 1, 1},
                                           CutCase{"TwoSensorsOfOneRope", {{0, 1}, {0, 2}}, false, 1, 1},
                                           CutCase{"SameSensorTwice", {{0, 3}, {0, 3}}, false, 1, 1},
                                           CutCase{"RopesOfTwoMen", {{0, 0}, {1, 4}}, false, 2, 0},
                                           CutCase{"DeadMansRopeIsNotCut", {{0, 2}}, true, 0, 2},
                                           CutCase{"DeadAndLivingManInOneStep", {{0, 2}, {1, 2}}, true, 1, 1}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// A ball that touches two men's ropes in one step cuts both: the step queues every sensor it
// met, not only the first. The ball is put down (all but at rest) between two ropes, close
// enough to both that it overlaps a sensor of each in its first step; the men hang at
// different heights, so that their bodies stay clear of each other and of the ball.
TEST_F(ContactsScene, ABallOnTwoRopesInOneStepCutsBoth) {
    const float ballRadius = ptm(HvArrow::CANNON_BALL_VIEW_RADIUS);
    // Measured from a rope of the same length: every man's sensors are alike.
    KrGame* game = start(0);
    const b2Shape* sensor =
        game->getHangedMen().front()->getRopes().front()->getSensors().front()->GetFixtureList()->GetShape();
    const float reach = ballRadius + sensor->m_radius;  // centre to rope at which they touch
    const float gap = 1.6f * reach;                     // the ropes' distance: 0.8 of a reach from the ball each
    // Man A's rope hangs from (10.67 m, 12.8 m), man B's from gap further right and 0.5 m lower.
    const float ax = 0.5f, ay = 0.8f;
    const float bx = ax + mtp(gap) / 640.0f, by = ay - mtp(0.5f) / 480.0f;  // shares of the 640 x 480 field
    char level[200];
    std::snprintf(
        level, sizeof level,
        "<level arrows='5' savedMenNeeded='1'><hangman x='%.6f' y='%.6f'/><hangman x='%.6f' y='%.6f'/></level>", ax, ay,
        bx, by);
    srand48(3);
    game = start(0, level);
    auto men = game->getHangedMen();
    ASSERT_EQ(men.size(), 3u);
    HvHangedMan* a = men[1];
    HvHangedMan* b = men[2];
    const b2Vec2 hangA = a->getRopes().front()->getRopeJoint()->GetBodyA()->GetPosition();
    // Between the ropes, 0.1 m under B's hanging point (0.6 m under A's).
    game->launchArrow(0, b2Vec2(0, 0), b2Vec2(hangA.x + 0.5f * gap, hangA.y - 0.6f), false);
    // The ball joins the world after a step and meets the ropes in the next: both in that one.
    int cutA = -1, cutB = -1;
    for (int frame = 0; frame < 4; ++frame) {
        stepFrames(1);
        if (cutA < 0 && !a->isAlive()) cutA = frame;
        if (cutB < 0 && !b->isAlive()) cutB = frame;
    }
    EXPECT_GE(cutA, 0);
    EXPECT_EQ(cutB, cutA);
    EXPECT_EQ(events.count(HvHangedMan::EVENT_SAVED), 2);
    EXPECT_EQ(events.count(HvHangedMan::EVENT_DIED), 0);
}

}  // namespace
