/*
 * Drives a running level's heads-up display through simulated taps, keys and scene events, then
 * checks its label texts, screen boxes, windows and sounds. A test first starts a level, which
 * puts the display on screen and empties the sound log, so sound counts cover only what the test
 * does next. The trajectory button acts on the shared KrAppSettings, so its tests read both the
 * settings and the button's text. The pause and options buttons and the back key act on the window
 * manager, where an open window pauses the level and turns the display's touches off until it
 * closes. Expected positions are worked out for a 1280 by 720 screen with y growing upward.
 */
#include <climits>
#include <functional>
#include <string>

#include "KrAppSettings.h"
#include "KrTexts.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvGameGui.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "storage/UserDefault.h"
#include "support/UiTest.h"

namespace texts = hangets::texts;

namespace {

// Shared helpers for the parameterized fixtures below too. They reach the level through
// KrGame::instance(), so a level has to be running before hud() or anything built on it is used.
class HudTest : public UiTest {
protected:
    // The index counts from 0. The one frame stepped here makes the scene live before the sound
    // log is cleared, so sounds made while starting do not reach a test's counts.
    KrGame* startLevel(int index = 0) {
        eng::Director::instance().runWithScene(KrGame::scene(index));
        stepFrames(1);
        audio().clear();
        return KrGame::instance();
    }
    static HvGameGui* hud() { return KrGame::instance()->getGui(); }
    static std::string labelOf(eng::Node* picture) {
        auto* l = dynamic_cast<eng::Label*>(picture->getChildByName(HvGameGui::LABEL_NAME));
        // A missing label gives a marker text instead of a null access, so the comparison in the
        // calling test fails with a readable message.
        return l ? l->getString() : "<no label>";
    }
    // Both pictures of the trajectory button must say the same.
    static std::string trajectoryText() {
        eng::MenuItem* b = hud()->trajectoryButton();
        EXPECT_EQ(labelOf(b->getNormalImage()), labelOf(b->getSelectedImage()));
        return labelOf(b->getNormalImage());
    }
    static void shoot(KrGame* game, int shots) {
        // Launches straight through the scene, without an aim or a frame in between, so only the
        // count of arrows left matters to the tests that use it.
        for (int i = 0; i < shots; ++i) game->launchArrow(0, b2Vec2(0, 0), b2Vec2(5, 5), true);
    }
    HvWindow* topWindow() { return HvWindowManager::instance()->currentWindow(); }
    int openWindows() { return int(HvWindowManager::instance()->windows().size()); }
};

TEST_F(HudTest, ALevelStartsWithUnlimitedShotsTheMenToSaveAndThreeTrajectories) {
    KrGame* game = startLevel(1);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->getParent(), game->getGuiLayer());
    // This label shows a fixed text, not a number, although the scene does keep a count of arrows
    // left.
    EXPECT_EQ(hud()->ammoLabel()->getString(), texts::current().ammoInfinite);
    // No trailing space: the label keeps its place when the number changes.
    EXPECT_EQ(hud()->savedLabel()->getString(), "还需救助: " + std::to_string(game->getSavedLeftNum()));
    EXPECT_EQ(game->getSavedLeftNum(), 2);
    EXPECT_EQ(trajectoryText(), "使用弹道线: 3");
    EXPECT_EQ(hud()->ammoLabel()->getTextColor(), eng::Color4B(255, 227, 90, 255));
    EXPECT_EQ(hud()->ammoLabel()->getOutlineWidth(), 2);
    EXPECT_EQ(hud()->savedLabel()->getOutlineWidth(), 2);
}

TEST_F(HudTest, ButtonsSitInTheTopRightCorner) {
    startLevel();
    // 0.1 of the height each; pause at the right edge, options 1.2 widths left of it or a
    // finger's box and a bit (0.125 of the height, times 1.05), whichever is more.
    const eng::Rect pause = screenBox(hud()->pauseButton());
    EXPECT_NEAR(pause.size.height, 72, 0.01f);
    // The button's centre is one button height, 72, in from the right edge, at x = 1208, and 57.6
    // below the top, at y = 662.4.
    EXPECT_NEAR(pause.midX(), 1280 - 72, 0.01f);
    EXPECT_NEAR(pause.midY(), 720 - 72 * 0.8f, 0.01f);
    const eng::Rect options = screenBox(hud()->optionsButton());
    // 1.2 widths would be 86.4, but the finger's box gives 720 * 0.125 * 1.05 = 94.5. The larger
    // one wins, which puts the centre at 1208 - 94.5 = 1113.5.
    EXPECT_NEAR(options.midX(), 1280 - 72 - 720 * 0.125f * 1.05f, 0.01f);
    EXPECT_NEAR(options.midY(), pause.midY(), 0.01f);
    // The trajectory button is a quarter of the width, left of the options button.
    const eng::Rect traj = screenBox(hud()->trajectoryButton());
    EXPECT_NEAR(traj.size.width, 320, 0.01f);
    // 0.65 of its own width is 208, so the centre is at 905.5 and the right edge at 1065.5, short
    // of the options button's centre by 48.
    EXPECT_NEAR(traj.midX(), options.midX() - 320 * 0.65f, 0.01f);
    EXPECT_NEAR(traj.midY(), 720 - traj.size.height * 0.8f, 0.01f);
    // The counters: 0.05 of the height tall (the ammo text's outline comes on after it is
    // fitted), a tenth of their width in from the left edge, the second one under the first.
    eng::Label* ammo = hud()->ammoLabel();
    eng::Label* saved = hud()->savedLabel();
    const eng::Rect ammoBox = screenBox(ammo);
    const eng::Rect savedBox = screenBox(saved);
    EXPECT_GE(ammoBox.size.height, 36 - 0.01f);
    // An outline of 2 on both sides adds 4 units to the height before scaling, so the box may
    // exceed the fitted 36 by 4 times the label's scale.
    EXPECT_LE(ammoBox.size.height, 36 + 4 * ammo->getScale() + 0.01f);
    EXPECT_NEAR(savedBox.size.height, 36, 0.01f);
    EXPECT_NEAR(savedBox.minX(), savedBox.size.width * 0.1f, 0.01f);
    // Measured from the ammo label's position rather than its box, because the outline changes
    // that box's size.
    EXPECT_NEAR(savedBox.midY(), ammo->getPositionY() - savedBox.size.height, 0.01f);
}

TEST_F(HudTest, TheMenStillNeededFollowTheScenesEvent) {
    KrGame* game = startLevel(1);
    const eng::Rect before = screenBox(hud()->savedLabel());
    // The event is sent by hand with nobody saved, so the handler rewrites the text from an
    // unchanged count of 2.
    game->dispatchEvent(KrGame::EVENT_SAVED_NUM_CHANGED);
    EXPECT_EQ(hud()->savedLabel()->getString(), "还需救助: 2");
    // The first save moves nothing: the same text, the same box.
    const eng::Rect after = screenBox(hud()->savedLabel());
    EXPECT_FLOAT_EQ(after.origin.x, before.origin.x);
    EXPECT_FLOAT_EQ(after.size.width, before.size.width);
    game->dispatchEvent(KrGame::EVENT_ARROWS_NUM_CHANGED);
    EXPECT_EQ(hud()->ammoLabel()->getString(), texts::current().ammoInfinite);
    // An event name the display does not know must leave the labels as they are.
    hud()->handleEvent("no_such_event");
    EXPECT_EQ(hud()->savedLabel()->getString(), "还需救助: 2");
}

TEST_F(HudTest, TheTrajectoryButtonArmsThePreviewOncePerShot) {
    startLevel();
    KrAppSettings* settings = KrAppSettings::instance();
    // The first tap takes the counter from 3 to 2 and arms the preview. Both values must also be
    // in the stored user defaults at once, without any frame being stepped.
    tapNode(hud()->trajectoryButton());
    EXPECT_TRUE(settings->isTrajectoryEnabled());
    EXPECT_EQ(settings->trajectoryCount(), 2);
    EXPECT_EQ(eng::UserDefault::instance().getInt("trajectoryCount", 0), 2);
    EXPECT_TRUE(eng::UserDefault::instance().getBool("trajectoryEnabled", false));
    EXPECT_EQ(trajectoryText(), "使用弹道线: 2");
    EXPECT_EQ(sounds("sounds/button"), 1);

    tapNode(hud()->trajectoryButton());  // still armed: nothing more is used
    EXPECT_EQ(settings->trajectoryCount(), 2);
    EXPECT_EQ(trajectoryText(), "使用弹道线: 2");
    // The click is heard even when the tap uses nothing, so the sound is no sign that a trajectory
    // was spent.
    EXPECT_EQ(sounds("sounds/button"), 2);

    settings->setTrajectoryEnabled(false);  // as the next aim does
    // With the preview disarmed the button spends again, from 2 to 1. Had it stayed armed, this
    // tap would have left the counter at 2 like the one before.
    tapNode(hud()->trajectoryButton());
    EXPECT_EQ(settings->trajectoryCount(), 1);
    EXPECT_EQ(trajectoryText(), "使用弹道线: 1");
}

TEST_F(HudTest, TheTrajectoryButtonDoesNothingOnceTheAllowanceIsSpent) {
    KrGame* game = startLevel();  // five shots
    shoot(game, 5);
    ASSERT_EQ(game->getArrowsLeftNum(), 0);
    // What blocks the button here is the lack of arrows: the trajectory counter still stands at 3
    // and must not be spent on a shot that cannot come.
    tapNode(hud()->trajectoryButton());
    EXPECT_FALSE(KrAppSettings::instance()->isTrajectoryEnabled());
    EXPECT_EQ(KrAppSettings::instance()->trajectoryCount(), 3);
    EXPECT_EQ(trajectoryText(), "使用弹道线: 3");
}

TEST_F(HudTest, AnEmptyCounterStillArmsThePreviewAndReadsZero) {
    // Set before the level starts, because the button's text is taken from the counter when the
    // display is built.
    KrAppSettings::instance()->setTrajectoryCount(0);
    startLevel();
    EXPECT_EQ(trajectoryText(), "使用弹道线: 0");
    hud()->useTrajectory();
    EXPECT_TRUE(KrAppSettings::instance()->isTrajectoryEnabled());
    // The stored counter goes below zero while the text is held at 0, so code reading the counter
    // must expect negative values.
    EXPECT_EQ(KrAppSettings::instance()->trajectoryCount(), -1);
    EXPECT_EQ(trajectoryText(), "使用弹道线: 0");
}

TEST_F(HudTest, ACounterAtTheBottomOfItsRangeStaysThereWhenUsed) {
    KrAppSettings::instance()->setTrajectoryCount(INT_MIN);  // as a doctored store gives it
    startLevel();
    // Subtracting one from INT_MIN would overflow a signed int, which is undefined in C++. The
    // counter therefore has to stay put while the preview is still armed.
    hud()->useTrajectory();
    EXPECT_TRUE(KrAppSettings::instance()->isTrajectoryEnabled());
    EXPECT_EQ(KrAppSettings::instance()->trajectoryCount(), INT_MIN);
    EXPECT_EQ(trajectoryText(), "使用弹道线: 0");
}

TEST_F(HudTest, ARefreshRequestRewritesTheTrajectoryTextOnTheNextFrame) {
    startLevel();
    KrAppSettings::instance()->setTrajectoryCount(7);
    // A static request, needing no pointer to the display. The text still reads 3 right after it
    // and changes to 7 only when the next frame runs, so callers cannot rely on an immediate
    // update.
    HvGameGui::changeRefresh();
    EXPECT_EQ(trajectoryText(), "使用弹道线: 3");
    stepFrames(1);
    EXPECT_EQ(trajectoryText(), "使用弹道线: 7");
}

struct HudButtonCase {
    const char* name;
    bool pause;  // else options
};
// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const HudButtonCase& c, std::ostream* os) { *os << c.name; }

class HudButtonTest : public HudTest, public ::testing::WithParamInterface<HudButtonCase> {};

// One body covers both buttons: open, try the buttons while blocked, close, and try one again.
TEST_P(HudButtonTest, OpensItsWindowAndSwitchesTheHudsTouchesOffUntilItCloses) {
    KrGame* game = startLevel();
    tapNode(GetParam().pause ? hud()->pauseButton() : hud()->optionsButton());
    ASSERT_EQ(openWindows(), 1);
    EXPECT_EQ(sounds("sounds/button"), 1);
    EXPECT_TRUE(game->isPausedByWindow());
    EXPECT_FALSE(hud()->isTouchEnabled());
    if (GetParam().pause) {
        EXPECT_NE(dynamic_cast<HvGamePauseWindow*>(topWindow()), nullptr);
    } else {
        auto* options = dynamic_cast<HvGameOverWindow*>(topWindow());
        ASSERT_NE(options, nullptr);
        // The options window is a mode of the same class that reports a lost level, so the cast
        // alone would not tell the two apart.
        EXPECT_EQ(options->mode(), HvGameOverWindow::MODE_OPTIONS);
        EXPECT_NE(labelWithText(options, texts::current().options), nullptr);
        EXPECT_EQ(sounds("sounds/loose"), 1);
    }

    // Buttons pressed now do nothing and click nothing.
    audio().clear();
    // activate() is called on the items directly, with no touch to be caught by the window on top,
    // so the display itself must refuse the press.
    for (eng::MenuItem* b : {hud()->pauseButton(), hud()->optionsButton(), hud()->trajectoryButton()}) b->activate();
    EXPECT_EQ(openWindows(), 1);
    EXPECT_EQ(sounds("sounds/button"), 0);
    EXPECT_FALSE(KrAppSettings::instance()->isTrajectoryEnabled());

    HvWindowManager::instance()->closeWindow(topWindow());
    // Touches are back as soon as the window closes, with no frame stepped in between. The tap
    // that follows checks that the button really works again.
    EXPECT_TRUE(hud()->isTouchEnabled());
    tapNode(hud()->trajectoryButton());
    EXPECT_TRUE(KrAppSettings::instance()->isTrajectoryEnabled());
}

INSTANTIATE_TEST_SUITE_P(Hud, HudButtonTest,
                         ::testing::Values(HudButtonCase{"Pause", true}, HudButtonCase{"Options", false}),
                         [](const ::testing::TestParamInfo<HudButtonCase>& info) {
                             // GoogleTest builds the test's name from this text, so case names
                             // must be unique and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(HudTest, ATapOnTheHudsPauseButtonBesideTheOptionsWindowOnlyClosesTheWindow) {
    startLevel();
    tapNode(hud()->optionsButton());
    ASSERT_EQ(openWindows(), 1);
    tapNode(hud()->pauseButton());  // outside the options window: it closes, the HUD's touches are off
    // A single tap must not do two things: had it also reached the pause button, a pause window
    // would be open and the count would be 1.
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(hud()->isTouchEnabled());
}

TEST_F(HudTest, TheBackKeyOpensThePauseWindowOnReleaseWhenNoWindowIsOpen) {
    startLevel();
    // Pressing the key must open nothing. Only the release acts, so one press and release gives
    // one window and one click.
    key(eng::KeyCode::Back, true);
    EXPECT_EQ(openWindows(), 0);
    key(eng::KeyCode::Back, false);
    ASSERT_EQ(openWindows(), 1);
    EXPECT_NE(dynamic_cast<HvGamePauseWindow*>(topWindow()), nullptr);
    EXPECT_EQ(sounds("sounds/button"), 1);

    // Enter must not be taken for the back key, which would close the pause window and leave the
    // count at 0.
    key(eng::KeyCode::Enter, true);
    key(eng::KeyCode::Enter, false);
    EXPECT_EQ(openWindows(), 1);
}

// --- the back key over each kind of window

struct BackKeyCase {
    const char* name;
    // A factory rather than a window, because the list of cases is built before the tests run,
    // while a window is to be created once the level is running.
    std::function<HvWindow*()> make;
    bool closes;  // else the window stays, and no second window opens
};
void PrintTo(const BackKeyCase& c, std::ostream* os) { *os << c.name; }

class BackKeyTest : public HudTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKeyTest, ClosesTheTopWindowWhenItHasACloseActionAndNeverStacksAPauseWindow) {
    const BackKeyCase& c = GetParam();
    KrGame* game = startLevel();
    HvWindow* window = c.make();
    HvWindowManager::instance()->showWindow(window);
    // Clears whatever showing the window played, so the counts below belong to the back key alone.
    audio().clear();
    ASSERT_TRUE(game->isPausedByWindow());

    key(eng::KeyCode::Back, true);
    key(eng::KeyCode::Back, false);
    if (c.closes) {
        EXPECT_EQ(openWindows(), 0);
        EXPECT_FALSE(game->isPausedByWindow());
        EXPECT_EQ(sounds("sounds/button"), 1);
    } else {
        EXPECT_EQ(openWindows(), 1);
        EXPECT_EQ(topWindow(), window);
        EXPECT_TRUE(game->isPausedByWindow());
        EXPECT_EQ(sounds("sounds/button"), 0);
    }
    // Pressed again, the back key acts on what is on top now.
    key(eng::KeyCode::Back, false);
    // Both kinds of case end with one window, for different reasons. A closable window went from 1
    // to 0 and this release opened a pause window, while the others ignored both releases and the
    // first window is still there.
    EXPECT_EQ(openWindows(), 1);
    if (c.closes)
        EXPECT_NE(dynamic_cast<HvGamePauseWindow*>(topWindow()), nullptr);
    else
        EXPECT_EQ(topWindow(), window);
}

// The pause window and the options mode have a close action for the back key to use. The default
// mode of HvGameOverWindow and the level-complete window have none, so they stay up.
INSTANTIATE_TEST_SUITE_P(
    Windows, BackKeyTest,
    ::testing::Values(
        BackKeyCase{"Pause", [] { return static_cast<HvWindow*>(HvGamePauseWindow::create()); }, true},
        BackKeyCase{"Options",
                    [] { return static_cast<HvWindow*>(HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS)); },
                    true},
        BackKeyCase{"Failed", [] { return static_cast<HvWindow*>(HvGameOverWindow::create()); }, false},
        BackKeyCase{"Complete", [] { return static_cast<HvWindow*>(HvLevelCompleteWindow::create(0, 1234)); }, false}),
    [](const ::testing::TestParamInfo<BackKeyCase>& info) { return std::string(info.param.name); });

TEST_F(HudTest, OverTwoWindowsTheBackKeyClosesOnlyTheTopOne) {
    KrGame* game = startLevel();
    HvWindowManager::instance()->showWindow(HvGameOverWindow::create());  // the level was lost
    HvWindowManager::instance()->showWindow(HvGamePauseWindow::create());
    // The count goes from 2 to 1 as the pause window closes, then stays at 1, since the lost-level
    // window has no close action. The level must remain paused throughout, because one window is
    // still open.
    key(eng::KeyCode::Back, false);
    ASSERT_EQ(openWindows(), 1);
    EXPECT_NE(dynamic_cast<HvGameOverWindow*>(topWindow()), nullptr);
    key(eng::KeyCode::Back, false);
    EXPECT_EQ(openWindows(), 1);
    EXPECT_TRUE(game->isPausedByWindow());
}

// --- the options window leads back to the level

struct OptionsCloseCase {
    const char* name;
    bool byIcon;  // else a tap outside the window
};
void PrintTo(const OptionsCloseCase& c, std::ostream* os) { *os << c.name; }

class OptionsCloseTest : public HudTest, public ::testing::WithParamInterface<OptionsCloseCase> {};

// Both ways out must end in the same state and differ only in the sound: the icon is a button and
// clicks, a tap outside is silent.
TEST_P(OptionsCloseTest, ClosesAndTheLevelGoesOn) {
    KrGame* game = startLevel();
    tapNode(hud()->optionsButton());
    auto* options = dynamic_cast<HvGameOverWindow*>(topWindow());
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->mode(), HvGameOverWindow::MODE_OPTIONS);
    audio().clear();
    if (GetParam().byIcon) {
        eng::MenuItem* close = itemWithTag(options, HvGameOverWindow::BTN_CLOSE);
        ASSERT_NE(close, nullptr);
        // On the background's top-right corner, 0.07 of the height.
        const eng::Rect box = screenBox(close);
        EXPECT_NEAR(box.size.height, 720 * 0.07f, 0.5f);
        // The background is centred at (640, 360) and reaches 320 sideways and 0.42 * 720 = 302.4
        // upward, so the icon's centre is at (960, 662.4).
        EXPECT_NEAR(box.midX(), 640 + 320, 0.5f);
        EXPECT_NEAR(box.midY(), 360 + 0.42f * 720, 0.5f);
        tapNode(close);
        EXPECT_EQ(sounds("sounds/button"), 1);
    } else {
        // The background's left edge is at x = 640 - 320 = 320, so x = 100 is well outside it.
        tap(eng::Vec2(100, 360));  // left of the window
        EXPECT_EQ(sounds("sounds/button"), 0);
    }
    EXPECT_EQ(openWindows(), 0);
    // A scene change takes effect as frames run, so without this step a wrongly requested restart
    // could go unnoticed by the pointer comparison below.
    stepFrames(1);
    EXPECT_EQ(runningLayer<KrGame>(), game);  // the same attempt, not a restart
    EXPECT_FALSE(game->isPausedByWindow());
    EXPECT_TRUE(hud()->isTouchEnabled());
    // Time runs again: the men lose health.
    const float before = game->getHangedMen().front()->health();
    // A little over two seconds at 60 frames a second. No arrow is fired in that time, so the loss
    // of health comes from time passing alone.
    stepFrames(130);
    EXPECT_LT(game->getHangedMen().front()->health(), before);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionsCloseTest,
                         ::testing::Values(OptionsCloseCase{"ByIcon", true}, OptionsCloseCase{"ByTapOutside", false}),
                         [](const ::testing::TestParamInfo<OptionsCloseCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HudTest, TheBackKeyListenerGoesWithTheHud) {
    startLevel();
    eng::EventDispatcher& dispatcher = eng::Director::instance().getEventDispatcher();
    // Counted while the display is alive. The later check asks only for fewer listeners, not for
    // an exact number, so it does not depend on how many others the scene registers.
    const size_t withHud = dispatcher.listenerCount();
    eng::Director::instance().replaceScene(eng::Scene::create());
    // The frames let the scene change happen and the old level go. A back key listener left behind
    // would then answer for a display that no longer exists, which the key release below would
    // show as a click.
    stepFrames(2);
    EXPECT_LT(dispatcher.listenerCount(), withHud);
    audio().clear();
    key(eng::KeyCode::Back, false);
    EXPECT_EQ(sounds("sounds/button"), 0);
}

}  // namespace
