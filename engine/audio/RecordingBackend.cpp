/*
 * Appends each backend call to `_calls` as one AudioCall, in call order, and plays nothing. The
 * music calls also update a small state beside the list, the current path and a paused flag, which
 * survives clear().
 */
#include "audio/RecordingBackend.h"

namespace eng {

void RecordingBackend::record(const std::string& op, const std::string& path, bool loop, unsigned id) {
    AudioCall call;
    call.op = op;
    call.path = path;
    call.loop = loop;
    call.id = id;
    _calls.push_back(std::move(call));
}

unsigned RecordingBackend::playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) {
    // Ids run 1, 2, 3 and so on, so the first ones can't be mistaken for 0, which means nothing
    // plays.
    unsigned id = _nextId++;
    record("playEffect", fullPath, loop, id);
    // record() has just appended this call, so back() is the entry to complete.
    _calls.back().pitch = pitch;
    _calls.back().pan = pan;
    _calls.back().gain = gain;
    return id;
}

void RecordingBackend::stopEffect(unsigned id) { record("stopEffect", "", false, id); }
void RecordingBackend::stopAllEffects() { record("stopAllEffects"); }
void RecordingBackend::pauseAllEffects() { record("pauseAllEffects"); }
void RecordingBackend::resumeAllEffects() { record("resumeAllEffects"); }
void RecordingBackend::preloadEffect(const std::string& fullPath) { record("preloadEffect", fullPath); }

void RecordingBackend::playMusic(const std::string& fullPath, bool loop) {
    record("playMusic", fullPath, loop);
    _music = fullPath;
    _musicPaused = false;
}

void RecordingBackend::stopMusic(bool releaseData) {
    record("stopMusic");
    _calls.back().releaseData = releaseData;
    _music.clear();
    _musicPaused = false;
}

void RecordingBackend::pauseMusic() {
    record("pauseMusic");
    // With no music the flag stays false, so paused is only true while a path is set.
    if (!_music.empty()) _musicPaused = true;
}

void RecordingBackend::resumeMusic() {
    record("resumeMusic");
    _musicPaused = false;
}

void RecordingBackend::preloadMusic(const std::string& fullPath) { record("preloadMusic", fullPath); }

int RecordingBackend::countOf(const std::string& op, const std::string& pathSuffix) const {
    int n = 0;
    for (const AudioCall& c : _calls) {
        if (c.op != op) continue;
        // Checked first because the subtraction below would wrap for a path shorter than the
        // suffix. For "a/button.mp3" (12) and "button.mp3" (10) the comparison starts at 2.
        if (c.path.size() >= pathSuffix.size() &&
            c.path.compare(c.path.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
            ++n;
    }
    return n;
}

}  // namespace eng
