#include "support/GameTest.h"
#include "storage/UserDefault.h"

namespace {

class SoundManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        startApp();
        audio().clear();
    }
    KrSoundManager* sound() { return KrSoundManager::instance(); }
    int menuStarts() { return audio().countOf("playMusic", "assets/sounds/menu.mp3"); }
};

TEST_F(SoundManagerTest, EffectsPlayByKindWithTheirFileNames) {
    struct Case {
        KrSoundManager::SoundType kind;
        const char* file;
    };
    const Case cases[] = {
        {KrSoundManager::SOUND_BUTTON, "sounds/button.mp3"},
        {KrSoundManager::SOUND_CANNON, "sounds/cannon.mp3"},
        {KrSoundManager::SOUND_SAVED_0, "sounds/pirate_saved_0.mp3"},
        {KrSoundManager::SOUND_SAVED_5, "sounds/pirate_saved_5.mp3"},
        {KrSoundManager::SOUND_BONUS, "sounds/bonus.mp3"},
        {KrSoundManager::SOUND_WIN, "sounds/win.mp3"},
        {KrSoundManager::SOUND_LOOSE, "sounds/loose.mp3"},
        {KrSoundManager::SOUND_DIED_0, "sounds/pirate_died_0.mp3"},
        {KrSoundManager::SOUND_DIED_2, "sounds/pirate_died_2.mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(sound()->playSound(c.kind, false), 0u) << c.file;
        EXPECT_EQ(audio().countOf("playEffect", c.file), 1) << c.file;
    }
    // Variants are picked arithmetically, so they must stay consecutive.
    EXPECT_EQ(KrSoundManager::SOUND_SAVED_5 - KrSoundManager::SOUND_SAVED_0, 5);
    EXPECT_EQ(KrSoundManager::SOUND_DIED_2 - KrSoundManager::SOUND_DIED_0, 2);
}

TEST_F(SoundManagerTest, SoundSwitchOffPlaysNothing) {
    KrAppSettings::instance()->setSoundEnabled(false);
    EXPECT_EQ(sound()->playSound(KrSoundManager::SOUND_BUTTON, false), 0u);
    EXPECT_EQ(audio().countOf("playEffect"), 0);
}

TEST_F(SoundManagerTest, SameMusicTwiceStartsOnceUnlessForced) {
    sound()->playMusic(KrSoundManager::MUSIC_MENU, false);
    sound()->playMusic(KrSoundManager::MUSIC_MENU, false);
    EXPECT_EQ(menuStarts(), 1);
    sound()->playMusic(KrSoundManager::MUSIC_MENU, true);
    EXPECT_EQ(menuStarts(), 2);
    EXPECT_TRUE(audio().calls().back().loop);
}

TEST_F(SoundManagerTest, MusicChosenWhileSwitchedOffStartsWhenSwitchedOn) {
    KrAppSettings::instance()->setMusicEnabled(false);
    sound()->playMusic(KrSoundManager::MUSIC_LEVEL, false);
    EXPECT_EQ(audio().countOf("playMusic"), 0);
    EXPECT_EQ(sound()->currentMusic(), KrSoundManager::MUSIC_LEVEL);
    KrAppSettings::instance()->setMusicEnabled(true);
    EXPECT_EQ(audio().countOf("playMusic", "sounds/level.mp3"), 1);
}

TEST_F(SoundManagerTest, StopMusicForgetsTheKindOnlyWhenAskedTo) {
    sound()->playMusic(KrSoundManager::MUSIC_MENU, false);
    sound()->stopMusic(false);
    sound()->playMusic(KrSoundManager::MUSIC_MENU, false);
    EXPECT_EQ(menuStarts(), 1);  // still the current kind: no restart

    sound()->stopMusic(true);
    EXPECT_EQ(sound()->currentMusic(), KrSoundManager::MUSIC_NONE);
    sound()->playMusic(KrSoundManager::MUSIC_MENU, false);
    EXPECT_EQ(menuStarts(), 2);
}

TEST_F(SoundManagerTest, MusicNoneStopsTheTrackAndStartsNothing) {
    sound()->playMusic(KrSoundManager::MUSIC_MENU, false);
    sound()->playMusic(KrSoundManager::MUSIC_NONE, false);
    EXPECT_EQ(audio().currentMusic(), "");
    EXPECT_EQ(audio().countOf("playMusic"), 1);
}

}  // namespace
