// The windows over a level without touching: the arrows move the focus ring over their
// controls, Enter and Space press, the back and menu keys open and shut them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KrAppSettings.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/gui/HvFocusRing.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLanguageButton.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMusicButton.h"
#include "game/gui/HvSoundButton.h"
#include "game/gui/HvWindowManager.h"
#include "platform/FileUtils.h"
#include "scene/Sprite.h"
#include "support/UiTest.h"

namespace {

using K = eng::KeyCode;

// The layer of the running scene as T, or null.
template <typename T>
T* running() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    // The emptiness check comes first because front() on an empty list is undefined. Only the
    // first child is looked at, and the cast gives null for a layer of another type, so a test can
    // ask which screen is up by comparing with null.
    return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren().front()) : nullptr;
}

// Drives the windows with key events instead of touches. startLevel puts a running level
// underneath, press sends the keys, and focusName turns the node under the window's ring into a
// word the cases can compare.
class WindowFocusTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Windows left by an earlier test could otherwise still be on top and take the keys;
        // TearDown releases the manager again before the base is torn down.
        HvWindowManager::releaseInstance();
        eng::FileUtils::instance().addSearchPath("tests/data/plans");  // level 1's hint
        startApp();
    }
    void TearDown() override {
        HvWindowManager::releaseInstance();
        UiTest::TearDown();
    }
    // Runs the level for one frame before a test opens a window over it, then clears the recorded
    // audio so that sounds from the start are not counted. The pointer stands for that one scene:
    // a restart puts another game in its place.
    KrGame* startLevel(int index) {
        eng::Director::instance().runWithScene(KrGame::scene(index));
        stepFrames(1);
        audio().clear();
        return KrGame::instance();
    }
    void press(K code, int times = 1) {
        for (int i = 0; i < times; ++i) {
            key(code, true);
            key(code, false);
        }
    }
    static HvWindow* top() { return HvWindowManager::instance()->currentWindow(); }

    // What the ring rests on, named as the player sees it: the button's tag, or the toggle.
    static std::string focusName(HvWindow* window) {
        HvFocusRing* ring = window->focusRing();
        if (!ring || !ring->focused()) return "none";
        eng::Node* focused = ring->focused();
        // On a toggle the ring rests on its touch area, so the toggles are matched by node before
        // any tag is read.
        for (auto* toggle : nodesUnder<HvMusicButton>(window))
            if (toggle->touchArea() == focused) return "music";
        for (auto* toggle : nodesUnder<HvSoundButton>(window))
            if (toggle->touchArea() == focused) return "sound";
        for (auto* toggle : nodesUnder<HvLanguageButton>(window))
            if (toggle->touchArea() == focused) return "language";
        // Tags are named per window class, so the class is settled first. In this window and the
        // next one, a tag other than the one tested is simply reported as the second name.
        if (dynamic_cast<HvGamePauseWindow*>(window))
            return focused->getTag() == HvGamePauseWindow::BTN_CLOSE ? "close" : "quit";
        if (dynamic_cast<HvLevelCompleteWindow*>(window))
            return focused->getTag() == HvLevelCompleteWindow::BTN_NEXT ? "next" : "again";
        // What remains is treated as a game-over window, in either mode. An unknown tag gives "?",
        // which no case expects, so the comparison fails and prints it.
        switch (focused->getTag()) {
            case HvGameOverWindow::BTN_RESTART: return "restart";
            case HvGameOverWindow::BTN_BACK: return "back";
            case HvGameOverWindow::BTN_CLOSE: return "close";
            case HvGameOverWindow::BTN_HINT: return "hint";
            default: return "?";
        }
    }
};

// The window is given as a function because the case list is built before any fixture exists,
// while the window has to be made over a running level.
struct WalkCase {
    const char* name;
    std::function<HvWindow*()> make;
    const char* first;  // where the focus starts
    // Arrow presses after the one that shows the ring, and where each leaves the focus.
    std::vector<std::pair<K, const char*>> walk;
};

class WindowFocusWalkTest : public WindowFocusTest, public ::testing::WithParamInterface<WalkCase> {};

// Each window starts on its way on and reaches every control by the arrows.
TEST_P(WindowFocusWalkTest, StartsOnItsWayOnAndWalksToEveryControl) {
    const WalkCase& c = GetParam();
    startLevel(0);
    HvWindow* window = c.make();
    HvWindowManager::instance()->showWindow(window);
    ASSERT_NE(window->focusRing(), nullptr);
    EXPECT_FALSE(window->focusRing()->isShown());  // a finger's player never sees it
    press(K::Down);
    EXPECT_TRUE(window->focusRing()->isShown());
    EXPECT_EQ(focusName(window), c.first) << "the first arrow only shows the ring";
    // The steps form one path: each press starts from where the previous one left the focus, so
    // changing an entry shifts the meaning of those after it.
    for (const auto& [code, where] : c.walk) {
        press(code);
        EXPECT_EQ(focusName(window), where) << "after key " << static_cast<int>(code);
    }
}

// A step that leads to the control it started from checks an edge where the focus stays put, such
// as Left on sound or Down on back. In Pause the switches run sound, music, language from left to
// right, so three Lefts from close pass language and music to sound, and a fourth changes nothing.
// Failed goes from restart straight to back, while the options mode has the hint between them.
// With level index -1 the complete window starts on again instead of next.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowFocusWalkTest,
    ::testing::Values(WalkCase{"Pause",
                               [] { return HvGamePauseWindow::create(); },
                               "close",
                               {{K::Down, "language"},  // the switches stand higher than the exit
                                {K::Up, "close"},
                                {K::Left, "language"},
                                {K::Left, "music"},
                                {K::Left, "sound"},
                                {K::Left, "sound"},
                                {K::Down, "quit"},
                                {K::Right, "language"},
                                {K::Up, "close"}}},
                      WalkCase{"Failed",
                               [] { return HvGameOverWindow::create(); },
                               "restart",
                               {{K::Down, "back"}, {K::Down, "back"}, {K::Up, "restart"}, {K::Right, "restart"}}},
                      WalkCase{"OptionsWithTheHint",
                               [] { return HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS); },
                               "restart",
                               {{K::Down, "hint"},
                                {K::Down, "back"},
                                {K::Up, "hint"},
                                {K::Up, "restart"},
                                {K::Right, "close"},
                                {K::Down, "restart"}}},
                      WalkCase{"Complete",
                               [] { return HvLevelCompleteWindow::create(0, 3600); },
                               "next",
                               {{K::Up, "next"}, {K::Left, "next"}}},
                      WalkCase{"CompleteCustomLevel",
                               [] { return HvLevelCompleteWindow::create(-1, 3600); },
                               "again",
                               {{K::Down, "again"}}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// The first Enter shows where the focus is; the next presses it, as a tap would.
struct PressCase {
    const char* name;
    K open;                // the key that opens the window during play
    std::vector<K> moves;  // arrows after the ring shows
    K pressWith;
    // Called one frame after the press, with the level the case began in. The cases that restart
    // or leave that level do not follow the pointer, since the game it points to may be gone by
    // then.
    std::function<void(KrGame* before)> check;
};

class WindowFocusPressTest : public WindowFocusTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(WindowFocusPressTest, KeysAloneOpenAWindowMoveAndPress) {
    const PressCase& c = GetParam();
    KrGame* game = startLevel(0);
    press(c.open);
    ASSERT_NE(top(), nullptr);
    EXPECT_TRUE(game->isPausedByWindow());
    press(K::Enter);  // shows the ring
    ASSERT_NE(top(), nullptr) << "the first Enter pressed what the player could not see";
    for (K move : c.moves) press(move);
    // Drops whatever opening and moving played, so the single click asserted below belongs to the
    // press itself.
    audio().clear();
    press(c.pressWith);
    EXPECT_EQ(sounds("sounds/button"), 1);
    // Gives a change of scene a frame to take hold before check asks what is running.
    stepFrames(1);
    c.check(game);
}

// The moves follow the layout that the walk cases pin down. In the pause window Down, Down goes
// from close over language to quit, and Left, Left goes over language to music; in the options
// window Down reaches hint and Down, Down reaches back. An empty list presses the control the
// window starts on: close for Pause, restart for the options.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowFocusPressTest,
    ::testing::Values(PressCase{"PauseResumes",
                                K::Back,
                                {},
                                K::Enter,
                                [](KrGame* before) {
                                    EXPECT_EQ(KrGame::instance(), before);
                                    EXPECT_FALSE(before->isPausedByWindow());
                                }},
                      PressCase{"PauseQuits",
                                K::Back,
                                {K::Down, K::Down},
                                K::Space,
                                [](KrGame*) { EXPECT_NE(running<HvLevelSelectScene>(), nullptr); }},
                      PressCase{"PauseSwitchesTheMusic",
                                K::Back,
                                {K::Left, K::Left},
                                K::Enter,
                                [](KrGame* before) {
                                    EXPECT_FALSE(KrAppSettings::instance()->isMusicEnabled());
                                    EXPECT_TRUE(before->isPausedByWindow());  // the window stays open
                                }},
                      PressCase{"PauseSwitchesTheLanguage",
                                K::Back,
                                {K::Left},
                                K::Enter,
                                [](KrGame* before) {
                                    EXPECT_EQ(KrAppSettings::instance()->language(), hangets::texts::Language::En);
                                    EXPECT_TRUE(before->isPausedByWindow());
                                    // The settings are a shared instance, so the language is put
                                    // back for the tests that follow. The checks above are not
                                    // fatal, so this line runs even when they fail.
                                    KrAppSettings::instance()->setLanguage(hangets::texts::Language::Zh);
                                }},
                      PressCase{"OptionsRestart",
                                K::Menu,
                                {},
                                K::Enter,
                                [](KrGame* before) {
                                    KrGame* now = running<KrGame>();
                                    // Fatal because the lines below read through the pointer; it
                                    // ends only this lambda, not the test that called it.
                                    ASSERT_NE(now, nullptr);
                                    EXPECT_NE(now, before);
                                    EXPECT_EQ(now->getLevelIndex(), 0);
                                    EXPECT_FALSE(now->isPausedByWindow());
                                }},
                      PressCase{"OptionsHint",
                                K::Menu,
                                {K::Down},
                                K::Enter,
                                [](KrGame* before) {
                                    EXPECT_EQ(KrGame::instance(), before);
                                    EXPECT_TRUE(before->isHintShown());
                                    EXPECT_FALSE(before->isPausedByWindow());
                                }},
                      PressCase{"OptionsBackToTheLevels",
                                K::Menu,
                                {K::Down, K::Down},
                                K::Enter,
                                [](KrGame*) { EXPECT_NE(running<HvLevelSelectScene>(), nullptr); }}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// Over a window the arrows and Enter are the window's: nothing turns or fires behind it.
TEST_F(WindowFocusTest, KeysOverAWindowNeitherAimNorFire) {
    KrGame* game = startLevel(0);
    const float rotation = game->getBow()->getRotation();
    press(K::Back);
    // The first Left only shows the ring on close; the other four go to language, music, sound and
    // stay on sound. Right then leads back to music, where Enter presses.
    press(K::Left, 5);
    press(K::Right);
    press(K::Enter);  // on the music toggle
    press(K::Back);   // shuts the window
    ASSERT_EQ(top(), nullptr);
    // Waits twice the repeat delay, so that a key the level had wrongly taken as held would have
    // time to start turning the bow.
    stepFrames(KrGame::KEY_REPEAT_DELAY * 2);
    EXPECT_EQ(game->getShotsFired(), 0);
    EXPECT_FALSE(game->isAimingByKeys());
    EXPECT_FLOAT_EQ(game->getBow()->getRotation(), rotation);
}

// The menu key opens the options and shuts them again; over the pause window or a level's
// outcome it does nothing.
TEST_F(WindowFocusTest, TheMenuKeyOpensAndShutsTheOptionsOnly) {
    KrGame* game = startLevel(0);
    press(K::Menu);
    auto* options = dynamic_cast<HvGameOverWindow*>(top());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->mode(), HvGameOverWindow::MODE_OPTIONS);
    press(K::Menu);
    EXPECT_EQ(top(), nullptr);
    EXPECT_FALSE(game->isPausedByWindow());

    press(K::Back);
    HvWindow* pause = top();
    ASSERT_NE(dynamic_cast<HvGamePauseWindow*>(pause), nullptr);
    press(K::Menu);
    // Compared by pointer: the same pause window must still be on top, neither closed nor covered
    // by the options.
    EXPECT_EQ(top(), pause);
    press(K::Back);

    HvWindowManager::instance()->showWindow(HvGameOverWindow::create());  // the level was lost
    HvWindow* failed = top();
    // A failed level has to be answered by choosing a control, so neither key may dismiss the
    // window.
    for (K code : {K::Menu, K::Back}) {
        press(code);
        EXPECT_EQ(top(), failed) << static_cast<int>(code);
    }
}

// A window over the level selection takes the keys; the grid's ring stays where it was.
TEST_F(WindowFocusTest, AWindowOverTheLevelSelectionTakesItsKeys) {
    eng::Director::instance().runWithScene(HvLevelSelectScene::scene());
    stepFrames(1);
    auto* select = runningLayer<HvLevelSelectScene>();
    ASSERT_NE(select, nullptr);
    press(K::Right);
    eng::Node* before = select->focusRing()->focused();
    HvGameOverWindow* window = HvGameOverWindow::create();
    HvWindowManager::instance()->showWindow(window);
    // The first Down shows the window's ring on restart and the second moves it to back. Had the
    // keys reached the grid as well, its focus could have moved.
    press(K::Down);
    press(K::Down);
    EXPECT_EQ(select->focusRing()->focused(), before);
    EXPECT_EQ(focusName(window), "back");
}

}  // namespace
