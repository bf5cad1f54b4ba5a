/*
 * Looks up the full path of each asset name to be played or preloaded and passes the call on to
 * the backend, so a name that resolves to nothing stops here. It also remembers one tune whose
 * file was announced with expectLater, and fileArrived starts it through the ordinary play path.
 * Stopping the music or asking for another tune ends that wait.
 */
#include "audio/AudioEngine.h"

#include "audio/RecordingBackend.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) { _backend = std::move(backend); }

AudioBackend& AudioEngine::backend() {
    if (!_backend) _backend = std::make_unique<RecordingBackend>();
    return *_backend;
}

std::string AudioEngine::resolve(const std::string& name) {
    std::string path = FileUtils::instance().fullPathForFilename(name);
    // The order of the tests matters: an expected name is not entered in _reported, so it can
    // still be reported if it is missing after fileArrived.
    if (path.empty() && !_later.count(name) && _reported.insert(name).second)
        log("%s", FileUtils::instance().describeMissing(name).c_str());
    return path;
}

unsigned AudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan, float gain) {
    std::string path = resolve(name);
    if (path.empty()) return 0;
    return backend().playEffect(path, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(unsigned id) {
    if (id != 0) backend().stopEffect(id);
}

void AudioEngine::stopAllEffects() { backend().stopAllEffects(); }
void AudioEngine::pauseAllEffects() { backend().pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { backend().resumeAllEffects(); }

void AudioEngine::preloadEffect(const std::string& name) {
    std::string path = resolve(name);
    if (!path.empty()) backend().preloadEffect(path);
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    // Cleared before the lookup, so the newest request wins even when it is not found; the tune
    // already playing then goes on.
    _pendingMusic.clear();
    std::string path = resolve(name);
    if (!path.empty()) {
        backend().playMusic(path, loop);
    } else if (_later.count(name)) {
        _pendingMusic = name;
        _pendingLoop = loop;
    }
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    _pendingMusic.clear();
    backend().stopMusic(releaseData);
}
void AudioEngine::pauseBackgroundMusic() {
    _musicPaused = true;
    backend().pauseMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    _musicPaused = false;
    backend().resumeMusic();
}

void AudioEngine::expectLater(const std::string& name) { _later.insert(name); }

void AudioEngine::fileArrived(const std::string& name) {
    // Erased first, so a pending name that still does not resolve is reported instead of waiting
    // again.
    _later.erase(name);
    if (_pendingMusic != name) return;
    // Starting a track can lift the backend's pause, as MusicPlayer::start does, so the pause is
    // applied again afterwards.
    const bool paused = _musicPaused;
    playBackgroundMusic(name, _pendingLoop);
    if (paused) backend().pauseMusic();  // it plays once the program comes back
}

void AudioEngine::preloadBackgroundMusic(const std::string& name) {
    std::string path = resolve(name);
    if (!path.empty()) backend().preloadMusic(path);
}

bool AudioEngine::isBackgroundMusicPlaying() { return backend().isMusicPlaying(); }

}  // namespace eng
