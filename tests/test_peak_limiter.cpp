// The limiter on the game's mix: nothing leaves above its ceiling, whatever comes in, a quiet
// mix passes untouched (only delayed), and a loud one is turned down smoothly, never cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "audio/PeakLimiter.h"

namespace {

using eng::PeakLimiter;

constexpr int kRate = 44100, kChannels = 2;

// A stereo sine of the given amplitude, `seconds` long, the right channel a quarter turn on.
std::vector<float> sine(float amplitude, double hz, double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> out(static_cast<size_t>(frames) * kChannels);
    for (int i = 0; i < frames; ++i) {
        const double phase = 2 * M_PI * hz * i / kRate;
        out[2 * i] = static_cast<float>(amplitude * std::sin(phase));
        out[2 * i + 1] = static_cast<float>(amplitude * std::cos(phase));
    }
    return out;
}

// Through the limiter in blocks of `block` frames, as the mixer hands them over.
std::vector<float> run(PeakLimiter& limiter, std::vector<float> samples, int block = 1024) {
    const int frames = static_cast<int>(samples.size() / kChannels);
    for (int at = 0; at < frames; at += block)
        limiter.process(samples.data() + static_cast<size_t>(at) * kChannels, std::min(block, frames - at));
    return samples;
}

float loudest(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    return m;
}

TEST(PeakLimiter, AQuietMixPassesUnchangedOnlyDelayedByTheLookAhead) {
    PeakLimiter limiter(kChannels, kRate);
    const std::vector<float> in = sine(0.8f, 440, 0.5);
    const std::vector<float> out = run(limiter, in, 333);
    const size_t delay = static_cast<size_t>(limiter.lookahead() - 1) * kChannels;
    for (size_t i = 0; i + delay < in.size(); ++i) ASSERT_EQ(out[i + delay], in[i]) << "sample " << i;
    EXPECT_EQ(limiter.framesLimited(), 0u);
    EXPECT_EQ(limiter.samplesAtFullScale(), 0u);
    EXPECT_EQ(limiter.frames(), in.size() / kChannels);
    EXPECT_FLOAT_EQ(limiter.loudestInput(), 0.8f);
}

// Whatever the mix holds, nothing leaves above the ceiling, and the gain moves smoothly:
// the output divided by the (delayed) input changes little from one frame to the next,
// which a clipped or hard-limited signal would not do.
TEST(PeakLimiter, NothingLeavesAboveTheCeilingAndTheGainNeverJumps) {
    struct Mix {
        const char* name;
        std::vector<float> samples;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-3.0f, 3.0f);
    std::vector<float> bursts = sine(0.5f, 220, 2.0);
    for (int b = 0; b < 12; ++b) {  // loud bursts of noise on a quiet tone, some at block edges
        const int at = (b * 7129) % (2 * kRate - 2000);
        for (int i = 0; i < 900; ++i) bursts[2 * (at + i)] += noise(random), bursts[2 * (at + i) + 1] += noise(random);
    }
    std::vector<float> clicks(static_cast<size_t>(kRate) * kChannels, 0.0f);
    for (int i = 0; i < kRate; i += 1023) clicks[2 * i] = (i / 1023) % 2 ? 4.0f : -4.0f;  // single-sample spikes
    const Mix mixes[] = {
        {"a sine at four times full scale", sine(4.0f, 440, 1.0)},
        {"a deep sine at twice full scale", sine(2.0f, 40, 1.0)},
        {"bursts of noise over a tone", bursts},
        {"lone spikes", clicks},
    };
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.name);
        PeakLimiter limiter(kChannels, kRate);
        const std::vector<float> out = run(limiter, mix.samples);
        EXPECT_LE(loudest(out), limiter.ceiling() * 1.00001f);
        EXPECT_GT(limiter.framesLimited(), 0u);
        EXPECT_GT(limiter.loudestInput(), 1.0f);
        EXPECT_GT(limiter.samplesAtFullScale(), 0u);

        // The gain the limiter applied to each frame, read back from the output.
        const size_t delay = static_cast<size_t>(limiter.lookahead() - 1);
        float previous = -1.0f, worstStep = 0.0f;  // the first gain read has nothing before it
        for (size_t f = 0; f + delay < mix.samples.size() / kChannels; ++f) {
            const float in = mix.samples[2 * f], o = out[2 * (f + delay)];
            if (std::fabs(in) < 0.05f) continue;  // too small to read a gain from
            const float gain = o / in;
            EXPECT_LE(gain, 1.00001f);
            if (previous >= 0) worstStep = std::max(worstStep, std::fabs(gain - previous));
            previous = gain;
        }
        // Over one look-ahead window the gain falls at most by what the loudest frame needs;
        // frame to frame, by a share of that.
        EXPECT_LT(worstStep, 0.1f) << "the gain jumped";
    }
}

TEST(PeakLimiter, AfterAPeakTheGainComesBackWithinTheReleaseTime) {
    PeakLimiter limiter(kChannels, kRate, 0.891f, 64, 0.1f);
    std::vector<float> in = sine(0.5f, 330, 1.0);
    for (int i = 1000; i < 1100; ++i) in[2 * i] = in[2 * i + 1] = 3.0f;
    const std::vector<float> out = run(limiter, in);
    // Six release times after the peak the tone is back at its own level (within 0.2 %).
    const size_t delay = static_cast<size_t>(limiter.lookahead() - 1);
    for (int f = 1100 + kRate * 6 / 10; f < kRate - 100; ++f) {
        ASSERT_NEAR(out[2 * (f + delay)], in[2 * f], 0.002f) << "frame " << f;
    }
    EXPECT_LT(limiter.framesLimited(), static_cast<uint64_t>(kRate / 2));
}

}  // namespace
