/*
 * Runs the game scene frame by frame on built-in or hand-written levels and checks what its
 * physics, element list and drawing layers then hold. A test starts a level through the fixture,
 * steps frames, and reads bodies and sprites back from the scene, converting between metres,
 * design pixels (640 by 480) and fractions of that frame. Removal is tested with an element that
 * counts its own deletion: it goes into the scene's private list, is queued, and should be gone
 * after the next frame that runs. Two tests build elements directly in their own Box2D world
 * instead.
 */
#include <cmath>

#include "KrUnits.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBrickWall.h"
#include "game/elements/HvGameElement.h"
#include "game/elements/HvGroundRect.h"
#include "game/elements/HvWoodenCrate.h"
#include "render/Texture2D.h"
#include "scene/Sprite.h"
#include "support/GameTest.h"

// Reaches the scene's private lists the way the contact rules do.
class KrGameTestAccess {
public:
    static std::vector<std::unique_ptr<HvGameElement>>& elements(KrGame* g) { return g->elements; }
    // These are plain pointers to elements that the other list owns, so an entry here does not
    // keep its element alive.
    static std::vector<HvGameElement*>& toRemove(KrGame* g) { return g->elementsToRemove; }
};

namespace {

// An element with a body and a picture that counts its own deletion.
class CountedElement : public HvGameElement {
public:
    // The body is static, so gravity cannot move it while a test waits. The counter is kept by
    // reference and must outlive the element, because the destructor writes to it.
    CountedElement(b2World* world, eng::Node* parent, int& deaths) : _deaths(deaths) {
        body = makeBody(world, b2_staticBody, b2Vec2(3, 3));
        auto* sprite = eng::Sprite::create("pixel.png");
        parent->addChild(sprite);
        view = sprite;
    }
    ~CountedElement() override { ++_deaths; }

private:
    int& _deaths;
};

// Ground, a wall in the middle and three crates dropped onto it from different heights.
const char* const kCrateYard =
    "<level arrows='1' savedMenNeeded='1'><ground x='0.5' y='0.035' w='2.0' h='0.07'/>"
    "<wall x='0.5' y='0.25' w='0.075' h='0.36'/>"
    "<crate x='0.5' y='0.6' w='0.053' h='0.054'/><crate x='0.505' y='0.75' w='0.053' h='0.054'/>"
    "<crate x='0.2' y='0.5' w='0.053' h='0.054'/><bow x='0.1' y='0.2'/></level>";

class GameSceneTest : public GameTest {
protected:
    // The size is a parameter so that a derived fixture can run the same helpers on another
    // screen; the scale and shift of the layers depend on it.
    explicit GameSceneTest(eng::Size screen = eng::Size(1280, 720)) : GameTest(screen) {}

    KrGame* startLevel(int index) {
        startApp();
        return playLevel(index);
    }
    // Plays the yard's text as level 0. Tests that index crates() rely on the order of the crates
    // in that text.
    KrGame* startYard() {
        startApp();
        return playLevel(0, kCrateYard);
    }
    // A counted element with a body and a picture, owned by the scene's element list.
    CountedElement* addCounted(KrGame* game, int& deaths) {
        // The scene's list takes ownership on the next line. The returned pointer is for queueing
        // and inspection only and dangles once the scene has removed the element.
        auto* element = new CountedElement(game->getWorld(), game->getGameLayer(), deaths);
        KrGameTestAccess::elements(game).emplace_back(element);
        return element;
    }
    std::vector<HvWoodenCrate*> crates(KrGame* game) {
        std::vector<HvWoodenCrate*> out;
        // The cast is unchecked, so this holds only for a level whose updated elements are all
        // crates, as in the yard.
        for (HvGameElement* e : game->getUpdatedElements()) out.push_back(static_cast<HvWoodenCrate*>(e));
        return out;
    }
    // Sprites of the game layer showing the given picture.
    std::vector<eng::Sprite*> spritesOf(KrGame* game, const std::string& picture) {
        std::vector<eng::Sprite*> out;
        for (eng::Node* n : game->getGameLayer()->getChildren()) {
            auto* s = dynamic_cast<eng::Sprite*>(n);
            // Children that are not sprites, or have no texture, are passed over before the
            // picture name is compared.
            if (s && s->getTexture() && s->pictureName() == picture) out.push_back(s);
        }
        return out;
    }
};

TEST_F(GameSceneTest, EachSixtiethOfASecondAdvancesThePhysicsByOneHundredTwentieth) {
    KrGame* game = startYard();
    b2Body* crate = crates(game)[0]->getCrateBody();
    stepFrames(1);
    // Gravity is 10 m/s² and one step lasts 1/120 s, so the crate gains 10/120, about 0.083 m/s,
    // per frame. A full 1/60 s step would give twice that.
    EXPECT_NEAR(crate->GetLinearVelocity().y, -10.0f / 120.0f, 1e-5f);
    stepFrames(1);
    EXPECT_NEAR(crate->GetLinearVelocity().y, -20.0f / 120.0f, 1e-5f);
}

TEST_F(GameSceneTest, AFrameLongerThanAFifthOfASecondAdvancesNothing) {
    KrGame* game = startYard();
    b2Body* crate = crates(game)[0]->getCrateBody();
    int deaths = 0;
    CountedElement* doomed = addCounted(game, deaths);
    game->removeElementLater(doomed);
    const b2Vec2 before = crate->GetPosition();

    // At half speed 0.25 s would be 0.125 s of physics, over the 0.1 s that still runs. The whole
    // frame is skipped, not shortened, so the crate keeps zero velocity and the removal queue
    // stays as it was.
    stepFrames(1, 0.25f);
    EXPECT_EQ(crate->GetPosition(), before);
    EXPECT_EQ(crate->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(deaths, 0);  // queued work waits for the next frame that runs
    EXPECT_EQ(KrGameTestAccess::toRemove(game).size(), 1u);

    stepFrames(1, 0.2f);  // exactly 0.1 s of physics still runs
    EXPECT_LT(crate->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(deaths, 1);
}

// Removal deletes the element whatever became of its picture: one already off the stage
// leaves nothing to take down, and the element still goes.
TEST_F(GameSceneTest, AnElementWhosePictureLeftTheStageIsStillDeleted) {
    KrGame* game = startLevel(0);
    int deaths = 0;
    CountedElement* doomed = addCounted(game, deaths);
    eng::Node* picture = doomed->getView();
    // The parent's reference goes with removeFromParent(), so the test holds its own to be able to
    // look at the picture after the element is deleted. The release at the end balances it.
    picture->retain();
    picture->removeFromParent();
    const size_t elements = game->getElements().size();
    game->removeElementLater(doomed);
    stepFrames(1);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(game->getElements().size(), elements - 1);
    EXPECT_EQ(picture->getParent(), nullptr);
    picture->release();
}

TEST_F(GameSceneTest, AnElementQueuedTwiceIsDestroyedOnce) {
    KrGame* game = startLevel(0);
    int deaths = 0;
    CountedElement* doomed = addCounted(game, deaths);
    eng::Node* picture = doomed->getView();
    // Counted after the element is added, so its own body is included and exactly one fewer must
    // remain, even though it is queued twice.
    const int bodies = game->getWorld()->GetBodyCount();
    game->removeElementLater(doomed);
    game->removeElementLater(doomed);
    stepFrames(1);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(game->getWorld()->GetBodyCount(), bodies - 1);
    EXPECT_TRUE(KrGameTestAccess::toRemove(game).empty());
    EXPECT_EQ(std::count(game->getElements().begin(), game->getElements().end(), doomed), 0);
    (void)picture;  // released with the node tree; ASan checks nothing touches it
}

TEST_F(GameSceneTest, NothingMovesWhileAWindowPausesTheScene) {
    KrGame* game = startYard();
    b2Body* crate = crates(game)[0]->getCrateBody();
    game->pauseByWindow();
    EXPECT_TRUE(game->isPausedByWindow());
    const b2Vec2 before = crate->GetPosition();
    stepFrames(30);
    EXPECT_EQ(crate->GetPosition(), before);
    game->resumeByWindow();
    stepFrames(5);
    EXPECT_LT(crate->GetPosition().y, before.y);
}

TEST_F(GameSceneTest, CratesFallAndComeToRestOnWhatIsBelowThem) {
    KrGame* game = startYard();
    // 720 frames of 1/120 s give six seconds of physics for the crates to fall and settle.
    stepFrames(60 * 12);
    // The wall's y is its centre, so half its height of 0.36 is added: 480 * 0.43 = 206.4 pixels,
    // converted to metres. The ground's centre is 0.035 and its half height also 0.035, which puts
    // its top at 0.07, or 33.6 pixels.
    const float wallTop = 480.0f * (0.25f + 0.18f) / kPixelsPerMetre;
    const float groundTop = 480.0f * 0.07f / kPixelsPerMetre;
    const float halfHeight = 480.0f * 0.054f / kPixelsPerMetre * 0.5f;
    const auto all = crates(game);
    for (HvWoodenCrate* crate : all) {
        b2Body* body = crate->getCrateBody();
        EXPECT_LT(body->GetLinearVelocity().Length(), 0.05f);
        // The sprite follows the body, rotation with the opposite sign, in degrees.
        const eng::Sprite* sprite = crate->getCrateSprite();
        EXPECT_NEAR(sprite->getPositionX(), body->GetPosition().x * kPixelsPerMetre, 1e-3f);
        EXPECT_NEAR(sprite->getRotation(), -body->GetAngle() * 180.0f / static_cast<float>(kPi), 1e-3f);
    }
    // The first crate lands on the wall, the second on the first, the third on the ground.
    EXPECT_NEAR(all[0]->getCrateBody()->GetPosition().y, wallTop + halfHeight, 0.05f);
    // The second crate's centre is one whole crate plus half a crate above the wall, hence three
    // half heights.
    EXPECT_NEAR(all[1]->getCrateBody()->GetPosition().y, wallTop + 3 * halfHeight, 0.08f);
    EXPECT_NEAR(all[2]->getCrateBody()->GetPosition().y, groundTop + halfHeight, 0.05f);
}

TEST_F(GameSceneTest, GroundSpansTwiceTheWindowWithItsPictureRepeated29Times) {
    KrGame* game = startLevel(0);
    const auto grounds = spritesOf(game, "elements/ground.png");
    ASSERT_EQ(grounds.size(), 1u);
    eng::Sprite* ground = grounds[0];
    const eng::Size tex = ground->getTexture()->getContentSize();
    // The texture rectangle is wider than the texture itself. It shows 29 copies only because the
    // wrap mode, checked below, is repeat; the sprite's scale then fits them to the wanted width.
    EXPECT_EQ(ground->getTextureRect().size.width, std::floor(tex.width * 29));
    EXPECT_EQ(ground->getTextureRect().size.height, tex.height);
    EXPECT_NEAR(ground->getContentSize().width * ground->getScaleX(), 2 * 1280.0f, 1e-2f);
    EXPECT_NEAR(ground->getContentSize().height * ground->getScaleY(), 33.6f, 1e-3f);
    EXPECT_EQ(ground->getPosition(), eng::Vec2(320, 480 * 0.035f));
    EXPECT_EQ(ground->getTexture()->getTexParameters().wrapS, eng::kGlRepeat);
    // Its body is as wide too.
    bool found = false;
    for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        b2Shape* shape = b->GetFixtureList()->GetShape();
        // Other shapes must be skipped before the cast to a polygon.
        if (shape->GetType() != b2Shape::e_polygon) continue;
        auto* box = static_cast<b2PolygonShape*>(shape);
        // In the corner order of a Box2D box, vertices 0 and 1 are the ends of the bottom edge, so
        // their difference in x is the full width.
        if (std::fabs(box->m_vertices[1].x - box->m_vertices[0].x - ptm(2 * 1280.0f)) < 1e-3f) found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(GameSceneTest, WallsRepeatBricksUpwardAndSitWhereTheirBodiesAre) {
    startApp();
    // A bare scene stands in for the game here, so the walls below are the only elements and live
    // in the test's own world.
    eng::Director::instance().runWithScene(eng::Scene::create());
    stepFrames(1);
    b2World world(b2Vec2(0, -10));
    eng::Node* layer = eng::Node::create();
    eng::Director::instance().getRunningScene()->addChild(layer);

    struct Case {
        float w, h;
        float repeats;
    };
    // In pixels the walls are 48 by 248.16, 115.2 by 57.6 and 48 by 28.8. The tall one needs seven
    // pictures, while the two low ones still get one whole picture, not a fraction or none.
    for (const Case c : {Case{0.075f, 0.517f, 7}, Case{0.18f, 0.12f, 1}, Case{0.075f, 0.06f, 1}}) {
        HvLevelDefinition::HvLevelElement record(HvLevelDefinition::TYPE_WALL, 0.5f, 0.5f, c.w, c.h, 1, 1, 0, 0);
        std::unique_ptr<HvBrickWall> wall(HvGameElement::make<HvBrickWall>(&world, layer, record));
        // The wall exposes no view, so its sprite is found as the layer's newest child. Sprites of
        // earlier cases stay in the layer, which is why the last one is taken.
        auto* sprite = static_cast<eng::Sprite*>(layer->getChildren().back());
        const eng::Size tex = sprite->getTexture()->getContentSize();
        EXPECT_EQ(sprite->getTextureRect().size.height, std::floor(tex.height * c.repeats)) << c.h;
        EXPECT_NEAR(sprite->getContentSize().width * sprite->getScaleX(), 640 * c.w, 1e-3f);
        EXPECT_NEAR(sprite->getContentSize().height * sprite->getScaleY(), 480 * c.h, 1e-3f);
        // The body position converted back: not exactly 320.
        EXPECT_FLOAT_EQ(sprite->getPositionX(), ptm(320.0f) * kPixelsPerMetre);
        EXPECT_NE(sprite->getPositionX(), 320.0f);
        EXPECT_NEAR(sprite->getPositionX(), 319.9997f, 1e-4f);
        EXPECT_EQ(wall->getView(), nullptr);
        EXPECT_EQ(wall->getBody(), nullptr);
        wall->leaveStage();  // nothing on stage: nothing to take off
    }
}

TEST_F(GameSceneTest, IslandsAreBuiltAsBrickWallsAndBlocksKeepNoView) {
    KrGame* game = startLevel(1);
    EXPECT_EQ(spritesOf(game, "elements/brick_wall.png").size(), 2u);
    for (HvGameElement* e : game->getElements()) {
        EXPECT_EQ(e->getView(), nullptr);
        EXPECT_EQ(e->getBody(), nullptr);
    }
    EXPECT_EQ(game->getSavedLeftNum(), 2);
    EXPECT_EQ(game->getArrowsLeftNum(), 5);
    EXPECT_EQ(audio().countOf("playMusic", "sounds/level.mp3"), 1);
}

TEST_F(GameSceneTest, LayersShowTheDesignFrameAtTheSceneScale) {
    KrGame* game = startLevel(0);
    // The scale is the screen height over the design height, 720 / 480 = 1.5. The design frame is
    // then 960 wide, and the remaining 320 pixels are split evenly, shifting the layer by 160.
    EXPECT_FLOAT_EQ(game->getSceneScale(), 1.5f);
    EXPECT_FLOAT_EQ(game->getGameLayer()->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(game->getGameLayer()->getPositionX(), (1280 - 640 * 1.5f) * 0.5f);
    // Top centre of the design frame: 160 + 320 * 1.5 = 640 and 480 * 1.5 = 720, the top centre of
    // the screen.
    EXPECT_EQ(game->getGameLayer()->convertToWorldSpace(eng::Vec2(320, 480)), eng::Vec2(640, 720));
    EXPECT_FLOAT_EQ(game->getGuiLayer()->getScale(), 1.0f);
}

TEST_F(GameSceneTest, ReplacingTheSceneDestroysTheLevel) {
    startLevel(0);
    stepFrames(3);
    // The old scene's pointer is not kept, since it is gone after the swap; the check below asks
    // for the current instance instead.
    eng::Director::instance().replaceScene(KrGame::scene(1));
    stepFrames(3);  // ASan checks that the old world and elements go cleanly
    EXPECT_EQ(KrGame::instance()->getLevelIndex(), 1);
}

class WideGameSceneTest : public GameSceneTest {
protected:
    WideGameSceneTest() : GameSceneTest(eng::Size(1920, 1080)) {}
};

TEST_F(WideGameSceneTest, SceneScaleAndShiftOnAWideScreen) {
    KrGame* game = startLevel(0);
    // 1080 / 480 = 2.25 makes the frame 1440 wide, leaving 480 pixels, so both layers shift by
    // 240.
    EXPECT_FLOAT_EQ(game->getSceneScale(), 2.25f);
    EXPECT_FLOAT_EQ(game->getGameLayer()->getPositionX(), 240.0f);
    EXPECT_FLOAT_EQ(game->getBowLayer()->getPositionX(), 240.0f);
}

// An element whose init() fails is not made at all, as a create() that fails returns null.
struct ElementThatCannotBeBuilt : HvGameElement {
    bool init(b2World*, eng::Node*, const Record&) { return false; }
};
struct ElementThatCanBeBuilt : HvGameElement {
    bool init(b2World*, eng::Node*, const Record&) { return true; }
};

TEST(GameElements, MakeGivesNullWhenInitFails) {
    b2World world(b2Vec2(0, -10));
    const HvGameElement::Record record(HvLevelDefinition::TYPE_CRATE, 0.5f, 0.5f, 0.1f, 0.1f, 1, 1, 0, 0);
    // A null parent is fine because neither init() touches its arguments. The second type differs
    // only in returning true, so the null here comes from the failed init() and not from the
    // record or the parent.
    EXPECT_EQ(HvGameElement::make<ElementThatCannotBeBuilt>(&world, nullptr, record), nullptr);
    EXPECT_NE(HvGameElement::make<ElementThatCanBeBuilt>(&world, nullptr, record), nullptr);
}

}  // namespace
