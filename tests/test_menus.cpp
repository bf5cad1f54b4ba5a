/*
 * Drives the menu screens with taps and keys, and checks what they show, which sounds they play
 * and which screen follows. A test usually opens a screen through the fixture, acts on its
 * buttons, then steps a frame so that a requested scene change has happened before the running
 * layer is read. Progress, settings, store, window manager and audio are singletons the screens
 * read, so a test sets progress and switches before it opens the screen, and clears the recorded
 * audio before it counts clicks. Expected positions are worked out for a 1280 by 720 screen with y
 * growing upward.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KrAppInitLayer.h"
#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "game/KrGameScene.h"
#include "game/gui/HvFocusRing.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvMusicButton.h"
#include "game/gui/HvSaveNotice.h"
#include "game/gui/HvSoundButton.h"
#include "game/gui/HvWindow.h"
#include "scene/Sprite.h"
#include "storage/UserDefault.h"
#include "support/UiTest.h"
#include "ui/Widget.h"

namespace texts = hangets::texts;

namespace {

// The axes are compared apart, so a point may be off by the tolerance in x and in y at once. The
// default leaves room for float rounding in positions derived from fractions of the screen.
void expectNear(const eng::Vec2& got, const eng::Vec2& want, float tolerance = 0.05f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

class MenusTest : public UiTest {
protected:
    // The frame is stepped before the layer is looked up, so the caller gets a screen that is
    // already running. T has to be the layer type the scene holds; callers that go on to use the
    // pointer mostly assert it first.
    template <typename T>
    T* open(eng::Scene* scene) {
        eng::Director::instance().runWithScene(scene);
        stepFrames(1);
        return runningLayer<T>();
    }
    HvMainMenuScene* openMainMenu() { return open<HvMainMenuScene>(HvMainMenuScene::scene()); }
    HvLevelSelectScene* openLevelSelect() { return open<HvLevelSelectScene>(HvLevelSelectScene::scene()); }
    // A tap or key only asks for the next scene, so a frame has to pass before the running layer
    // is read. Comparing the result with an earlier pointer also tells an untouched screen from a
    // rebuilt one of the same type.
    template <typename T>
    T* nextScreen() {
        stepFrames(1);
        return runningLayer<T>();
    }
    // Raises the progress one level at a time and never lowers it: an index already reached
    // changes nothing. From a new installation's 2, a call with 6 unlocks four times. The index
    // must be one the progress can reach, or the loop does not end.
    static void unlockUpTo(int lastIndex) {
        while (KrPlayerInfo::instance()->lastLevelIndex() < lastIndex) KrPlayerInfo::instance()->onLevelUnlocked();
    }
    static eng::Sprite* firstSpriteOf(eng::Node* picture) {
        for (eng::Node* c : picture->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c)) return s;
        return nullptr;
    }
};

// --- main menu

TEST_F(MenusTest, MainMenuLayout) {
    HvMainMenuScene* menu = openMainMenu();
    ASSERT_NE(menu, nullptr);

    // Only the menu's direct children are collected, in child order. A sprite added straight to
    // the menu changes the count and can move the logo away from index 1.
    std::vector<eng::Sprite*> pictures;
    for (eng::Node* c : menu->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(c)) pictures.push_back(s);
    ASSERT_EQ(pictures.size(), 2u);  // background, logo
    EXPECT_NEAR(screenBox(pictures[0]).size.width, 1280, 0.01f);
    // The centres are fractions of the height: 468 is 0.65 of 720 for the logo, and 144 further
    // down is 0.2 for the play button.
    expectNear(screenCentre(pictures[0]), {640, 360});
    EXPECT_FLOAT_EQ(pictures[1]->getScale(), 0.8f);
    expectNear(screenCentre(pictures[1]), {640, 468});

    const eng::Rect play = screenBox(menu->playButton());
    EXPECT_NEAR(play.size.height, 720 * 0.16f, 0.01f);
    expectNear(screenCentre(menu->playButton()), {640, 144});
    EXPECT_EQ(menu->playButton()->getTag(), HvMainMenuScene::BTN_PLAY);

    // Toggles a tenth of the height tall in the bottom-right corner, music 1.25 widths left or
    // a finger's box and a tenth more (0.125 of the height, times 1.1), whichever is more.
    EXPECT_NEAR(menu->soundButton()->getScale(), 0.75f, 1e-6f);
    // Here the finger's figure wins: 90 * 1.1 = 99 against 72 * 1.25 = 90. Music is therefore
    // centred at 1280 - 72 - 99 = 1109, and both toggles at y = 57.6. With touch boxes 90 wide,
    // that leaves a gap of 9 between them.
    expectNear(screenCentre(menu->soundButton()->touchArea()), {1280 - 72, 72 * 0.8f});
    expectNear(screenCentre(menu->musicButton()->touchArea()), {1280 - 72 - 720 * 0.125f * 1.1f, 72 * 0.8f});
}

TEST_F(MenusTest, MainMenuStartsTheMenuMusicOnce) {
    openMainMenu();
    // Only part of the path is matched, so a folder in front of it does not matter.
    EXPECT_NE(audio().currentMusic().find("sounds/menu.mp3"), std::string::npos);
    EXPECT_EQ(KrSoundManager::instance()->currentMusic(), KrSoundManager::MUSIC_MENU);
    // Counted after the first menu has started its music, so any further call must come from the
    // second menu.
    const int starts = audio().countOf("playMusic");
    eng::Director::instance().replaceScene(HvMainMenuScene::scene());
    stepFrames(1);
    EXPECT_EQ(audio().countOf("playMusic"), starts);  // already playing: not restarted
}

TEST_F(MenusTest, PlayLeadsToTheLevelSelectionWithAClick) {
    HvMainMenuScene* menu = openMainMenu();
    audio().clear();
    tapNode(menu->playButton());
    EXPECT_EQ(sounds("sounds/button"), 1);
    EXPECT_NE(nextScreen<HvLevelSelectScene>(), nullptr);
}

TEST_F(MenusTest, TheBackKeyDoesNothingOnTheMainMenu) {
    HvMainMenuScene* menu = openMainMenu();
    audio().clear();
    // Both halves of the key stroke are sent, because a screen may act on the release alone, as
    // the level selection does.
    key(eng::KeyCode::Back, true);
    key(eng::KeyCode::Back, false);
    // The same pointer is expected, so a menu rebuilt by the key would fail here too.
    EXPECT_EQ(nextScreen<HvMainMenuScene>(), menu);
    EXPECT_EQ(sounds("sounds/button"), 0);
}

TEST_F(MenusTest, MainMenuTogglesShowAndChangeTheSwitches) {
    // Switched off before the menu is built, so the button has to take its first state from the
    // settings and not from a default.
    KrAppSettings::instance()->setSoundEnabled(false);
    HvMainMenuScene* menu = openMainMenu();
    EXPECT_FALSE(menu->soundButton()->isActive());
    EXPECT_TRUE(menu->musicButton()->isActive());

    tapNode(menu->soundButton()->touchArea());
    EXPECT_TRUE(KrAppSettings::instance()->isSoundEnabled());
    // The fallback is false, so a key that was never stored fails the check instead of passing by
    // default.
    EXPECT_TRUE(eng::UserDefault::instance().getBool("soundEnabled", false));
    EXPECT_TRUE(menu->musicButton()->isActive());  // its neighbour kept out of it

    tapNode(menu->musicButton()->touchArea());
    EXPECT_FALSE(KrAppSettings::instance()->isMusicEnabled());
    EXPECT_EQ(audio().currentMusic(), "");
    EXPECT_TRUE(menu->soundButton()->isActive());
}

// --- level selection

TEST_F(MenusTest, ANewInstallationShowsThreeOpenLevelsAndTheUnlockButton) {
    HvLevelSelectScene* select = openLevelSelect();
    ASSERT_NE(select, nullptr);
    const auto& levels = select->levelButtons();
    ASSERT_EQ(levels.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        eng::MenuItem* item = levels[size_t(i)];
        EXPECT_EQ(item->getTag(), i);
        // A new installation's last level index is 2, so indices 0 to 2 are open and 3 to 29 are
        // locked.
        const bool locked = i >= 3;
        EXPECT_EQ(select->isLocked(i), locked);
        EXPECT_TRUE(item->isEnabled());  // a locked level still answers a tap
        // A menu item holds one picture for rest and one for the pressed state. Both are checked,
        // or a locked level could show its number while a finger is on it.
        for (eng::Node* picture : {item->getNormalImage(), item->getSelectedImage()}) {
            // The tile and the number; a locked one shows a lock instead of the number.
            ASSERT_EQ(picture->getChildrenCount(), locked ? 3u : 2u);
            auto* tile = dynamic_cast<eng::Sprite*>(picture->getChildren()[0]);
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->getOpacity(), 255);  // opaque: the sea never shows through
            EXPECT_EQ(tile->getColor(), locked ? eng::Color3B(150, 150, 150) : eng::Color3B::WHITE);
            // The children are read by position: tile, number, then the lock if there is one. The
            // number of a locked level is still there with its text set, only hidden, so the order
            // in which they are added matters to this test.
            auto* number = dynamic_cast<eng::Label*>(picture->getChildren()[1]);
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->getString(), std::to_string(i + 1));
            EXPECT_TRUE(number->isBitmapFont());
            EXPECT_EQ(number->isVisible(), !locked);
            if (locked) {
                auto* lock = dynamic_cast<eng::Sprite*>(picture->getChildren()[2]);
                ASSERT_NE(lock, nullptr);
                EXPECT_EQ(lock->getOpacity(), 255);
                // Tile and lock are children of the same picture, so equal positions put the lock
                // on the tile without converting to screen coordinates.
                EXPECT_EQ(lock->getPosition(), tile->getPosition());
            }
        }
    }
    ASSERT_NE(select->unlockNextButton(), nullptr);
    EXPECT_EQ(select->unlockNextButton()->getTag(), HvLevelSelectScene::TAG_UNLOCK_NEXT);
    EXPECT_NE(labelWithText(select->unlockNextButton(), texts::current().unlockNext), nullptr);
    EXPECT_NE(audio().currentMusic().find("sounds/menu.mp3"), std::string::npos);
}

struct GridCell {
    int index;
    float x, y;  // screen centre
};
// The suite below also uses this text as the test's name, so it has to stay unique for each row
// and keep to letters, digits and underscores. Index 9 gives Level10.
void PrintTo(const GridCell& c, std::ostream* os) { *os << "Level" << c.index + 1; }

class LevelGridTest : public MenusTest, public ::testing::WithParamInterface<GridCell> {};

// The expected centres follow from the index: column = index % 10, row = index / 10. The grid
// starts 64 from the left with cells 1280 * 0.09 = 115.2 wide, and rows lie 720 * 4 / 24 = 120
// apart. Index 14 is column 4 of row 1, so x = 64 + 4.5 * 115.2 = 582.4 and y = 450, below the top
// row's 570.
TEST_P(LevelGridTest, LevelsRunLeftToRightInRowsOfTenFromTheTop) {
    HvLevelSelectScene* select = openLevelSelect();
    eng::MenuItem* item = select->levelButtons()[size_t(GetParam().index)];
    expectNear(screenCentre(item), {GetParam().x, GetParam().y}, 0.01f);
    // A cell is 0.09 of the width; the tile fills 0.85 of it.
    EXPECT_NEAR(screenBox(item).size.width, 1280 * 0.09f * 0.85f, 0.01f);
}

// The rows take both ends of the top row, the first cell after the wrap, two cells from the middle
// and the last level. An error in the wrap or in the spacing shows in at least one of them.
INSTANTIATE_TEST_SUITE_P(
    Grid, LevelGridTest,
    ::testing::Values(GridCell{0, 64 + 57.6f, 720 * 19 / 24.0f}, GridCell{9, 64 + 9.5f * 115.2f, 720 * 19 / 24.0f},
                      GridCell{10, 64 + 57.6f, 720 * 15 / 24.0f}, GridCell{14, 64 + 4.5f * 115.2f, 720 * 15 / 24.0f},
                      GridCell{24, 64 + 4.5f * 115.2f, 720 * 11 / 24.0f},
                      GridCell{29, 64 + 9.5f * 115.2f, 720 * 11 / 24.0f}),
    [](const ::testing::TestParamInfo<GridCell>& info) { return ::testing::PrintToString(info.param); });

TEST_F(MenusTest, BackAndUnlockButtonsShareTheBottomRow) {
    HvLevelSelectScene* select = openLevelSelect();
    eng::MenuItem* back = select->backButton();
    EXPECT_EQ(back->getTag(), HvLevelSelectScene::TAG_BACK);
    EXPECT_NEAR(screenBox(back).size.height, 108, 0.01f);
    expectNear(screenCentre(back), {96, 86.4f});
    // The arrow has to be a mirrored sprite, which is why the normal image is cast before its flip
    // is read.
    auto* arrow = dynamic_cast<eng::Sprite*>(back->getNormalImage());
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isFlippedX());

    eng::MenuItem* unlock = select->unlockNextButton();
    EXPECT_NEAR(screenBox(unlock).size.height, 108, 0.01f);  // as tall as the back button
    expectNear(screenCentre(unlock), {1280 * 0.775f, 86.4f});
}

// lastIndex counts from zero, so the open levels are one more: 10 gives 11. At 29 all thirty are
// open and nothing is left for the unlock button to do.
struct ProgressCase {
    int lastIndex;
    int openLevels;
    bool unlockShown;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << "LastIndex" << c.lastIndex; }

class LevelLocksTest : public MenusTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LevelLocksTest, OpenLevelsFollowTheProgressButTheFirstThreeAlwaysAre) {
    // Progress goes first, because the screen settles its locks when it is built.
    unlockUpTo(GetParam().lastIndex);
    HvLevelSelectScene* select = openLevelSelect();
    int open = 0;
    for (int i = 0; i < 30; ++i) open += select->isLocked(i) ? 0 : 1;
    EXPECT_EQ(open, GetParam().openLevels);
    // The count alone would accept gaps. Checking every index below it proves that the open levels
    // are the first ones in a row.
    for (int i = 0; i < open; ++i) EXPECT_FALSE(select->isLocked(i)) << i;
    EXPECT_EQ(select->unlockNextButton() != nullptr, GetParam().unlockShown);
}

INSTANTIATE_TEST_SUITE_P(Progress, LevelLocksTest,
                         ::testing::Values(ProgressCase{2, 3, true}, ProgressCase{3, 4, true},
                                           ProgressCase{10, 11, true}, ProgressCase{28, 29, true},
                                           ProgressCase{29, 30, false}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) {
                             return ::testing::PrintToString(info.param);
                         });

TEST_F(MenusTest, AnOpenLevelStartsTheGameAtItsIndex) {
    // Level index 6 would be locked on a new installation, and a tap on it would only shake it.
    unlockUpTo(6);
    HvLevelSelectScene* select = openLevelSelect();
    audio().clear();
    tapNode(select->levelButtons()[6]);
    EXPECT_EQ(sounds("sounds/button"), 1);
    KrGame* game = nextScreen<KrGame>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevelIndex(), 6);
}

TEST_F(MenusTest, ALockedLevelShakesAndKnocksWhenTappedAndOpensNothing) {
    HvLevelSelectScene* select = openLevelSelect();
    audio().clear();
    eng::MenuItem* locked = select->levelButtons()[3];
    // Taken before the first tap. If the second tap took the shifted place for home, the button
    // would end beside this point and the last position check would fail.
    const eng::Vec2 home = locked->getPosition();
    tapNode(locked);
    tapNode(locked);  // twice quickly: the shake starts again from home
    EXPECT_EQ(sounds("sounds/locked"), 2);
    EXPECT_EQ(sounds("sounds/button"), 0);
    EXPECT_EQ(nextScreen<HvLevelSelectScene>(), select);
    float farthest = 0;
    // The position is sampled frame by frame because the shake swings back through home: a single
    // sample could miss it. The bound is 1280 * 0.006 = 7.68 to either side, and y must not move
    // at all.
    for (int i = 0; i < 10; ++i) {
        stepFrames(1);
        farthest = std::max(farthest, std::abs(locked->getPositionX() - home.x));
        EXPECT_FLOAT_EQ(locked->getPositionY(), home.y);
    }
    EXPECT_GT(farthest, 3.0f);  // a visible shake (0.006 of the width at most)
    EXPECT_LE(farthest, 1280 * 0.006f + 0.01f);
    // Enough frames for the shake to end; after that the button must be exactly at home, not
    // merely near it.
    stepFrames(30);
    EXPECT_EQ(locked->getPosition(), home);
    EXPECT_EQ(runningLayer<HvLevelSelectScene>(), select);
}

// Each completed level's button shows its best score under a star.
TEST_F(MenusTest, CompletedLevelsShowTheirBestScore) {
    KrPlayerInfo* progress = KrPlayerInfo::instance();
    progress->recordScore(0, 2400);
    progress->recordScore(0, 1800);  // worse: the best stays
    // Zero is a score like any other: level index 1 must show "0", while index 2, never completed,
    // shows no label.
    progress->recordScore(1, 0);
    HvLevelSelectScene* select = openLevelSelect();
    const struct {
        int index;
        const char* shown;  // null: no score
    } rows[] = {{0, "2400"}, {1, "0"}, {2, nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        eng::MenuItem* item = select->levelButtons()[size_t(row.index)];
        for (eng::Node* picture : {item->getNormalImage(), item->getSelectedImage()}) {
            // The level number is a bitmap font label and the score is not, so the font kind tells
            // them apart without relying on child order.
            std::vector<eng::Label*> ttf;
            for (eng::Label* l : labelsUnder(picture))
                if (!l->isBitmapFont()) ttf.push_back(l);
            if (!row.shown) {
                EXPECT_TRUE(ttf.empty());
                continue;
            }
            ASSERT_EQ(ttf.size(), 1u);
            EXPECT_EQ(ttf[0]->getString(), row.shown);
            // Below the number, inside the tile.
            const eng::Rect tile = screenBox(picture->getChildren()[0]);
            // The label's own origin, turned into screen coordinates, must lie above the tile's
            // lower edge, so the text does not hang out below. The next check keeps its centre
            // under that of the number, child 1.
            const eng::Vec2 at = ttf[0]->convertToWorldSpace(eng::Vec2(0, 0));
            EXPECT_GT(at.y, tile.origin.y);
            EXPECT_LT(screenCentre(ttf[0]).y, screenCentre(picture->getChildren()[1]).y);
        }
    }
}

TEST_F(MenusTest, UnlockOpensExactlyOneMoreLevelAndRebuildsTheScreen) {
    HvLevelSelectScene* select = openLevelSelect();
    tapNode(select->unlockNextButton());
    // The progress changes within the tap itself; the new screen comes a frame later.
    EXPECT_EQ(KrPlayerInfo::instance()->lastLevelIndex(), 3);
    HvLevelSelectScene* rebuilt = nextScreen<HvLevelSelectScene>();
    ASSERT_NE(rebuilt, nullptr);
    // The old pointer is only compared here. Everything after this reads the rebuilt screen.
    EXPECT_NE(rebuilt, select);
    EXPECT_FALSE(rebuilt->isLocked(3));
    EXPECT_TRUE(rebuilt->isLocked(4));
}

TEST_F(MenusTest, TheLastUnlockOpensLevelThirtyAndTheButtonGoes) {
    unlockUpTo(28);
    HvLevelSelectScene* select = openLevelSelect();
    tapNode(select->unlockNextButton());
    HvLevelSelectScene* rebuilt = nextScreen<HvLevelSelectScene>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(rebuilt->isLocked(29));
    // Checked twice: the accessor returns null, and no item with the tag is left under the screen,
    // so the button is really gone and not just forgotten.
    EXPECT_EQ(rebuilt->unlockNextButton(), nullptr);
    EXPECT_EQ(itemWithTag(rebuilt, HvLevelSelectScene::TAG_UNLOCK_NEXT), nullptr);
}

struct BackCase {
    const char* name;
    bool byKey;
};
void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class LevelSelectBackTest : public MenusTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(LevelSelectBackTest, ReturnsToTheMainMenuWithAClick) {
    HvLevelSelectScene* select = openLevelSelect();
    audio().clear();
    if (GetParam().byKey) {
        // The press alone must stay silent. Acting on both halves of the stroke would give two
        // clicks and fail the count below.
        key(eng::KeyCode::Back, true);
        EXPECT_EQ(sounds("sounds/button"), 0);  // on release only
        key(eng::KeyCode::Back, false);
    } else {
        tapNode(select->backButton());
    }
    EXPECT_EQ(sounds("sounds/button"), 1);
    EXPECT_NE(nextScreen<HvMainMenuScene>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Back, LevelSelectBackTest,
                         ::testing::Values(BackCase{"BackButton", false}, BackCase{"BackKey", true}),
                         [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

// Only the back key leaves the level selection by itself: the arrows move the focus ring
// and the first Enter or Space shows it; the others do nothing there, pressed or released.
TEST_F(MenusTest, OtherKeysLeaveTheLevelSelectionWhereItIs) {
    HvLevelSelectScene* select = openLevelSelect();
    audio().clear();
    // The order matters: Enter comes before the arrows because the first Enter only shows the
    // ring. Once an arrow has shown it, Enter would press the level in focus and start the game.
    for (eng::KeyCode code : {eng::KeyCode::Other, eng::KeyCode::Enter, eng::KeyCode::Left, eng::KeyCode::Right,
                              eng::KeyCode::Up, eng::KeyCode::Down, eng::KeyCode::Other}) {
        // Each stroke is followed by a stepped frame, so a key that asked for another screen is
        // caught in its own round.
        key(code, true);
        key(code, false);
        EXPECT_EQ(nextScreen<HvLevelSelectScene>(), select) << static_cast<int>(code);
    }
    EXPECT_EQ(sounds("sounds/button"), 0);
}

// Without touching: the arrows walk the focus ring over the buttons, Enter presses.
TEST_F(MenusTest, KeysWalkFromTheMainMenuToLevelTwo) {
    // Only presses are sent in this test: the ring moves and Enter or Space act as the key goes
    // down, unlike the back key, which waits for the release.
    HvMainMenuScene* menu = openMainMenu();
    HvFocusRing* ring = menu->focusRing();
    EXPECT_FALSE(ring->isShown());  // a finger's player never sees it
    key(eng::KeyCode::Right, true);
    EXPECT_TRUE(ring->isShown());
    EXPECT_EQ(ring->focused(), menu->playButton());  // the first arrow shows where the focus is
    key(eng::KeyCode::Right, true);
    EXPECT_EQ(ring->focused(), menu->musicButton()->touchArea());
    key(eng::KeyCode::Right, true);
    EXPECT_EQ(ring->focused(), menu->soundButton()->touchArea());
    key(eng::KeyCode::Right, true);
    EXPECT_EQ(ring->focused(), menu->soundButton()->touchArea());  // nothing further that way
    const bool soundOn = KrAppSettings::instance()->isSoundEnabled();
    // Enter presses the toggle in focus and leaves the ring where it is, so a second one restores
    // the switch for the steps that follow.
    key(eng::KeyCode::Enter, true);
    EXPECT_NE(KrAppSettings::instance()->isSoundEnabled(), soundOn);
    key(eng::KeyCode::Enter, true);  // and back
    EXPECT_EQ(KrAppSettings::instance()->isSoundEnabled(), soundOn);
    // Two steps back, sound to music to play, the mirror of the way there.
    key(eng::KeyCode::Left, true);
    key(eng::KeyCode::Left, true);
    EXPECT_EQ(ring->focused(), menu->playButton());
    // The ring is drawn around the button in focus.
    const eng::Rect box = screenBox(menu->playButton());
    // The ring consists of four sprites, one for each side. Each must be visible with its origin
    // outside the button's box, yet no further than one button width from its middle in x.
    std::vector<eng::Sprite*> sides = nodesUnder<eng::Sprite>(ring);
    ASSERT_EQ(sides.size(), 4u);
    for (eng::Sprite* side : sides) {
        EXPECT_TRUE(side->isVisible());
        const eng::Vec2 at = side->convertToWorldSpace(eng::Vec2(0, 0));
        EXPECT_FALSE(box.containsPoint(at)) << "a side of the ring lies on the button";
        EXPECT_NEAR(at.x, box.midX(), box.size.width) << "a side of the ring is far from the button";
    }
    key(eng::KeyCode::Space, true);

    HvLevelSelectScene* select = nextScreen<HvLevelSelectScene>();
    ASSERT_NE(select, nullptr);
    // As on the menu, the first arrow does not move the focus, it only shows it. The Left after it
    // goes from index 2 to index 1, which is the level the game must open.
    key(eng::KeyCode::Right, true);  // shows the ring on the furthest level open: level 3 at first
    ASSERT_EQ(KrPlayerInfo::instance()->lastLevelIndex(), 2);
    EXPECT_EQ(select->focusRing()->focused(), select->levelButtons()[2]);
    key(eng::KeyCode::Left, true);
    EXPECT_EQ(select->focusRing()->focused(), select->levelButtons()[1]);
    key(eng::KeyCode::Enter, true);
    stepFrames(1);
    KrGame* game = runningLayer<KrGame>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLevelIndex(), 1);
}

// A plain window, to pause the level selection.
class PlainWindow : public HvWindow {
public:
    static PlainWindow* create() { return eng::createAutoreleased(new PlainWindow()); }
};

TEST_F(MenusTest, TheLevelSelectionIgnoresItsButtonsWhileAWindowPausesIt) {
    HvLevelSelectScene* select = openLevelSelect();
    // The level selection has to be registered as the window manager's container, or showing a
    // window would not pause it.
    EXPECT_EQ(HvWindowManager::instance()->container(), select);
    PlainWindow* w = PlainWindow::create();
    HvWindowManager::instance()->showWindow(w);
    EXPECT_TRUE(select->isPausedByWindow());
    audio().clear();
    tapNode(select->levelButtons()[0]);
    tapNode(select->backButton());
    // A frame is stepped before the check, so a tap that had slipped past the pause would show as
    // a new screen.
    EXPECT_EQ(nextScreen<HvLevelSelectScene>(), select);
    EXPECT_EQ(sounds("sounds/button"), 0);

    w->close();
    // The same tap that did nothing under the window now starts the game, which shows that the
    // pause and not a missed button held it back.
    tapNode(select->levelButtons()[0]);
    EXPECT_NE(nextScreen<KrGame>(), nullptr);
}

// --- saves that fail

// While the progress cannot be saved the main menu and the level-complete window say so,
// and the notice goes once a save works again.
TEST_F(MenusTest, WhileProgressCannotBeSavedTheMenuAndTheCompleteWindowSaySo) {
    namespace fs = std::filesystem;
    // The store gets a folder of its own, so the test can break and restore it without touching
    // the rest of the data directory.
    const fs::path folder = dataDir() / "folder";
    fs::create_directories(folder);
    eng::UserDefault& store = eng::UserDefault::instance();
    store.setFilePath((folder / "store.txt").string());
    HvMainMenuScene* menu = openMainMenu();
    ASSERT_NE(menu->saveNotice(), nullptr);
    EXPECT_FALSE(menu->saveNotice()->isShown());
    // The label exists even while the notice is hidden; a failed save only makes it visible.
    EXPECT_NE(labelWithText(menu->saveNotice(), texts::current().progressNotSaved), nullptr);

    // The data folder turns into a plain file: every save fails from now on.
    fs::remove_all(folder);
    std::ofstream(folder.string()) << "not a folder";
    // Holds back whatever the failing saves print, until the matching call further down ends the
    // capture and drops the text.
    testing::internal::CaptureStderr();
    // Any save would do: the toggle writes its switch to the store, and that write fails. The
    // frame after it lets the open menu pick up the result.
    tapNode(menu->soundButton()->touchArea());
    stepFrames(1);
    EXPECT_TRUE(menu->saveNotice()->isShown());

    // Created after the failure and checked without a frame, so the window has to read the save
    // state as it is built.
    HvLevelCompleteWindow* done = HvLevelCompleteWindow::create(2, 3600);
    ASSERT_NE(done->saveNotice(), nullptr);
    EXPECT_TRUE(done->saveNotice()->isShown());

    // The plain file must go before the folder can take its name again. The toggle is then tapped
    // once more, as the notice goes only after a save that works.
    fs::remove(folder);
    fs::create_directories(folder);
    tapNode(menu->soundButton()->touchArea());
    stepFrames(1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(menu->saveNotice()->isShown());
    // A new window is made for this check, as the state it shows is the one found when it is
    // created.
    EXPECT_FALSE(HvLevelCompleteWindow::create(2, 3600)->saveNotice()->isShown());
}

// --- start-up

TEST_F(MenusTest, StartUpInitialisesEverythingAndOpensTheMainMenu) {
    // As on a fresh installation: nothing initialised yet.
    HvWindowManager::releaseInstance();
    // The singletons made by the fixture are dropped, so the start-up layer has to set them up
    // itself. Otherwise the test would pass on what was already there.
    KrAppSettings::releaseInstance();
    KrPlayerInfo::releaseInstance();
    eng::UserDefault& store = eng::UserDefault::instance();
    // The store has been saving before this point, so only the difference counts.
    const unsigned long savesBefore = store.saveCount();

    eng::Director::instance().runWithScene(KrAppInitLayer::scene());
    // The start-up layer is still the running one here. The main menu follows a frame later, so
    // the save count covers the start-up alone.
    EXPECT_NE(runningLayer<KrAppInitLayer>(), nullptr);
    // Four switches and the progress are written back, in one save.
    EXPECT_EQ(store.saveCount() - savesBefore, 1u);
    EXPECT_EQ(KrAppSettings::visibleSize(), eng::Size(1280, 720));
    for (const char* k : {"soundEnabled", "musicEnabled", "trajectoryCount", "trajectoryEnabled"})
        EXPECT_TRUE(store.hasKey(k)) << k;

    HvMainMenuScene* menu = nextScreen<HvMainMenuScene>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->soundButton()->isActive());
    EXPECT_TRUE(menu->musicButton()->isActive());
    // Index 2 is where a new player starts: the level selection opened below must have index 2
    // open and index 3 locked.
    EXPECT_EQ(KrPlayerInfo::instance()->lastLevelIndex(), 2);

    tapNode(menu->playButton());
    HvLevelSelectScene* select = nextScreen<HvLevelSelectScene>();
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->isLocked(2));
    EXPECT_TRUE(select->isLocked(3));
}

}  // namespace
