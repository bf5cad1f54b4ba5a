#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "solver/HvLevelSolver.h"
#include "solver/SolverConfig.h"

// The plays the solver runs and what it keeps of them.
namespace hvsolver {

// Small, fast and the same everywhere: the samples must not depend on the C library.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() >> 11) * (1.0 / 9007199254740992.0); }
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
};

// A play's result reduced to what the search compares; it crosses a pipe as bytes.
struct Score {
    int won, lost, winFrame, saved, dead, arrowsLeft, minArrowsAfterShot, packsLeft, launchersLeft;
    float minHealth;
    unsigned savedMen;  // bit i: man i (level order, the first 32) was saved
    int crashed;        // the play stopped the program
};

Score reduce(const Outcome& o);
bool wins(const Score& s);

// One play: a plan, or (sample >= 0) reasonable play number `sample` of the difficulty sample.
struct Job {
    int level;
    std::vector<Shot> plan;
    long seed;
    int frames;
    int sample = -1;
};

struct LevelGeometry {
    float bowX = 0, bowY = 0;
    std::vector<std::pair<float, float>> men;  // hanging points, design pixels
    int arrows = 0, needed = 0;
};
LevelGeometry geometryOf(int level);

// Plan numbers as the plan files keep them.
float round2(float v);
float round1(float v);

// A reasonable play, as a person might play the level: every one and a half to two and a
// half seconds, while shots are left, one shot at a target in sight (a hanging man's rope,
// an ammo pack or an auto launcher, chosen at random), with a power of the person's choosing
// on the direct or the high arc through it, off by a person's imprecision. Each sample
// number draws the same choices on every level.
Score reasonablePlay(int level, long seed, int sample, const FrameTiming& timing = FrameTiming());

// The plan as a person might fire it: every shot from `from` on off by up to the imprecision
// allowed, the shots then put back in frame order.
std::vector<Shot> perturbed(const std::vector<Shot>& plan, size_t from, Rng& rng);

// "f,a,d;f,a,d" by default; the report prints "f a d; f a d".
std::string planText(const std::vector<Shot>& plan, const char* format = "%s%d,%.2f,%.1f", const char* sep = ";");

}  // namespace hvsolver
