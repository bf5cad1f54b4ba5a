// The level editor's side of the game: a level shown standing still, and a try of it whose
// every way out leads back to that view.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KrTexts.h"
#include "game/HvLevelHelper.h"
#include "game/HvLevelPlan.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/elements/HvHangedMan.h"
#include "game/elements/HvWoodenCrate.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "scene/Sprite.h"
#include "support/UiTest.h"
#include "vrope/VRope.h"

namespace {

// Two men on short gallows; one must be saved.
const char* const kTwoMen =
    "<level arrows=\"5\" savedMenNeeded=\"1\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><hangman x=\"0.3\" y=\"0.6\" /><hangman x=\"0.7\" y=\"0.6\" />"
    "<crate x=\"0.5\" y=\"0.5\" w=\"0.06\" h=\"0.06\" /></level>";

std::shared_ptr<const HvLevelDefinition> levelOf(const std::string& text) {
    auto level = std::make_shared<HvLevelDefinition>();
    std::string error;
    EXPECT_TRUE(HvLevelHelper::parseLevel(text, *level, &error)) << error;
    return level;
}

class EditorViewTest : public UiTest {
protected:
    void TearDown() override {
        KrGame::setBackToEditorHook(nullptr);
        UiTest::TearDown();
    }
    KrGame* run(eng::Scene* scene) {
        showScene(scene, 1);
        return static_cast<KrGame*>(scene->getChildren().front());
    }
    KrGame* show(std::shared_ptr<const HvLevelDefinition> level) { return run(KrGame::editScene(std::move(level))); }
    KrGame* tryIt(std::shared_ptr<const HvLevelDefinition> level) {
        return run(KrGame::editorTryScene(std::move(level)));
    }
    template <typename W>
    W* topWindow() {
        const auto& windows = HvWindowManager::instance()->windows();
        return windows.empty() ? nullptr : dynamic_cast<W*>(windows.back());
    }
    // The running scene is the edit view of `level`, the very definition the try played.
    void expectEditViewOf(const std::shared_ptr<const HvLevelDefinition>& level, const char* way) {
        KrGame* game = KrGame::instance();
        ASSERT_NE(game, nullptr) << way;
        EXPECT_TRUE(game->isEditView()) << way;
        EXPECT_EQ(game->getCustomLevel(), level) << way;
        EXPECT_TRUE(HvWindowManager::instance()->windows().empty()) << way;
    }
};

TEST_F(EditorViewTest, TheViewStandsStillAndTakesNoInput) {
    KrGame* game = show(levelOf(kTwoMen));
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getHangedMen().size(), 2u);
    ASSERT_EQ(game->getUpdatedElements().size(), 1u);
    EXPECT_EQ(game->getGui(), nullptr);  // no heads-up display over the level
    const eng::Vec2 head = game->getHangedMen().front()->getParts().front().second->getPosition();
    const b2Vec2 crate = static_cast<HvWoodenCrate*>(game->getUpdatedElements().front())->getCrateBody()->GetPosition();
    // A drag that would fire in a play, then long enough for a man to die and the crate to fall.
    const eng::Vec2 launcher = game->getBow()->getParent()->convertToWorldSpace(game->getBow()->getPosition());
    touch(eng::PlatformEvent::Type::TouchBegan, launcher + eng::Vec2(150, 100));
    touch(eng::PlatformEvent::Type::TouchEnded, launcher + eng::Vec2(150, 100));
    key(eng::KeyCode::Space, true);
    key(eng::KeyCode::Space, false);
    game->onFocusLost();
    stepFrames(60 * 40);
    EXPECT_EQ(game->getStepsTaken(), 0);
    EXPECT_EQ(game->getShotsFired(), 0);
    EXPECT_EQ(game->getArrows().size(), 0u);
    EXPECT_TRUE(HvWindowManager::instance()->windows().empty());
    for (const HvHangedMan* man : game->getHangedMen()) {
        EXPECT_TRUE(man->isAlive());
        EXPECT_FLOAT_EQ(man->health(), 1.0f);
    }
    EXPECT_EQ(game->getHangedMen().front()->getParts().front().second->getPosition(), head);
    EXPECT_EQ(static_cast<HvWoodenCrate*>(game->getUpdatedElements().front())->getCrateBody()->GetPosition(), crate);
    // The man is drawn where he hangs, not at the frame's corner before his first update.
    EXPECT_GT(head.y, 100.0f);
}

// The view is built anew at every edit: its men look the same each time, and the game's random
// numbers (a try's swings) run on as if no view had been built.
TEST_F(EditorViewTest, BuildingTheViewDrawsTheSameMenAndLeavesTheRandomNumbersAlone) {
    srand48(42);
    const long expected = lrand48();
    srand48(42);
    const auto level = levelOf(kTwoMen);
    auto skins = [](KrGame* game) {
        std::vector<float> out;  // where each man's head picture lies in its atlas
        for (const HvHangedMan* man : game->getHangedMen()) {
            const eng::Rect r = man->getParts().front().second->getTextureRect();
            out.insert(out.end(), {r.origin.x, r.origin.y});
        }
        return out;
    };
    const std::vector<float> first = skins(show(level));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(skins(show(level)), first) << "build " << i + 2;
    EXPECT_EQ(lrand48(), expected);
}

TEST_F(EditorViewTest, LevelsThatCannotBePlayedStillShow) {
    struct Case {
        const char* what;
        const char* text;
        size_t men;
    };
    const Case cases[] = {
        {"an empty frame", "<level/>", 0},
        {"no cannon", "<level arrows='1' savedMenNeeded='1'><hangman x='0.5' y='0.6'/></level>", 1},
        {"a man outside the frame", "<level><bow x='0.5' y='0.2'/><hangman x='1.3' y='0.6'/></level>", 1},
    };
    for (const Case& c : cases) {
        KrGame* game = show(levelOf(c.text));
        ASSERT_NE(game, nullptr) << c.what;
        EXPECT_TRUE(game->isEditView()) << c.what;
        EXPECT_EQ(game->getHangedMen().size(), c.men) << c.what;
        stepFrames(10);
        EXPECT_TRUE(HvWindowManager::instance()->windows().empty()) << c.what;
    }
}

// A won try offers another try and the way back side by side; a lost one, and the pause
// window's quit, lead back too. Each way hands back the same definition and tells the page.
TEST_F(EditorViewTest, EveryWayOutOfATryLeadsBackToTheEditView) {
    int told = 0;
    KrGame::setBackToEditorHook([&told] { ++told; });
    const auto level = levelOf(kTwoMen);
    struct Way {
        const char* what;
        std::function<eng::MenuItem*(KrGame*)> reach;  // the button that leads back
    };
    const Way ways[] = {
        {"won",
         [this](KrGame* game) -> eng::MenuItem* {
             HvHangedMan* man = game->getHangedMen().front();
             game->cutTheRopeOnSensor(man->getRopes().front()->getSensors().front());
             stepFrames(95);
             auto* window = topWindow<HvLevelCompleteWindow>();
             if (!window) return nullptr;
             eng::MenuItem* again = itemWithTag(window, HvLevelCompleteWindow::BTN_PLAY_AGAIN);
             eng::MenuItem* back = itemWithTag(window, HvLevelCompleteWindow::BTN_BACK_TO_EDITOR);
             EXPECT_NE(again, nullptr);
             if (!again || !back) return back;
             EXPECT_EQ(buttonText(again), hangets::texts::current().playAgain);
             // Neither's box on the other's.
             const eng::Rect a = screenBox(again), b = screenBox(back);
             EXPECT_TRUE(a.maxX() <= b.minX() || b.maxX() <= a.minX() || a.maxY() <= b.minY() || b.maxY() <= a.minY());
             return back;
         }},
        {"lost",
         [this](KrGame* game) -> eng::MenuItem* {
             for (HvHangedMan* man : game->getHangedMen()) man->onHit(2.0f);
             stepFrames(185);
             auto* window = topWindow<HvGameOverWindow>();
             return window ? itemWithTag(window, HvGameOverWindow::BTN_BACK) : nullptr;
         }},
        {"quit from the pause window",
         [this](KrGame* game) -> eng::MenuItem* {
             game->onFocusLost();
             stepFrames(2);
             auto* window = topWindow<HvGamePauseWindow>();
             return window ? itemWithTag(window, HvGamePauseWindow::BTN_QUIT) : nullptr;
         }},
    };
    for (const Way& way : ways) {
        told = 0;
        KrGame* game = tryIt(level);
        ASSERT_NE(game, nullptr) << way.what;
        EXPECT_TRUE(game->isFromEditor()) << way.what;
        EXPECT_FALSE(game->isEditView()) << way.what;
        eng::MenuItem* back = way.reach(game);
        ASSERT_NE(back, nullptr) << way.what;
        if (std::string(way.what) != "quit from the pause window") {
            EXPECT_EQ(buttonText(back), hangets::texts::current().backToEditor) << way.what;
        }
        tapNode(back);
        stepFrames(2);
        expectEditViewOf(level, way.what);
        EXPECT_EQ(told, 1) << way.what;
    }
}

// "回放" on a won try replays it as a try from the editor: its window leads back there too.
TEST_F(EditorViewTest, TheReplayOfAWonTryLeadsBackToTheEditView) {
    // Level 1 as the editor would hand it over, won by its stored shot fired by a finger.
    const auto level = levelOf(HvLevelHelper::getLevelString(0));
    srand48(1);
    KrGame* game = tryIt(level);
    ASSERT_NE(game, nullptr);
    const HvPlanShot shot{30, 8.13f, 224.0f};
    while (game->getStepsTaken() < shot.frame) stepFrames(1);
    const eng::Vec2 launcher = game->getBow()->getParent()->convertToWorldSpace(game->getBow()->getPosition());
    const double radians = shot.angle * 3.141592653589793 / 180.0;
    const float reach = HvLevelPlan::fingerDistance(shot.drag);
    const eng::Vec2 at(launcher.x + reach * static_cast<float>(std::cos(radians)),
                       launcher.y + reach * static_cast<float>(std::sin(radians)));
    touch(eng::PlatformEvent::Type::TouchBegan, at + eng::Vec2(30, -20));
    stepFrames(1);
    touch(eng::PlatformEvent::Type::TouchMoved, at);
    touch(eng::PlatformEvent::Type::TouchEnded, at);
    stepFrames(400);
    auto* window = topWindow<HvLevelCompleteWindow>();
    ASSERT_NE(window, nullptr) << "the stored shot did not win the try";
    eng::MenuItem* replay = itemWithTag(window, HvLevelCompleteWindow::BTN_REPLAY);
    ASSERT_NE(replay, nullptr);
    tapNode(replay);
    stepFrames(2);
    KrGame* replaying = KrGame::instance();
    ASSERT_NE(replaying, nullptr);
    EXPECT_TRUE(replaying->isReplaying());
    EXPECT_TRUE(replaying->isFromEditor());
    replaying->skipReplay();
    stepFrames(10);
    window = topWindow<HvLevelCompleteWindow>();
    ASSERT_NE(window, nullptr) << "the replay did not end won";
    eng::MenuItem* back = itemWithTag(window, HvLevelCompleteWindow::BTN_BACK_TO_EDITOR);
    ASSERT_NE(back, nullptr);
    tapNode(back);
    stepFrames(2);
    expectEditViewOf(level, "after the replay");
}

TEST_F(EditorViewTest, AnotherTryIsStillATryFromTheEditor) {
    const auto level = levelOf(kTwoMen);
    KrGame* first = tryIt(level);
    ASSERT_NE(first, nullptr);
    for (HvHangedMan* man : first->getHangedMen()) man->onHit(2.0f);
    stepFrames(185);
    auto* window = topWindow<HvGameOverWindow>();
    ASSERT_NE(window, nullptr);
    eng::MenuItem* again = itemWithTag(window, HvGameOverWindow::BTN_RESTART);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(buttonText(again), hangets::texts::current().playAgain);
    tapNode(again);
    stepFrames(2);
    KrGame* second = KrGame::instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isFromEditor());
    EXPECT_EQ(second->getCustomLevel(), level);
    EXPECT_GT(second->getStepsTaken(), 0);
}

}  // namespace
