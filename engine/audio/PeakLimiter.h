#pragma once

#include <cstdint>
#include <vector>

namespace eng {

// Keeps the mixed output below a ceiling without clipping it: the mix is mixed in floating
// point (so a sum of loud sounds is not cut off in the mixer), delayed by a short look-ahead,
// and turned down smoothly just before a peak that would pass the ceiling arrives, then back
// up over the release time. Below the ceiling the signal passes unchanged (only delayed).
//
// How: each frame's gain need g = min(1, ceiling / peak); the gain applied is the mean, over
// the look-ahead window, of the window's smallest need, released slowly. Every value in that
// mean is at most the need of the frame leaving the delay, so no frame ever leaves above the
// ceiling, and the gain never jumps.
class PeakLimiter {
public:
    // ceiling in full scale (0.891 is -1 dBFS); lookahead in frames (>= 1).
    PeakLimiter(int channels, int sampleRate, float ceiling = 0.891f, int lookahead = 64, float releaseSeconds = 0.1f);

    // Interleaved samples, limited in place (delayed by lookahead() - 1 frames).
    void process(float* samples, int frames);

    int channels() const { return _channels; }
    int sampleRate() const { return _sampleRate; }
    int lookahead() const { return _lookahead; }
    float ceiling() const { return _ceiling; }
    // Since construction: frames seen, frames the limiter turned down by more than 0.1 dB, the
    // loudest frame that came in (full scale 1.0), the mean and the deepest turn-down of the
    // frames turned down (dB); samples that came in at or above full scale (what a mix
    // without the limiter would have clipped).
    uint64_t frames() const { return _frames; }
    uint64_t framesLimited() const { return _framesLimited; }
    uint64_t samplesAtFullScale() const { return _samplesAtFullScale; }
    float loudestInput() const { return _loudest; }
    double meanReductionDb() const { return _framesLimited ? _reductionDbSum / double(_framesLimited) : 0.0; }
    double deepestReductionDb() const;

private:
    int _channels;
    int _sampleRate;
    int _lookahead;
    float _ceiling;
    float _releaseCoef;  // share of the way to the window's need the gain rises each frame

    std::vector<float> _delay;  // the last lookahead frames, a ring
    // The window's smallest need: a monotonic queue (frame number, need), a ring.
    std::vector<uint64_t> _queueFrame;
    std::vector<float> _queueNeed;
    int _queueHead = 0, _queueSize = 0;
    // The released gains of the last lookahead frames, a ring, and their sum.
    std::vector<float> _held;
    double _heldSum = 0;
    float _released = 1.0f;
    int _pos = 0;
    uint64_t _frames = 0, _framesLimited = 0, _samplesAtFullScale = 0;
    float _loudest = 0;
    float _lowestGain = 1.0f;
    double _reductionDbSum = 0;
};

}  // namespace eng
