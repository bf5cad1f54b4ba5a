/*
 * Checks the sound and music toggles by placing them in an otherwise empty scene, touching them
 * and reading the result back. One parameterised test takes each kind from each starting state
 * through a press there and back, comparing the button, the live setting, the stored value, the
 * visible icon and the click sound. The other tests pin single rules, such as the touch box or the
 * restart of the track. A switch has to be set before its toggle is placed, since the toggle is
 * expected to start from it.
 */
#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "game/gui/HvGuiIcons.h"
#include "game/gui/HvMusicButton.h"
#include "game/gui/HvSoundButton.h"
#include "storage/UserDefault.h"
#include "support/UiTest.h"
#include "ui/Widget.h"

namespace {

enum class Kind { Sound, Music };

struct ToggleCase {
    const char* name;
    Kind kind;
    bool switchOn;
    eng::Rect shownCell;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ToggleCase; without it a failure would print the struct's raw bytes.
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class TogglesTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
    }
    static bool switchOf(Kind kind) {
        return kind == Kind::Sound ? KrAppSettings::instance()->isSoundEnabled()
                                   : KrAppSettings::instance()->isMusicEnabled();
    }
    static void setSwitch(Kind kind, bool on) {
        if (kind == Kind::Sound)
            KrAppSettings::instance()->setSoundEnabled(on);
        else
            KrAppSettings::instance()->setMusicEnabled(on);
    }
    static bool storedSwitch(Kind kind) {
        // The fallback is the opposite of the live switch, so a value that was never written
        // cannot pass for a stored one: with sound just switched off, a missing key reads as true
        // and the comparison with false fails.
        return eng::UserDefault::instance().getBool(kind == Kind::Sound ? "soundEnabled" : "musicEnabled",
                                                    !switchOf(kind));
    }
    HvStateButton* place(Kind kind, eng::Vec2 at, float scale = 1) {
        HvStateButton* b = kind == Kind::Sound ? static_cast<HvStateButton*>(HvSoundButton::create())
                                               : static_cast<HvStateButton*>(HvMusicButton::create());
        b->setScale(scale);
        b->setPosition(at);
        scene->addChild(b);
        return b;
    }
    // The cell the toggle shows: the icon of the two that is opaque.
    static eng::Rect shownCell(HvStateButton* b) {
        // Equal opacities would mean that both icons or neither are showing. The check is not
        // fatal, so a cell is still returned: the active icon's if it is at 255, otherwise the
        // inactive one's.
        EXPECT_NE(b->inactiveImage()->getOpacity(), b->activeImage()->getOpacity());
        return b->activeImage()->getOpacity() == 255 ? b->activeImage()->getTextureRect()
                                                     : b->inactiveImage()->getTextureRect();
    }

    eng::Scene* scene = nullptr;
};

class ToggleStateTest : public TogglesTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleStateTest, StartsInTheSwitchsStateAndAPressFlipsAndPersistsIt) {
    const ToggleCase& c = GetParam();
    setSwitch(c.kind, c.switchOn);
    // Cleared after the switch is set, so the click count below holds nothing that setting the
    // switch may have played.
    audio().clear();
    HvStateButton* b = place(c.kind, {300, 300});

    EXPECT_EQ(b->isActive(), c.switchOn);
    EXPECT_EQ(shownCell(b), c.shownCell);
    EXPECT_EQ(b->getContentSize(), eng::Size(96, 96));
    EXPECT_EQ(b->getAnchorPoint(), eng::Vec2(0, 0));  // placed by its centre all the same

    tapNode(b->touchArea());
    EXPECT_EQ(b->isActive(), !c.switchOn);
    EXPECT_EQ(switchOf(c.kind), !c.switchOn);
    EXPECT_EQ(storedSwitch(c.kind), !c.switchOn);
    EXPECT_FALSE(shownCell(b) == c.shownCell);
    // The click comes after the change: silent when sound has just been switched off.
    const bool soundOnNow = KrAppSettings::instance()->isSoundEnabled();
    // The expected count comes from the live setting because the music cases say nothing about
    // sound. For SoundOn the press ends in silence and 0 clicks, for SoundOff with sound and 1
    // click.
    EXPECT_EQ(sounds("sounds/button"), soundOnNow ? 1 : 0);

    tapNode(b->touchArea());
    EXPECT_EQ(b->isActive(), c.switchOn);
    EXPECT_EQ(storedSwitch(c.kind), c.switchOn);
    EXPECT_EQ(shownCell(b), c.shownCell);
}

INSTANTIATE_TEST_SUITE_P(Toggles, ToggleStateTest,
                         ::testing::Values(ToggleCase{"SoundOn", Kind::Sound, true, HvGuiIcons::SOUND_ON},
                                           ToggleCase{"SoundOff", Kind::Sound, false, HvGuiIcons::SOUND_OFF},
                                           ToggleCase{"MusicOn", Kind::Music, true, HvGuiIcons::MUSIC_ON},
                                           ToggleCase{"MusicOff", Kind::Music, false, HvGuiIcons::MUSIC_OFF}),
                         [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

TEST_F(TogglesTest, TheMusicToggleStopsTheTrackAndASecondPressRestartsIt) {
    KrSoundManager::instance()->playMusic(KrSoundManager::MUSIC_MENU, false);
    ASSERT_NE(audio().currentMusic().find("sounds/menu.mp3"), std::string::npos);
    HvStateButton* music = place(Kind::Music, {300, 300});

    tapNode(music->touchArea());
    EXPECT_EQ(audio().currentMusic(), "");
    EXPECT_EQ(shownCell(music), HvGuiIcons::MUSIC_OFF);
    EXPECT_EQ(KrSoundManager::instance()->currentMusic(), KrSoundManager::MUSIC_MENU);  // remembered

    // Taken after the stop, so the start at the top of the test is not counted and exactly one new
    // start is required.
    const int starts = audio().countOf("playMusic");
    tapNode(music->touchArea());
    EXPECT_EQ(audio().countOf("playMusic"), starts + 1);
    EXPECT_NE(audio().currentMusic().find("sounds/menu.mp3"), std::string::npos);
}

TEST_F(TogglesTest, SwitchingSoundOffStopsPlayingEffects) {
    HvStateButton* sound = place(Kind::Sound, {300, 300});
    const int stops = audio().countOf("stopAllEffects");
    tapNode(sound->touchArea());
    EXPECT_EQ(audio().countOf("stopAllEffects"), stops + 1);
}

// Counts its state changes.
class CountingToggle : public HvStateButton {
public:
    static CountingToggle* create() {
        return eng::createAutoreleased(new CountingToggle(), eng::ImageView::create(HvGuiIcons::SHEET),
                                       eng::ImageView::create(HvGuiIcons::SHEET));
    }
    void onStateChange() override { ++changes; }
    int changes = 0;
};

// A new toggle is inactive, so the first call changes nothing. Then true, true counts once and the
// final false brings the count to 2.
TEST_F(TogglesTest, SettingTheStateItAlreadyHasReportsNoChange) {
    CountingToggle* t = CountingToggle::create();
    t->setIsActive(false);
    EXPECT_EQ(t->changes, 0);
    t->setIsActive(true);
    t->setIsActive(true);
    EXPECT_EQ(t->changes, 1);
    t->setIsActive(false);
    EXPECT_EQ(t->changes, 2);
}

TEST_F(TogglesTest, OnlyATouchThatEndsOnTheIconFlipsIt) {
    HvStateButton* sound = place(Kind::Sound, {300, 300});
    using T = eng::PlatformEvent::Type;

    // The icon is 96 pixels wide around (300, 300), so it reaches from 252 to 348 each way: x =
    // 500 is well off it, while (310, 290) is a small drift that still counts as a tap.
    touch(T::TouchBegan, {300, 300});
    EXPECT_TRUE(sound->isActive());  // not on the way down
    touch(T::TouchCancelled, {300, 300});
    EXPECT_TRUE(sound->isActive());

    touch(T::TouchBegan, {300, 300});
    touch(T::TouchMoved, {500, 300});
    touch(T::TouchEnded, {500, 300});
    EXPECT_TRUE(sound->isActive());  // lifted off the icon

    touch(T::TouchBegan, {300, 300});
    touch(T::TouchMoved, {310, 290});
    touch(T::TouchEnded, {310, 290});
    EXPECT_FALSE(sound->isActive());
}

TEST_F(TogglesTest, TheTouchAreaIsTheIconScaledWithTheToggle) {
    HvStateButton* sound = place(Kind::Sound, {300, 300}, 0.5f);  // a 48-pixel icon
    // 96 * 0.5 gives 48, and half of that on each side of 300 puts the edges at 276 and 324.
    const eng::Rect box = screenBox(sound->touchArea());
    EXPECT_NEAR(box.origin.x, 276, 0.01f);
    EXPECT_NEAR(box.origin.y, 276, 0.01f);
    EXPECT_NEAR(box.size.width, 48, 0.01f);
    EXPECT_NEAR(box.size.height, 48, 0.01f);

    tap({300 + 30, 300});  // beside the icon, inside what the whole sheet would cover
    EXPECT_TRUE(sound->isActive());
    // (322, 278) lies 2 pixels inside the right and lower edges, while the tap before it, at x =
    // 330, was 6 pixels past the right one.
    tap({300 + 22, 300 - 22});
    EXPECT_FALSE(sound->isActive());
}

TEST_F(TogglesTest, NeighbouringTogglesEachTakeOnlyTheirOwnTaps) {
    // As on the main menu: music 1.25 icon widths left of sound.
    HvStateButton* sound = place(Kind::Sound, {1000, 100}, 0.75f);
    // Each icon is 96 * 0.75 = 72 pixels wide and the centres are 90 apart, so music ends at 946
    // and sound begins at 964, leaving 18 pixels between them.
    HvStateButton* music = place(Kind::Music, {1000 - 96 * 0.75f * 1.25f, 100}, 0.75f);

    tapNode(sound->touchArea());
    EXPECT_FALSE(sound->isActive());
    EXPECT_TRUE(music->isActive());

    tapNode(music->touchArea());
    EXPECT_FALSE(sound->isActive());
    EXPECT_FALSE(music->isActive());
}

}  // namespace
