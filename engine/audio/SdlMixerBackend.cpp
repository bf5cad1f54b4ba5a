/*
 * Plays sound through SDL_mixer. Effects are loaded as chunks and run on its channels, while music
 * is decoded whole into one-channel tracks that a MusicPlayer writes from the music hook. The
 * post-mix hook then passes the sum of both through the limiter. Loaded audio is cached by path.
 * When the device cannot be opened the object stays silent, and the play, stop and pause calls
 * return at once without touching the mixer.
 */
#include "audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/GaplessMp3.h"
#include "audio/QuietAlsa.h"
#include "base/Log.h"

namespace eng {

namespace {
// SDL_mixer's post-mix hook, on the audio thread: the whole mix, music and effects.
void limitMix(void* limiter, Uint8* stream, int bytes) {
    auto* l = static_cast<PeakLimiter*>(limiter);
    // process() counts frames, not samples: 8192 bytes are 2048 floats, or 1024 stereo frames. The
    // cast relies on the constructor having refused formats other than AUDIO_F32SYS.
    const int samples = bytes / static_cast<int>(sizeof(float));
    l->process(reinterpret_cast<float*>(stream), samples / l->channels());
}

struct MusicHook {
    MusicPlayer* player;
    int channels;
};
// SDL_mixer keeps the bare pointer it is given, so the hook's data lives in static storage. There
// is one instance, so it serves one sounding backend at a time.
MusicHook gMusicHook{nullptr, 0};

// SDL_mixer's music hook, on the audio thread, before the effects are mixed in.
void mixMusic(void* hook, Uint8* stream, int bytes) {
    auto* h = static_cast<MusicHook*>(hook);
    const int frames = bytes / static_cast<int>(sizeof(float)) / h->channels;
    h->player->mix(reinterpret_cast<float*>(stream), frames, h->channels);
}
}  // namespace

// _silent is cleared only on the last line, once everything is in place. A step that fails undoes
// what was opened before it, in reverse order, and returns.
SdlMixerBackend::SdlMixerBackend(bool reportAtEnd) : _reportAtEnd(reportAtEnd) {
    quietAlsaErrors();  // our own line below says what the player needs to know
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("no sound device (%s); running silent", SDL_GetError());
        return;
    }
    _audioInit = true;
    // MP3 support is optional: WAV and OGG still play without it.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) log("no MP3 support in SDL_mixer (%s)", Mix_GetError());
    // Float samples: a loud sum is not cut off while mixing, the limiter turns it down.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        log("no sound device (%s); running silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _audioInit = false;
        return;
    }
    Mix_AllocateChannels(kChannels);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_F32SYS || channels <= 0) {
        // Mix_OpenAudio converts to the format asked for, so this is not expected.
        log("the sound device is not in float samples; running silent");
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _audioInit = false;
        return;
    }
    // The reported rate and channel count, not the figures asked for above, size the limiter and
    // are used when music is decoded.
    _rate = rate;
    _channels = channels;
    // The limiter and the player are each made before their hook is set, because the audio thread
    // may call a hook as soon as it is installed.
    _limiter = std::make_unique<PeakLimiter>(channels, rate);
    Mix_SetPostMix(&limitMix, _limiter.get());
    _music = std::make_unique<MusicPlayer>();
    gMusicHook = {_music.get(), channels};
    Mix_HookMusic(&mixMusic, &gMusicHook);
    _silent = false;
}

SdlMixerBackend::~SdlMixerBackend() {
    if (_silent) return;
    // Nothing may still play a chunk or a music when it is freed.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : _chunks) Mix_FreeChunk(chunk);
    // Once this returns mixMusic is not called again, so the player can go when the members are
    // destroyed.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    // The limiter's counters have no lock; they are read only now that the device is closed and
    // the audio thread no longer updates them.
    if (_limiter && _reportAtEnd) {
        const PeakLimiter& l = *_limiter;
        const double limited = l.frames() ? 100.0 * double(l.framesLimited()) / double(l.frames()) : 0.0;
        log("sound: %.1f s mixed, loudest %.3f of full scale (%+.1f dBFS), %llu samples at full scale before the "
            "limiter; it turned %.2f %% of the mix down, by %.1f dB on average, %.1f dB at most",
            double(l.frames()) / l.sampleRate(), double(l.loudestInput()),
            l.loudestInput() > 0 ? 20.0 * std::log10(double(l.loudestInput())) : -INFINITY,
            static_cast<unsigned long long>(l.samplesAtFullScale()), limited, l.meanReductionDb(),
            l.deepestReductionDb());
    }
    Mix_Quit();
    if (_audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {
// Loads a file once and keeps it; a file that failed is reported once and not tried again.
template <typename Handle, typename Load>
Handle loadOnce(std::map<std::string, Handle>& loaded, std::set<std::string>& failed, const std::string& path,
                const char* kind, Load load) {
    // A handle that loaded stays in the map, which keeps it for later calls; null is not stored,
    // so users of the maps need not test for it.
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second;
    // Sounds and music share one set of failures, so a path that failed as a sound is not tried as
    // music either.
    if (failed.count(path)) return nullptr;
    Handle audio = load(path.c_str());
    if (!audio) {
        log("cannot load %s '%s' (%s)", kind, path.c_str(), Mix_GetError());
        failed.insert(path);
        return nullptr;
    }
    loaded[path] = audio;
    return audio;
}
}  // namespace

Mix_Chunk* SdlMixerBackend::chunkFor(const std::string& path) {
    return loadOnce(_chunks, _failed, path, "sound", [](const char* file) { return Mix_LoadWAV(file); });
}

MusicPlayer::Track SdlMixerBackend::musicFor(const std::string& path) {
    return loadOnce(_musics, _failed, path, "music", [this](const char* file) { return decodeMusic(file); });
}

MusicPlayer::Track SdlMixerBackend::decodeMusic(const char* path) const {
    // Mix_LoadWAV decodes the whole file and converts it to the device's format, which is why abuf
    // can be read as interleaved floats at _rate.
    Mix_Chunk* chunk = Mix_LoadWAV(path);
    if (!chunk) return nullptr;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* samples = reinterpret_cast<const float*>(chunk->abuf);
    const size_t frames = chunk->alen / sizeof(float) / static_cast<size_t>(_channels);
    // A file without a usable tag, or one that could not be read again, is kept whole. With 100
    // MPEG-1 frames at the device's rate, delay 576 and padding 1000, a decoder giving all 115200
    // frames leads to first = 576 + 529 = 1105 and count = 113624.
    const FrameRange keep = gaplessRange(readMp3Gapless(bytes.data(), bytes.size()), frames, _rate);
    // One channel: the tracks are mono, and half or less of the memory a copy would take.
    auto track = std::make_shared<std::vector<float>>(keep.count);
    for (size_t f = 0; f < keep.count; ++f) {
        float sum = 0;
        // Averaging, not just adding, keeps the level: a mono track copied to two channels as 0.5
        // and 0.5 comes back as 0.5.
        for (int c = 0; c < _channels; ++c) sum += samples[(keep.first + f) * _channels + c];
        (*track)[f] = sum / static_cast<float>(_channels);
    }
    Mix_FreeChunk(chunk);
    return track;
}

size_t SdlMixerBackend::musicFrames(const std::string& fullPath) const {
    auto it = _musics.find(fullPath);
    return it == _musics.end() ? 0 : it->second->size();
}

int SdlMixerBackend::channelOf(unsigned id) const {
    if (_silent || id == 0) return -1;
    // Reverses the id made in playEffect. If kChannels were 32, serial 3 on channel 5 would give 3
    // * 32 + 5 + 1 = 102, and 101 % 32 is 5 again. Once a newer sound takes the channel the owner
    // differs, so an old id cannot stop it.
    int channel = static_cast<int>((id - 1) % kChannels);
    return _channelOwner[channel] == id ? channel : -1;
}

unsigned SdlMixerBackend::playEffect(const std::string& fullPath, bool loop, float /*pitch*/, float pan, float gain) {
    if (_silent) return 0;
    Mix_Chunk* chunk = chunkFor(fullPath);
    if (!chunk) return 0;
    const uint32_t now = SDL_GetTicks();
    for (int c = 0; c < kChannels; ++c) {
        // The same sound asked for again within kSameStartMs is not layered on itself. The caller
        // gets the id of the one already playing, so both callers share it and stopping it stops
        // it for both; the second call's pan and gain have no effect.
        if (!loop && _channelChunk[c] == chunk && now - _channelStart[c] < kSameStartMs && Mix_Playing(c))
            return _channelOwner[c];
    }
    // Pick the channel ourselves so panning and volume are set before it starts.
    int channel = -1;
    for (int c = 0; c < kChannels; ++c) {
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    }
    if (channel < 0) return 0;  // every channel busy: drop the sound
    pan = std::clamp(pan, -1.0f, 1.0f);
    gain = std::clamp(gain, 0.0f, 1.0f);
    // Panning only turns the far side down: pan 0.5 gives left 127 and right 255, and pan -1 gives
    // left 255 and right 0.
    Uint8 left = static_cast<Uint8>(255 * (pan > 0 ? 1 - pan : 1.0f));
    Uint8 right = static_cast<Uint8>(255 * (pan < 0 ? 1 + pan : 1.0f));
    Mix_SetPanning(channel, left, right);
    // Adding 0.5 rounds to the nearest step: gain 0.7 is 89.6 of 128 and becomes 90, where plain
    // truncation would give 89.
    Mix_Volume(channel, static_cast<int>(gain * MIX_MAX_VOLUME + 0.5f));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("cannot play sound '%s' (%s)", fullPath.c_str(), Mix_GetError());
        return 0;
    }
    // The bound also keeps the multiplication below from overflowing, since the largest serial
    // leaves room for the channel and the 1.
    if (++_serial >= UINT_MAX / kChannels) _serial = 1;  // keeps ids non-zero
    unsigned id = _serial * kChannels + static_cast<unsigned>(channel) + 1;
    _channelOwner[channel] = id;
    _channelChunk[channel] = loop ? nullptr : chunk;  // a loop is meant to be heard as many times as started
    _channelStart[channel] = now;
    return id;
}

void SdlMixerBackend::stopEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

bool SdlMixerBackend::isEffectPlaying(unsigned id) const {
    int channel = channelOf(id);
    // The owner entry is not cleared when a sound ends, so the channel itself has to be asked as
    // well.
    return channel >= 0 && Mix_Playing(channel);
}

void SdlMixerBackend::stopAllEffects() {
    if (!_silent) Mix_HaltChannel(-1);
}

void SdlMixerBackend::pauseAllEffects() {
    // Music comes from the hook and not from a channel, so it plays on. Paused channels still
    // count as playing for Mix_Playing, so playEffect does not reuse them.
    if (!_silent) Mix_Pause(-1);
}

void SdlMixerBackend::resumeAllEffects() {
    if (!_silent) Mix_Resume(-1);
}

void SdlMixerBackend::preloadEffect(const std::string& fullPath) {
    if (!_silent) chunkFor(fullPath);
}

void SdlMixerBackend::playMusic(const std::string& fullPath, bool loop) {
    if (_silent) return;
    MusicPlayer::Track music = musicFor(fullPath);
    // When loading fails the current track is left playing.
    if (!music) return;
    _music->start(music, loop);
    // Kept even after the track ends by itself, so that stopMusic can still find its cache entry.
    _currentMusic = music;
}

void SdlMixerBackend::stopMusic(bool releaseData) {
    if (_silent) return;
    _music->stop();
    // The cache is searched by track, as the path is not kept. With the player's reference already
    // dropped, erasing the entry leaves _currentMusic holding the track until it is reset below;
    // without releaseData the cache keeps it for the next playMusic.
    if (releaseData && _currentMusic) {
        for (auto it = _musics.begin(); it != _musics.end(); ++it) {
            if (it->second == _currentMusic) {
                _musics.erase(it);
                break;
            }
        }
    }
    _currentMusic = nullptr;
}

void SdlMixerBackend::pauseMusic() {
    if (!_silent) _music->pause();
}

void SdlMixerBackend::resumeMusic() {
    if (!_silent) _music->resume();
}

void SdlMixerBackend::preloadMusic(const std::string& fullPath) {
    if (!_silent) musicFor(fullPath);
}

// The player is made only when the device opened, so _silent has to be tested first.
bool SdlMixerBackend::isMusicPlaying() const { return !_silent && _music->playing(); }

}  // namespace eng
