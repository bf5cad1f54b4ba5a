/*
 * Checks that changed settings reach the store and the audio, and that stored values win over the
 * defaults. A settings test starts the app, flips a switch in KrAppSettings and then looks at
 * UserDefault or the recorded audio calls; values meant to be found at start-up go into the store
 * before startApp(). The rest pins number conversions, which need no app, and the fitting of the
 * design frame to a wide screen.
 */
#include <climits>
#include <cmath>

#include "KrUnits.h"
#include "storage/UserDefault.h"
#include "support/GameTest.h"

namespace {

class SettingsTest : public GameTest {};

TEST_F(SettingsTest, FreshInstallationDefaultsAreWrittenBackAtStartUp) {
    startApp();
    KrAppSettings* s = KrAppSettings::instance();
    EXPECT_TRUE(s->isSoundEnabled());
    EXPECT_TRUE(s->isMusicEnabled());
    EXPECT_EQ(s->trajectoryCount(), 3);
    EXPECT_FALSE(s->isTrajectoryEnabled());

    // Every switch is on disk after start-up: a new store reading the same file sees them.
    eng::UserDefault& store = eng::UserDefault::instance();
    store.setFilePath(store.filePath());
    // hasKey() tells a written value from a missing one; a getter would hide the gap behind its
    // default.
    for (const char* key : {"soundEnabled", "musicEnabled", "trajectoryCount", "trajectoryEnabled"})
        EXPECT_TRUE(store.hasKey(key)) << key;
    EXPECT_EQ(store.getInt("trajectoryCount", 0), 3);
}

TEST_F(SettingsTest, StoredValuesWinOverDefaultsAndStayAsTheyAre) {
    eng::UserDefault& store = eng::UserDefault::instance();
    // All three differ from the fresh defaults (true, 3, false), so a default written over one of
    // them would show.
    store.setBool("soundEnabled", false);
    store.setInt("trajectoryCount", -12);  // not validated
    store.setBool("trajectoryEnabled", true);
    store.flush();
    startApp();
    EXPECT_FALSE(KrAppSettings::instance()->isSoundEnabled());
    EXPECT_EQ(KrAppSettings::instance()->trajectoryCount(), -12);
    EXPECT_TRUE(KrAppSettings::instance()->isTrajectoryEnabled());
}

TEST_F(SettingsTest, StartingWithMusicOnPlaysNothingUntilAScreenAsksForMusic) {
    startApp();
    EXPECT_EQ(audio().countOf("playMusic"), 0);
}

TEST_F(SettingsTest, MusicSwitchRestartsTheCurrentTrackOnlyWhenTurnedBackOn) {
    startApp();
    KrSoundManager::instance()->playMusic(KrSoundManager::MUSIC_MENU, false);
    ASSERT_EQ(audio().countOf("playMusic", "sounds/menu.mp3"), 1);

    KrAppSettings::instance()->setMusicEnabled(true);  // already on: no restart
    EXPECT_EQ(audio().countOf("playMusic", "sounds/menu.mp3"), 1);

    KrAppSettings::instance()->setMusicEnabled(false);
    // The player is silent while the sound manager keeps the track's id, which is what the switch
    // starts again below.
    EXPECT_EQ(audio().currentMusic(), "");
    EXPECT_EQ(KrSoundManager::instance()->currentMusic(), KrSoundManager::MUSIC_MENU);  // remembered

    KrAppSettings::instance()->setMusicEnabled(true);
    EXPECT_EQ(audio().countOf("playMusic", "sounds/menu.mp3"), 2);
}

TEST_F(SettingsTest, SoundSwitchOffStopsPlayingEffects) {
    startApp();
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_CANNON, false);
    KrAppSettings::instance()->setSoundEnabled(false);
    EXPECT_EQ(audio().countOf("stopAllEffects"), 1);
    // The fallback is true, so false can only have come from the store.
    EXPECT_FALSE(eng::UserDefault::instance().getBool("soundEnabled", true));
}

TEST_F(SettingsTest, TrajectoryCountGoesBelowZero) {
    startApp();
    KrAppSettings::instance()->setTrajectoryCount(0);
    KrAppSettings::instance()->addTrajectoryCount(-1);
    EXPECT_EQ(KrAppSettings::instance()->trajectoryCount(), -1);
    EXPECT_EQ(eng::UserDefault::instance().getInt("trajectoryCount", 0), -1);
}

TEST_F(SettingsTest, TrajectoryCountSaturatesAtTheEndsOfTheStoredRange) {
    startApp();
    KrAppSettings* s = KrAppSettings::instance();
    // A store may hold any int; one use more must not overflow.
    for (int round = 0; round < 2; ++round) {
        // INT_MIN - 1 does not exist as an int, and signed overflow is undefined behaviour, so the
        // count has to stop here.
        s->setTrajectoryCount(INT_MIN);
        s->addTrajectoryCount(-1);
        EXPECT_EQ(s->trajectoryCount(), INT_MIN);
    }
    EXPECT_EQ(eng::UserDefault::instance().getInt("trajectoryCount", 0), INT_MIN);
    s->setTrajectoryCount(INT_MIN + 1);
    // One step is left and five are asked for: the count stops at the end instead of wrapping to a
    // large positive number.
    s->addTrajectoryCount(-5);
    EXPECT_EQ(s->trajectoryCount(), INT_MIN);
    s->setTrajectoryCount(INT_MAX);
    s->addTrajectoryCount(1);
    EXPECT_EQ(s->trajectoryCount(), INT_MAX);
    s->addTrajectoryCount(-1);
    EXPECT_EQ(s->trajectoryCount(), INT_MAX - 1);
}

// The levels and their stored shot plans were tuned with this factor, not 1/30: every
// other test converts through the same constant, so this is the one that pins it.
TEST(Units, PixelsToMetresIsAHairBelowOneThirtieth) {
    EXPECT_EQ(kMetresPerPixel, 0.0333333f);
    EXPECT_FLOAT_EQ(ptm(30), 0.999999f);
    EXPECT_NE(ptm(30), 1.0f);
    // Exactly 30, so the two conversions are not quite inverses: 1 / 0.0333333 would be about
    // 30.00003.
    EXPECT_EQ(mtp(1.0f), 30.0f);
    EXPECT_EQ(static_cast<float>(radiansToDegrees(-kPi / 2)), -90.0f);
    EXPECT_EQ(static_cast<float>(degreesToRadians(180.0)), static_cast<float>(kPi));
}

class WideScreenTest : public GameTest {
protected:
    WideScreenTest() : GameTest(eng::Size(1920, 1080)) {}
};

TEST_F(WideScreenTest, DesignFrameIsFittedToTheScreenHeightAndCentred) {
    startApp();
    // The 640x480 frame is scaled by 1080 / 480 = 2.25, which makes it 1440 wide and leaves (1920
    // - 1440) / 2 = 240 on each side.
    EXPECT_NEAR(hangets::getRealWidth(), 1440.0f, 1e-3f);
    EXPECT_NEAR(hangets::convertX(0.5f), 960.0f, 1e-3f);
    EXPECT_NEAR(hangets::convertX(0.0f), 240.0f, 1e-3f);
    EXPECT_EQ(KrAppSettings::visibleSize(), eng::Size(1920, 1080));
    EXPECT_EQ(KrAppSettings::fullSize(), eng::Size(1920, 1080));
}

}  // namespace
