/*
 * Turns sound and track kinds into file names for the audio engine. The player's switches are
 * consulted when something is to be played or preloaded, while stopping works regardless of them.
 * One track counts as current, and that record decides whether a new music request has any effect.
 */
#include "KrSoundManager.h"

#include "KrAppSettings.h"
#include "audio/AudioEngine.h"

KrSoundManager::KrSoundManager() {
    soundNames = {
        {SOUND_BUTTON, "sounds/button"},
        {SOUND_CANNON, "sounds/cannon"},
        {SOUND_SAVED_0, "sounds/pirate_saved_0"},
        {SOUND_SAVED_1, "sounds/pirate_saved_1"},
        {SOUND_SAVED_2, "sounds/pirate_saved_2"},
        {SOUND_SAVED_3, "sounds/pirate_saved_3"},
        {SOUND_SAVED_4, "sounds/pirate_saved_4"},
        {SOUND_SAVED_5, "sounds/pirate_saved_5"},
        {SOUND_BONUS, "sounds/bonus"},
        {SOUND_WIN, "sounds/win"},
        {SOUND_LOOSE, "sounds/loose"},
        {SOUND_DIED_0, "sounds/pirate_died_0"},
        {SOUND_DIED_1, "sounds/pirate_died_1"},
        {SOUND_DIED_2, "sounds/pirate_died_2"},
        {SOUND_LOCKED, "sounds/locked"},
    };
}

unsigned KrSoundManager::playSound(SoundType kind, bool loop) {
    if (!KrAppSettings::instance()->isSoundEnabled()) return 0;
    // Looked up with find because callers compute kinds: one outside the table gives 0, where
    // operator[] would add an empty entry.
    auto it = soundNames.find(kind);
    if (it == soundNames.end() || it->second.empty()) return 0;
    return eng::AudioEngine::instance().playEffect(it->second + getSoundExtension(), loop, 1.0f, 0.0f, 1.0f);
}

void KrSoundManager::stopSound(SoundType, int id) {
    // The kind plays no part; the id is the one playSound returned for this effect.
    eng::AudioEngine::instance().stopEffect(static_cast<unsigned>(id));
}

void KrSoundManager::stopAllSounds() { eng::AudioEngine::instance().stopAllEffects(); }

void KrSoundManager::playMusic(MusicType kind, bool force) {
    if (kind == music && !force) return;
    // Recorded before the switch is checked, so a track asked for while music is off is the one
    // KrAppSettings::setMusicEnabled starts later.
    music = kind;
    if (!KrAppSettings::instance()->isMusicEnabled()) return;
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    // Comes before the name is chosen, so MUSIC_NONE ends the old track and starts nothing.
    audio.stopBackgroundMusic(true);
    const char* name = nullptr;
    switch (kind) {
        case MUSIC_MENU: name = "sounds/menu"; break;
        case MUSIC_LEVEL: name = "sounds/level"; break;
        case MUSIC_NONE: break;
    }
    if (!name) return;
    audio.playBackgroundMusic(std::string(name) + getSoundExtension(), true);
}

void KrSoundManager::stopMusic(bool clear) {
    eng::AudioEngine::instance().stopBackgroundMusic(true);
    // Without clear the stopped track still counts as current, and only a forced playMusic
    // restarts it. With clear a plain request for the same track works again.
    if (clear) music = MUSIC_NONE;
}

void KrSoundManager::preloadSound() {
    if (!KrAppSettings::instance()->isSoundEnabled()) return;
    for (const auto& [kind, name] : soundNames) eng::AudioEngine::instance().preloadEffect(name + getSoundExtension());
}

void KrSoundManager::preloadMusic() {
    if (!KrAppSettings::instance()->isMusicEnabled()) return;
    eng::AudioEngine::instance().preloadBackgroundMusic("sound/music/EM_Battle" + getSoundExtension());
}
