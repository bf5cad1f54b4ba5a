#pragma once

#include <cstdint>
#include <vector>

#include "solver/SolverConfig.h"
#include "solver/SolverPlays.h"
#include "solver/WorkerPool.h"

// How fair and how hard a level is: a plan's tolerance (the share of plays that still win
// when every shot is off by a person's imprecision), the level's difficulty (the share of a
// fixed sample of reasonable plays that lose) and the survey of its opening shots.
namespace hvsolver {

// What the solver found out about one level.
struct LevelResult {
    bool solved = false;
    std::vector<Shot> plan;
    int arrows = 0, packsTaken = 0, winFrame = 0;
    double tolerance = -1, difficulty = -1;  // shares 0 to 1; -1: not measured
    int secondTryRounds = 0;                 // times the searched shots are fired again
};

// The perturbed plays of `plan`, config.tolerancePlays at each fair seed. `salt` 0 is the
// sample every report uses; the improvement draws its own, so that it cannot fit a plan to
// the sample it is then measured with.
std::vector<Job> toleranceJobs(const SolverConfig& config, int level, const std::vector<Shot>& plan, uint64_t salt = 0);
// The reasonable plays of the difficulty sample, config.difficultyPlays at each fair seed.
std::vector<Job> difficultyJobs(const SolverConfig& config, int level);
// The share of scores[from, from + count) that win; 0 when count is 0.
double shareWon(const std::vector<Score>& scores, size_t from, size_t count);

// Shots the packs added during a play of `plan`: what the counter ends with beyond the
// allowance less what the plan fired.
int packsTaken(const Score& s, const std::vector<Shot>& plan, int allowance);

// The proof of each level's plan: the whole plan, at every seed, within the time limit and
// the allowance; with the figures the configuration asks for. Every level's plays run together.
void prove(const SolverConfig& config, WorkerPool& pool, std::vector<LevelResult>& results);

// Each plan's tolerance on a sample of the tuning's own (so that a plan is not fitted to the
// sample it is then reported with), or -1 when it does not win at every seed.
std::vector<double> tuningTolerance(const SolverConfig& config, WorkerPool& pool, int level,
                                    const std::vector<std::vector<Shot>>& plans);

// How forgiving the opening shot is: of every direction and power fired at frame 30 from the
// level's start, how many save a man (or take a pack) and how many win, at the first seed;
// then which men they reach. Printed on stdout.
void survey(const SolverConfig& config, WorkerPool& pool, int level);

}  // namespace hvsolver
