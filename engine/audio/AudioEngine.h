#pragma once

#include <memory>
#include <set>
#include <string>

#include "audio/AudioBackend.h"

namespace eng {

// The game's sound calls. Takes asset names ("sounds/button.mp3"), resolves them through
// FileUtils and hands full paths to the backend. A name that cannot be found is reported
// once and plays nothing.
class AudioEngine {
public:
    static AudioEngine& instance();

    // nullptr drops the current backend (do it before SDL_Quit when it is an SdlMixerBackend).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // A RecordingBackend is made on first use when none was set.
    AudioBackend& backend();

    // Id for stopEffect, 0 when nothing plays.
    unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1, float pan = 0, float gain = 1);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& name);

    void playBackgroundMusic(const std::string& name, bool loop = true);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void preloadBackgroundMusic(const std::string& name);
    bool isBackgroundMusicPlaying();

    // Files that arrive after the start (the browser page fetches its tunes once the first
    // screen shows): until fileArrived(name), a tune of that name asked for is not reported
    // missing but kept, and starts the moment its file has come, unless it was stopped or
    // another was asked for meanwhile.
    void expectLater(const std::string& name);
    void fileArrived(const std::string& name);
    // The tune waiting for its file, "" when none.
    const std::string& pendingMusic() const { return _pendingMusic; }

private:
    AudioEngine() = default;
    // Full path, or "" after reporting the name (once).
    std::string resolve(const std::string& name);

    std::unique_ptr<AudioBackend> _backend;
    std::set<std::string> _reported;
    std::set<std::string> _later;
    std::string _pendingMusic;
    bool _pendingLoop = true;
    bool _musicPaused = false;
};

}  // namespace eng
