#pragma once

#include <string>
#include <vector>

#include "audio/AudioBackend.h"

namespace eng {

struct AudioCall {
    std::string op;    // the AudioBackend method name, e.g. "playEffect", "stopMusic"
    std::string path;  // full path, "" for calls without one
    bool loop = false;
    unsigned id = 0;  // id returned by playEffect, or the id given to stopEffect
    float pitch = 1, pan = 0, gain = 1;
    bool releaseData = false;  // stopMusic's argument
};

// Plays nothing and remembers every call: for the headless game and for tests.
class RecordingBackend : public AudioBackend {
public:
    unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void preloadEffect(const std::string& fullPath) override;

    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void preloadMusic(const std::string& fullPath) override;
    bool isMusicPlaying() const override { return !_music.empty(); }

    const std::vector<AudioCall>& calls() const { return _calls; }
    // Forgets the calls; the music state stays.
    void clear() { _calls.clear(); }
    // Path of the music started last and not stopped since ("" if none); paused counts.
    std::string currentMusic() const { return _music; }
    bool musicPaused() const { return _musicPaused; }
    // Calls of `op` whose path ends with pathSuffix ("" matches every path).
    int countOf(const std::string& op, const std::string& pathSuffix = "") const;

private:
    void record(const std::string& op, const std::string& path = "", bool loop = false, unsigned id = 0);

    std::vector<AudioCall> _calls;
    unsigned _nextId = 1;
    std::string _music;
    bool _musicPaused = false;
};

}  // namespace eng
