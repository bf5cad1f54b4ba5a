/*
 * Holds one shared track and a read position under a lock: the main thread swaps the track or sets
 * flags, and mix() copies samples out and moves the position on.
 */
#include "audio/MusicPlayer.h"

#include <algorithm>
#include <utility>

namespace eng {

void MusicPlayer::start(Track track, bool loop) {
    // Declared outside the locked block, so a large old track is freed after the lock is released
    // and does not hold up mix().
    Track old;
    {
        std::lock_guard<std::mutex> hold(_lock);
        // An empty track counts as none; looping over it, mix() would read past its end.
        old = std::exchange(_track, track && !track->empty() ? std::move(track) : nullptr);
        _at = 0;
        _loop = loop;
        _paused = false;
    }
}

void MusicPlayer::stop() {
    Track old;
    {
        std::lock_guard<std::mutex> hold(_lock);
        old = std::exchange(_track, nullptr);
        _at = 0;
        _paused = false;
    }
}

void MusicPlayer::pause() {
    std::lock_guard<std::mutex> hold(_lock);
    _paused = true;
}

void MusicPlayer::resume() {
    std::lock_guard<std::mutex> hold(_lock);
    _paused = false;
}

bool MusicPlayer::playing() const {
    std::lock_guard<std::mutex> hold(_lock);
    return _track && (_loop || _at < _track->size());
}

void MusicPlayer::mix(float* out, int frames, int channels) {
    // Silence goes in first, so an early return is enough: with 300 of 1024 frames left, the last
    // 724 stay zero.
    std::fill(out, out + static_cast<size_t>(std::max(0, frames)) * std::max(0, channels), 0.0f);
    std::lock_guard<std::mutex> hold(_lock);
    if (!_track || _paused || channels <= 0) return;
    const std::vector<float>& s = *_track;
    for (int f = 0; f < frames; ++f) {
        if (_at >= s.size()) {
            if (!_loop) {
                // Ended: the track is let go by the main thread's next start or stop, not here.
                return;
            }
            _at = 0;
        }
        const float v = s[_at++];
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(f) * channels + c] = v;
    }
}

}  // namespace eng
