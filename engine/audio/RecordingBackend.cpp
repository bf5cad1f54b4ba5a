#include "audio/RecordingBackend.h"

namespace eng {

void RecordingBackend::record(const std::string& op, const std::string& path, bool loop, unsigned id) {
    AudioCall call;
    call.op = op;
    call.path = path;
    call.loop = loop;
    call.id = id;
    calls_.push_back(std::move(call));
}

unsigned RecordingBackend::playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextId_++;
    record("playEffect", fullPath, loop, id);
    calls_.back().pitch = pitch;
    calls_.back().pan = pan;
    calls_.back().gain = gain;
    return id;
}

void RecordingBackend::stopEffect(unsigned id) { record("stopEffect", "", false, id); }
void RecordingBackend::stopAllEffects() { record("stopAllEffects"); }
void RecordingBackend::pauseAllEffects() { record("pauseAllEffects"); }
void RecordingBackend::resumeAllEffects() { record("resumeAllEffects"); }
void RecordingBackend::preloadEffect(const std::string& fullPath) { record("preloadEffect", fullPath); }

void RecordingBackend::playMusic(const std::string& fullPath, bool loop) {
    record("playMusic", fullPath, loop);
    music_ = fullPath;
    musicPaused_ = false;
}

void RecordingBackend::stopMusic(bool releaseData) {
    record("stopMusic");
    calls_.back().releaseData = releaseData;
    music_.clear();
    musicPaused_ = false;
}

void RecordingBackend::pauseMusic() {
    record("pauseMusic");
    if (!music_.empty()) musicPaused_ = true;
}

void RecordingBackend::resumeMusic() {
    record("resumeMusic");
    musicPaused_ = false;
}

void RecordingBackend::preloadMusic(const std::string& fullPath) { record("preloadMusic", fullPath); }

int RecordingBackend::countOf(const std::string& op, const std::string& pathSuffix) const {
    int n = 0;
    for (const AudioCall& c : calls_) {
        if (c.op != op) continue;
        if (c.path.size() >= pathSuffix.size() &&
            c.path.compare(c.path.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
            ++n;
    }
    return n;
}

}  // namespace eng
