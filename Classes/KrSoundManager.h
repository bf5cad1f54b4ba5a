#pragma once

#include <map>
#include <string>

#include "KrSingleton.h"

// Every sound effect and music track of the game, by kind. The saved and died kinds
// are consecutive: callers pick a variant arithmetically (3 + n % 6, 12 + n % 3).
class KrSoundManager : public KrSingleton<KrSoundManager> {
public:
    enum SoundType {
        SOUND_BUTTON = 1,
        SOUND_CANNON = 2,
        SOUND_SAVED_0 = 3,
        SOUND_SAVED_1 = 4,
        SOUND_SAVED_2 = 5,
        SOUND_SAVED_3 = 6,
        SOUND_SAVED_4 = 7,
        SOUND_SAVED_5 = 8,
        SOUND_BONUS = 9,
        SOUND_WIN = 10,
        SOUND_LOOSE = 11,
        SOUND_DIED_0 = 12,
        SOUND_DIED_1 = 13,
        SOUND_DIED_2 = 14,
        SOUND_LOCKED = 15,  // a tap on a level that is not open yet
    };
    enum MusicType {
        MUSIC_NONE = 0,
        MUSIC_MENU = 1,
        MUSIC_LEVEL = 2,
    };

    // Returns the playing effect's id, 0 when nothing was played.
    unsigned playSound(SoundType kind, bool loop);
    void stopSound(SoundType kind, int id);
    void stopAllSounds();
    void playMusic(MusicType kind, bool force);
    void stopMusic(bool clear);
    MusicType currentMusic() const { return music; }
    void preloadSound();
    void preloadMusic();
    static std::string getSoundExtension() { return ".mp3"; }

private:
    friend class KrSingleton<KrSoundManager>;
    KrSoundManager();

    MusicType music = MUSIC_NONE;
    std::map<SoundType, std::string> soundNames;
};
