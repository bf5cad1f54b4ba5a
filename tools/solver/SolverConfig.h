#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "solver/HvLevelSolver.h"

// What one run of the level solver works on and how: filled from the command line, read by
// the search, the robustness figures, the worker pool and the report. Nothing of it lives in
// globals, so a test can run any part with a configuration of its own.
namespace hvsolver {

constexpr int kShotGap = 90;        // frames between shots: the last ball has mostly done its work
constexpr int kSettleFrames = 480;  // a full-power lob can stay in the air this long
constexpr int kWinWithin = 2400;    // 40 s at 60 frames per second

// A person's imprecision: how far off a shot may be.
constexpr int kFrameSlack = 6;
constexpr float kAngleSlack = 1.0f;  // degrees
constexpr float kDragSlack = 0.03f;  // share of the drag

// The seeds of the tolerance and difficulty samples: the same whatever --seeds says, so that
// the figures of two runs compare.
std::vector<long> fairSeeds();
// The worker processes a machine runs well: its cores, at most 10.
int defaultJobs();

struct SolverConfig {
    // The levels (indices from 0) and the seeds every plan must win at.
    std::vector<int> levels;
    std::vector<long> seeds = fairSeeds();
    std::string root;  // the folder holding assets/; empty: found from the program

    std::string checkDir;          // replay the plans stored here instead of searching
    std::string planFile;          // with one level: replay this plan file instead of searching
    std::string saveDir;           // store the plans found here
    std::string tableFile;         // the levels' figures as tab-separated values
    std::string replay;            // a plan given on the command line, "frame,angle,drag;..."
    std::vector<Shot> replayPlan;  // ...as read; empty: none given
    bool survey = false;
    bool tolerance = false;
    bool difficulty = false;
    double minTolerance = -1;  // share 0 to 1; < 0: no minimum
    int improveRounds = 0;
    bool secondTries = false;
    bool verbose = true;  // progress lines on stderr while searching
    FrameTiming timing;

    int jobs = defaultJobs();  // worker processes at a time
    int tolerancePlays = 10;   // perturbed plays per seed
    int difficultyPlays = 10;  // reasonable plays per seed
    int robustPlays = 3;       // imprecise versions of a candidate per seed; 0: exact shots only
    size_t robustKeep = 8;     // candidates checked for imprecision
};

}  // namespace hvsolver
