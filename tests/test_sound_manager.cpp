/*
 * Checks KrSoundManager through the calls it leaves in the audio log: which file each effect kind
 * plays, and when music starts, stops or is left running. The on/off switches are in
 * KrAppSettings; turning one changes what the manager plays, while the chosen music kind is kept
 * in the manager even when nothing is heard.
 */
#include <algorithm>
#include <iterator>
#include <string>

#include "storage/UserDefault.h"
#include "support/GameTest.h"

namespace {

class SoundManagerTest : public GameTest {
protected:
    // The log is cleared last, because starting the app may log audio calls of its own and the
    // tests compare exact counts.
    void SetUp() override {
        GameTest::SetUp();
        startApp();
        audio().clear();
    }
    KrSoundManager* sound() { return KrSoundManager::instance(); }
    int menuStarts() { return audio().countOf("playMusic", "assets/sounds/menu.mp3"); }
};

// Kinds count from 1 in the order of files, so kind 3 is files[2], pirate_saved_0, and kind 12 is
// files[11], pirate_died_0. Moving an entry would break the number ranges that callers pick from.
TEST_F(SoundManagerTest, EveryEffectKindPlaysItsOwnFile) {
    // Callers name kinds by number (3 + random % 6 for a rescue, 12 + random % 3 for a death).
    const char* const files[] = {
        "sounds/button.mp3",         "sounds/cannon.mp3",
        "sounds/pirate_saved_0.mp3", "sounds/pirate_saved_1.mp3",
        "sounds/pirate_saved_2.mp3", "sounds/pirate_saved_3.mp3",
        "sounds/pirate_saved_4.mp3", "sounds/pirate_saved_5.mp3",
        "sounds/bonus.mp3",          "sounds/win.mp3",
        "sounds/loose.mp3",          "sounds/pirate_died_0.mp3",
        "sounds/pirate_died_1.mp3",  "sounds/pirate_died_2.mp3",
        "sounds/locked.mp3",
    };
    constexpr int kKinds = static_cast<int>(std::size(files));
    for (int kind = 1; kind <= kKinds; ++kind) {
        const std::string file = files[kind - 1];
        audio().clear();
        EXPECT_NE(sound()->playSound(static_cast<KrSoundManager::SoundType>(kind), false), 0u) << kind;
        // ASSERT stops the test here, since front() on an empty log is undefined.
        ASSERT_EQ(audio().calls().size(), 1u) << kind;
        const eng::AudioCall& call = audio().calls().front();
        EXPECT_EQ(call.op, "playEffect") << kind;
        const std::string tail = "/assets/" + file;
        // Without std::min, a path shorter than tail would make the unsigned subtraction wrap
        // round and substr throw.
        EXPECT_EQ(call.path.substr(call.path.size() - std::min(call.path.size(), tail.size())), tail) << kind;
        EXPECT_FALSE(call.loop) << kind;
    }
    audio().clear();
    sound()->preloadSound();
    EXPECT_EQ(audio().countOf("preloadEffect"), kKinds);
    // Together with the total above, one preload per listed file proves that no other file is
    // preloaded.
    for (const char* file : files) EXPECT_EQ(audio().countOf("preloadEffect", file), 1) << file;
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
    // The second argument forces a restart even though the kind is unchanged.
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

// stopMusic(false) keeps the current kind, so asking for it again starts nothing; stopMusic(true)
// resets it to MUSIC_NONE, so the same request counts as new.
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
    // The one start is that of the menu track; MUSIC_NONE adds none.
    EXPECT_EQ(audio().countOf("playMusic"), 1);
}

}  // namespace
