#include "audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Turned down by more than 0.1 dB: what the figures count as limited.
constexpr float kAudible = 0.98855f;
}  // namespace

PeakLimiter::PeakLimiter(int channels, int sampleRate, float ceiling, int lookahead, float releaseSeconds)
    : _channels(std::max(1, channels)),
      _sampleRate(std::max(1, sampleRate)),
      _lookahead(std::max(1, lookahead)),
      _ceiling(ceiling),
      _releaseCoef(static_cast<float>(1.0 - std::exp(-1.0 / (std::max(1e-3f, releaseSeconds) * sampleRate)))),
      _delay(static_cast<size_t>(_lookahead * _channels), 0.0f),
      _queueFrame(static_cast<size_t>(_lookahead)),
      _queueNeed(static_cast<size_t>(_lookahead)),
      _held(static_cast<size_t>(_lookahead), 1.0f),
      _heldSum(_lookahead) {}

void PeakLimiter::process(float* samples, int frames) {
    const int n = _lookahead;
    for (int f = 0; f < frames; ++f, ++_frames) {
        float* frame = samples + static_cast<size_t>(f) * _channels;
        float peak = 0;
        for (int c = 0; c < _channels; ++c) {
            const float v = std::fabs(frame[c]);
            peak = std::max(peak, v);
            if (v >= 1.0f) ++_samplesAtFullScale;
        }
        _loudest = std::max(_loudest, peak);
        const float need = peak > _ceiling ? _ceiling / peak : 1.0f;

        // The window's smallest need: drop the needs this one outdoes and the frame that left.
        while (_queueSize > 0 && _queueNeed[(_queueHead + _queueSize - 1) % n] >= need) --_queueSize;
        const int back = (_queueHead + _queueSize) % n;
        _queueFrame[back] = _frames;
        _queueNeed[back] = need;
        ++_queueSize;
        if (_frames - _queueFrame[_queueHead] >= static_cast<uint64_t>(n)) {
            _queueHead = (_queueHead + 1) % n;
            --_queueSize;
        }
        const float windowNeed = _queueNeed[_queueHead];

        // Down at once (the look-ahead makes that smooth), back up over the release time.
        _released = windowNeed < _released ? windowNeed : _released + (windowNeed - _released) * _releaseCoef;
        _heldSum += _released - _held[_pos];
        _held[_pos] = _released;
        // Now and then summed afresh, so rounding cannot build up over hours of play.
        if ((_frames & 0xFFFF) == 0) {
            _heldSum = 0;
            for (float h : _held) _heldSum += h;
        }
        const float gain = std::min(1.0f, static_cast<float>(_heldSum / n));
        if (gain < kAudible) {
            ++_framesLimited;
            _reductionDbSum -= 20.0 * std::log10(double(gain));
            _lowestGain = std::min(_lowestGain, gain);
        }

        // In with this frame, out with the one lookahead - 1 frames older.
        float* slot = _delay.data() + static_cast<size_t>(_pos) * _channels;
        for (int c = 0; c < _channels; ++c) slot[c] = frame[c];
        _pos = (_pos + 1) % n;
        const float* out = _delay.data() + static_cast<size_t>(_pos) * _channels;
        for (int c = 0; c < _channels; ++c) frame[c] = std::clamp(out[c] * gain, -_ceiling, _ceiling);
    }
}

double PeakLimiter::deepestReductionDb() const { return -20.0 * std::log10(double(_lowestGain)); }

}  // namespace eng
