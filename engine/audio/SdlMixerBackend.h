#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "audio/AudioBackend.h"
#include "audio/MusicPlayer.h"
#include "audio/PeakLimiter.h"

struct Mix_Chunk;

namespace eng {

// Real playback through SDL_mixer. Without a usable sound device it says so once on
// stderr and stays silent: every call is a no-op and playEffect returns 0.
// Opens the audio subsystem itself; have at most one alive at a time, and destroy it
// before SDL_Quit.
// The mix is made in 32-bit floats and goes through a PeakLimiter, so sounds played
// together never clip. With reportAtEnd it says at the end how loud the mix got and how
// often the limiter had to act.
class SdlMixerBackend : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    explicit SdlMixerBackend(bool reportAtEnd = false);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    // SDL_mixer cannot change pitch; `pitch` is ignored. The same file started again (not
    // looping) while its last start is under kSameStartMs old plays once: copies started
    // together would only add up to the same sound many times as loud (eight men dying in one
    // frame); the id of the one playing is returned.
    static constexpr unsigned kSameStartMs = 30;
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
    bool isMusicPlaying() const override;

    bool isSilent() const { return _silent; }
    // Frames of a loaded music track (at the device's rate), 0 when it is not loaded.
    size_t musicFrames(const std::string& fullPath) const;
    // Null while silent. Its figures may be read once the sound has stopped (after this
    // backend is gone they are gone too: read them before).
    const PeakLimiter* limiter() const { return _limiter.get(); }
    // True while the sound with this id plays (or is paused).
    bool isEffectPlaying(unsigned id) const;

private:
    Mix_Chunk* chunkFor(const std::string& path);
    MusicPlayer::Track musicFor(const std::string& path);
    // The whole file as one channel, cut to what was encoded; null when it cannot be read.
    MusicPlayer::Track decodeMusic(const char* path) const;
    // Channel the id was played on if that sound still owns it, else -1.
    int channelOf(unsigned id) const;

    bool _silent = true;
    bool _reportAtEnd = false;
    bool _audioInit = false;
    int _rate = 0, _channels = 0;  // the device's
    std::unique_ptr<PeakLimiter> _limiter;
    std::map<std::string, Mix_Chunk*> _chunks;
    // Music is decoded whole and played by our own player on SDL_mixer's music hook, cut
    // to what was encoded (see GaplessMp3.h), so that it loops without a gap whichever
    // decoder this SDL_mixer has.
    std::map<std::string, MusicPlayer::Track> _musics;
    std::unique_ptr<MusicPlayer> _music;
    std::set<std::string> _failed;  // paths already reported as unloadable
    MusicPlayer::Track _currentMusic;
    // Id of the sound last started on each channel. An id is serial * kChannels + channel + 1,
    // so a stale id never matches the newer sound that reused its channel.
    unsigned _channelOwner[kChannels] = {};
    unsigned _serial = 0;
    // What each channel was last given and when (SDL's milliseconds).
    const Mix_Chunk* _channelChunk[kChannels] = {};
    uint32_t _channelStart[kChannels] = {};
};

}  // namespace eng
