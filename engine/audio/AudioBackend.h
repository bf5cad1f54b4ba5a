#pragma once

#include <string>

namespace eng {

// Where sounds go. Paths are full file paths; AudioEngine resolves asset names first.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Non-zero id of the started sound, 0 when nothing plays. pan in [-1, 1], gain in [0, 1].
    virtual unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
    // Ids of sounds that already ended are ignored.
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const std::string& fullPath) = 0;

    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    // releaseData also frees the loaded music.
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void preloadMusic(const std::string& fullPath) = 0;
    // True from playMusic until it is stopped or ends by itself; paused music counts.
    virtual bool isMusicPlaying() const = 0;
};

}  // namespace eng
