/*
 * Checks the pause, level-complete and game-over windows over a running level: their layout on a
 * 1280 x 720 screen, their sounds, and the screen each button leads to. A test calls startLevel(),
 * shows a window through the shared manager, measures its children in screen coordinates, and then
 * taps. A tap closes the window at once, but a scene change happens in the next frame, so checks
 * on the old window and game come before nextScreen(). Expected positions are mostly fractions of
 * the window's background, measured from its lower left corner.
 */
#include <string>

#include "KrAppSettings.h"
#include "KrTexts.h"
#include "game/KrGameScene.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLanguageButton.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvMusicButton.h"
#include "game/gui/HvSoundButton.h"
#include "support/UiTest.h"
#include "ui/Scale9Sprite.h"
#include "ui/Widget.h"

namespace texts = hangets::texts;

namespace {

// The tolerance of 0.05 px absorbs float rounding in sizes such as 327.6, which come from products
// of screen fractions.
void expectBox(const eng::Rect& got, const eng::Rect& want) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 0.05f);
    EXPECT_NEAR(got.origin.y, want.origin.y, 0.05f);
    EXPECT_NEAR(got.size.width, want.size.width, 0.05f);
    EXPECT_NEAR(got.size.height, want.size.height, 0.05f);
}

void expectAt(const eng::Vec2& got, const eng::Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 0.05f);
    EXPECT_NEAR(got.y, want.y, 0.05f);
}

// Windows over a running level on a 1280 x 720 screen.
class WindowsTest : public UiTest {
protected:
    // Takes a zero-based index. The game is registered as the container before any window is
    // shown, and the sound log is cleared last, so that later counts hold only what the window and
    // the taps cause.
    KrGame* startLevel(int index) {
        eng::Director::instance().runWithScene(KrGame::scene(index));
        KrGame* game = KrGame::instance();
        HvWindowManager::instance()->setContainer(game);
        stepFrames(1);
        audio().clear();
        return game;
    }
    // Returns its argument with the concrete type kept, so that creating and showing fit in one
    // expression.
    template <typename W>
    W* show(W* window) {
        HvWindowManager::instance()->showWindow(window);
        return window;
    }
    // Finds the first direct child of that type, or null if there is none; the layout tests treat
    // it as the window's frame.
    static eng::Scale9Sprite* background(eng::Node* window) {
        for (eng::Node* c : window->getChildren())
            if (auto* s = dynamic_cast<eng::Scale9Sprite*>(c)) return s;
        return nullptr;
    }
    // Looks at direct children only and returns the first match, or null.
    template <typename T>
    static T* childOf(eng::Node* parent) {
        for (eng::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // The running scene after the frame that carries out a replacement.
    template <typename T>
    T* nextScreen() {
        // replaceScene() only takes effect in the next frame; without this step the old layer
        // would still be the running one.
        stepFrames(1);
        return runningLayer<T>();
    }
    int openWindows() { return int(HvWindowManager::instance()->windows().size()); }
};

// --- pause window

TEST_F(WindowsTest, PauseWindowLayout) {
    startLevel(0);
    HvGamePauseWindow* w = show(HvGamePauseWindow::create());

    // Half the width, 0.3 of the height, reaching from 0.045 below to 0.255 above the centre.
    expectBox(screenBox(background(w)), eng::Rect(320, 327.6f, 640, 216));
    // The content size equals the background's, not the screen's.
    EXPECT_NEAR(w->getContentSize().width, 640, 0.01f);
    EXPECT_NEAR(w->getContentSize().height, 216, 0.01f);
    ASSERT_TRUE(w->hasClosingBounds());
    // The same box as above, taken from the window's position at the screen centre: 320 - 640 =
    // -320 and 327.6 - 360 = -32.4.
    expectBox(w->closingRect(), eng::Rect(-320, -32.4f, 640, 216));

    // Sound, music and language in a row, two of their widths apart, the middle one centred.
    HvSoundButton* sound = childOf<HvSoundButton>(w);
    HvMusicButton* music = childOf<HvMusicButton>(w);
    HvLanguageButton* language = childOf<HvLanguageButton>(w);
    // Stops the test here, since the pointers are used right below.
    ASSERT_TRUE(sound && music && language);
    for (HvStateButton* toggle : {static_cast<HvStateButton*>(sound), static_cast<HvStateButton*>(music),
                                  static_cast<HvStateButton*>(language)})
        EXPECT_NEAR(toggle->getScale(), 64.8f / 96, 1e-5f);  // 0.3 of the background's height
    // A toggle is 0.3 * 216 = 64.8 wide, so two widths are 129.6. The row sits at 0.75 of the
    // background's height: 327.6 + 162 = 489.6.
    expectAt(screenCentre(sound->touchArea()), {640 - 129.6f, 489.6f});
    expectAt(screenCentre(music->touchArea()), {640, 489.6f});
    expectAt(screenCentre(language->touchArea()), {640 + 129.6f, 489.6f});

    eng::MenuItem* quit = itemWithTag(w, HvGamePauseWindow::BTN_QUIT);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(buttonText(quit), texts::current().quit);
    // 0.3 of the way up the background: 327.6 + 64.8 = 392.4.
    expectAt(screenCentre(quit), {640, 392.4f});
    // 0.75 of the background's width (480), unless that is taller than 0.13 of the screen's
    // height (93.6): the button's picture is four times as wide as tall.
    EXPECT_NEAR(screenBox(quit).size.width, 93.6f * 4, 0.05f);

    eng::MenuItem* closeBtn = itemWithTag(w, HvGamePauseWindow::BTN_CLOSE);
    ASSERT_NE(closeBtn, nullptr);
    expectAt(screenCentre(closeBtn), {960, 543.6f});  // on the background's top-right corner
    // 0.07 of the screen's height: 0.07 * 720 = 50.4.
    EXPECT_NEAR(screenBox(closeBtn).size.height, 50.4f, 0.05f);
}

// One tap on the pause window and its outcome: whether the window closes, how many button sounds
// play, and whether the level is left.
struct PauseTap {
    const char* name;
    enum Target { Close, CloseOuterEdge, Quit, Outside, LowestBand, Inside } target;
    bool closes;
    int clicks;
    bool leavesForLevelSelection;
};
// Shows the case's name in failure output.
void PrintTo(const PauseTap& c, std::ostream* os) { *os << c.name; }

class PauseWindowTapTest : public WindowsTest, public ::testing::WithParamInterface<PauseTap> {};

TEST_P(PauseWindowTapTest, WhereATapLeads) {
    const PauseTap& c = GetParam();
    KrGame* game = startLevel(0);
    HvGamePauseWindow* w = show(HvGamePauseWindow::create());
    // Checked before the tap, so that the later check on the flag proves a change.
    EXPECT_TRUE(game->isPausedByWindow());
    eng::MenuItem* closeBtn = itemWithTag(w, HvGamePauseWindow::BTN_CLOSE);

    switch (c.target) {
        case PauseTap::Close: tapNode(closeBtn); break;
        case PauseTap::CloseOuterEdge: {  // the part of the icon outside the background
            // The icon is centred on the background's corner, so its upper right part lies over
            // the closing strips. Three pixels in from the box's corner still hits the icon, and
            // the single click expected for this case shows that the icon, not the silent strip,
            // takes the tap.
            const eng::Rect box = screenBox(closeBtn);
            tap({box.maxX() - 3, box.maxY() - 3});
            break;
        }
        case PauseTap::Quit: tapNode(itemWithTag(w, HvGamePauseWindow::BTN_QUIT)); break;
        // In the left strip, beside the background that begins at x = 320.
        case PauseTap::Outside: tap({100, 600}); break;
        case PauseTap::LowestBand: tap({100, 40}); break;  // under the side strips
        case PauseTap::Inside: tap({340, 520}); break;     // on the background, beside every control
    }

    // Has to be read before nextScreen(), which may destroy the old scene together with its
    // windows.
    EXPECT_EQ(w->getParent() == nullptr, c.closes);
    EXPECT_EQ(openWindows(), c.closes ? 0 : 1);
    EXPECT_EQ(game->isPausedByWindow(), !c.closes);  // resumed just before any replacement
    EXPECT_EQ(sounds("sounds/button"), c.clicks);
    if (c.leavesForLevelSelection)
        EXPECT_NE(nextScreen<HvLevelSelectScene>(), nullptr);
    else
        EXPECT_EQ(nextScreen<KrGame>(), game);
}

// Only real buttons click. The tap outside closes the window without a sound, and just the quit
// button leaves the level.
INSTANTIATE_TEST_SUITE_P(Pause, PauseWindowTapTest,
                         ::testing::Values(PauseTap{"CloseIcon", PauseTap::Close, true, 1, false},
                                           PauseTap{"CloseIconOuterEdge", PauseTap::CloseOuterEdge, true, 1, false},
                                           PauseTap{"Quit", PauseTap::Quit, true, 1, true},
                                           PauseTap{"Outside", PauseTap::Outside, true, 0, false},
                                           PauseTap{"LowestBandBeside", PauseTap::LowestBand, false, 0, false},
                                           PauseTap{"InsideBackground", PauseTap::Inside, false, 0, false}),
                         [](const ::testing::TestParamInfo<PauseTap>& info) { return std::string(info.param.name); });

TEST_F(WindowsTest, PauseWindowTogglesShowAndChangeTheSwitches) {
    startLevel(0);
    // Set before the window is created, so the toggles have to pick up the stored state when they
    // are built.
    KrAppSettings::instance()->setMusicEnabled(false);
    HvGamePauseWindow* w = show(HvGamePauseWindow::create());
    HvSoundButton* sound = childOf<HvSoundButton>(w);
    HvMusicButton* music = childOf<HvMusicButton>(w);
    EXPECT_TRUE(sound->isActive());
    EXPECT_FALSE(music->isActive());

    // Off becomes on, and the setting changes along with the button; the sound switch must not
    // move with it.
    tapNode(music->touchArea());
    EXPECT_TRUE(KrAppSettings::instance()->isMusicEnabled());
    EXPECT_TRUE(sound->isActive());
    tapNode(sound->touchArea());
    EXPECT_FALSE(KrAppSettings::instance()->isSoundEnabled());
    EXPECT_EQ(w->getParent() != nullptr, true);  // the toggles sit inside: the window stays
}

// --- level complete

struct CompleteCase {
    // Zero-based: 29 is the last level, shown to the player as 30.
    int levelIndex;
    // The label expected on the window's only button.
    const char* buttonText;
};
// Prints the one-based number, such as "Level30" for index 29. The suite below also uses this text
// as the test name, so it must stay free of spaces and punctuation.
void PrintTo(const CompleteCase& c, std::ostream* os) { *os << "Level" << c.levelIndex + 1; }

class LevelCompleteTest : public WindowsTest, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(LevelCompleteTest, ShowsTheScoreAndLeadsOn) {
    const CompleteCase& c = GetParam();
    startLevel(c.levelIndex);
    HvLevelCompleteWindow* w = show(HvLevelCompleteWindow::create(c.levelIndex, 3600));
    // The window itself plays the sound when it is created or shown; the level start was cleared
    // from the log.
    EXPECT_EQ(sounds("sounds/win"), 1);
    EXPECT_FALSE(w->hasClosingBounds());

    // Half the screen in both directions, centred: (1280 - 640) / 2 = 320 and (720 - 360) / 2 =
    // 180.
    expectBox(screenBox(background(w)), eng::Rect(320, 180, 640, 360));
    eng::Label* title = labelWithText(w, texts::current().complete);
    eng::Label* score = labelWithText(w, "得分: 3600");
    ASSERT_TRUE(title && score);
    // The title stands at 0.8 of the background's height, 180 + 288 = 468, and is scaled to 0.3 of
    // its width, 192 px.
    expectAt(screenCentre(title), {640, 468});
    EXPECT_NEAR(screenBox(title).size.width, 640 * 0.3f, 0.05f);
    // At 0.6 of the height, 180 + 216 = 396; the score gets 0.4 of the width, 256 px.
    expectAt(screenCentre(score), {640, 396});
    EXPECT_NEAR(screenBox(score).size.width, 640 * 0.4f, 0.05f);
    EXPECT_EQ(title->getTextColor(), eng::Color4B(0, 0, 0, 255));

    const std::vector<eng::MenuItem*> items = menuItemsUnder(w);
    // Closing strips are menu items as well, so a count of one also confirms that a tap beside the
    // window cannot dismiss it.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->getTag(), HvLevelCompleteWindow::BTN_NEXT);
    EXPECT_EQ(buttonText(items[0]), c.buttonText);
    // 0.3 of the height: 180 + 108 = 288.
    expectAt(screenCentre(items[0]), {640, 288});

    tapNode(items[0]);
    EXPECT_EQ(sounds("sounds/button"), 1);
    EXPECT_EQ(openWindows(), 0);
    // After the last level there is no next one, so the button leads to the main menu.
    if (c.levelIndex == 29) {
        EXPECT_NE(nextScreen<HvMainMenuScene>(), nullptr);
    } else {
        KrGame* next = nextScreen<KrGame>();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->getLevelIndex(), c.levelIndex + 1);
    }
}

// The first level, the last one that still has a successor, and the final one: 28 to 29 is where
// the button's text and target change.
INSTANTIATE_TEST_SUITE_P(Complete, LevelCompleteTest,
                         ::testing::Values(CompleteCase{0, texts::kZh.nextLevel},
                                           CompleteCase{28, texts::kZh.nextLevel},
                                           CompleteCase{29, texts::kZh.mainMenu}),
                         [](const ::testing::TestParamInfo<CompleteCase>& info) {
                             return ::testing::PrintToString(info.param);
                         });

// --- level failed and options

struct FailedCase {
    const char* name;
    // Zero is the failed level, 1 the options; it selects the factory call as well as the expected
    // title.
    int mode;
    // The button to tap.
    int tag;
    const char* title;
};
void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }

class GameOverTest : public WindowsTest, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(GameOverTest, OffersRestartAndBackWithTheLossSound) {
    const FailedCase& c = GetParam();
    KrGame* game = startLevel(4);
    // Mode 0 goes through create() without an argument, which checks that the default is the
    // failed level.
    HvGameOverWindow* w = show(c.mode == 0 ? HvGameOverWindow::create() : HvGameOverWindow::create(c.mode));
    // Played in both modes, so opening the options sounds like a loss too.
    EXPECT_EQ(sounds("sounds/loose"), 1);
    // Only the options window can be dismissed back to the level.
    EXPECT_EQ(w->hasClosingBounds(), c.mode == HvGameOverWindow::MODE_OPTIONS);
    // The close icon and the closing strips come together: both with the options, neither after a
    // failed level, where the player has to choose a button.
    EXPECT_EQ(itemWithTag(w, HvGameOverWindow::BTN_CLOSE) != nullptr, c.mode == HvGameOverWindow::MODE_OPTIONS);

    // 0.18 of the height below the centre up to 0.42 above it.
    expectBox(screenBox(background(w)), eng::Rect(320, 230.4f, 640, 432));
    EXPECT_NEAR(w->getContentSize().width, 640, 0.01f);
    EXPECT_NEAR(w->getContentSize().height, 432, 0.01f);
    eng::Label* title = labelWithText(w, c.title);
    ASSERT_NE(title, nullptr);
    // 0.8 of the background's height: 230.4 + 345.6 = 576.
    expectAt(screenCentre(title), {640, 576});

    eng::MenuItem* restart = itemWithTag(w, HvGameOverWindow::BTN_RESTART);
    eng::MenuItem* back = itemWithTag(w, HvGameOverWindow::BTN_BACK);
    ASSERT_TRUE(restart && back);
    EXPECT_EQ(buttonText(restart), texts::current().restart);
    EXPECT_EQ(buttonText(back), texts::current().back);
    // The buttons sit at 0.55 and 0.25 of the height: 230.4 + 237.6 = 468 and 230.4 + 108 = 338.4.
    expectAt(screenCentre(restart), {640, 468});
    expectAt(screenCentre(back), {640, 338.4f});

    tapNode(c.tag == HvGameOverWindow::BTN_RESTART ? restart : back);
    EXPECT_EQ(sounds("sounds/button"), 1);
    EXPECT_EQ(openWindows(), 0);
    if (c.tag == HvGameOverWindow::BTN_RESTART) {
        KrGame* again = nextScreen<KrGame>();
        ASSERT_NE(again, nullptr);
        // The restart builds a new game instead of resetting the old one. The old pointer is only
        // compared here, never followed, since its object may be gone.
        EXPECT_NE(again, game);
        EXPECT_EQ(again->getLevelIndex(), 4);
        EXPECT_EQ(again->getShotsFired(), 0);
    } else {
        EXPECT_NE(nextScreen<HvLevelSelectScene>(), nullptr);
    }
}

// Both modes with both buttons, since restart and back must lead to the same places from either
// window.
INSTANTIATE_TEST_SUITE_P(
    Outcome, GameOverTest,
    ::testing::Values(FailedCase{"FailedRestart", 0, HvGameOverWindow::BTN_RESTART, texts::kZh.levelFailed},
                      FailedCase{"FailedBack", 0, HvGameOverWindow::BTN_BACK, texts::kZh.levelFailed},
                      FailedCase{"OptionsRestart", 1, HvGameOverWindow::BTN_RESTART, texts::kZh.options},
                      FailedCase{"OptionsBack", 1, HvGameOverWindow::BTN_BACK, texts::kZh.options}),
    [](const ::testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

TEST_F(WindowsTest, TheOptionsTitleKeepsTheScaleFittedToTheLongerTitle) {
    startLevel(0);
    HvGameOverWindow* failed = show(HvGameOverWindow::create());
    // Both windows are open at once, so that the two titles can be measured side by side.
    HvGameOverWindow* options = show(HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS));
    eng::Label* failedTitle = labelWithText(failed, texts::current().levelFailed);
    eng::Label* optionsTitle = labelWithText(options, texts::current().options);
    ASSERT_TRUE(failedTitle && optionsTitle);
    // The title is fitted to 0.4 of the width, 256 px, with the longer text. The options text
    // takes over that scale and is not stretched to the same width, so it stays below 0.6 * 256 =
    // 153.6 px.
    EXPECT_FLOAT_EQ(optionsTitle->getScale(), failedTitle->getScale());
    EXPECT_NEAR(screenBox(failedTitle).size.width, 640 * 0.4f, 0.05f);
    EXPECT_LT(screenBox(optionsTitle).size.width, screenBox(failedTitle).size.width * 0.6f);
}

TEST_F(WindowsTest, LeavingThroughAnUpperWindowLeavesNoStaleWindowsForTheNextScreen) {
    startLevel(0);
    show(HvGameOverWindow::create());
    HvGamePauseWindow* pause = show(HvGamePauseWindow::create());
    // Quitting closes only the pause window. The game-over window is still on the stack when the
    // scene is replaced, and has to leave it together with its container.
    tapNode(itemWithTag(pause, HvGamePauseWindow::BTN_QUIT));

    HvLevelSelectScene* select = nextScreen<HvLevelSelectScene>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(openWindows(), 0);
    EXPECT_EQ(HvWindowManager::instance()->currentWindow(), nullptr);
    // A window left on the stack could keep the new screen paused and its buttons dead.
    EXPECT_FALSE(select->isPausedByWindow());

    // The level selection works at once: level 2 starts.
    tapNode(select->levelButtons()[1]);
    KrGame* game = nextScreen<KrGame>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevelIndex(), 1);
}

}  // namespace
