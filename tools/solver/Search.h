#pragma once

#include <vector>

#include "solver/SolverConfig.h"
#include "solver/SolverPlays.h"
#include "solver/WorkerPool.h"

// The search for a plan, and the nudges and second tries that make a plan more forgiving.
//
// The search is greedy: from the state the plan so far leaves, it looks for the shot that
// saves the most men (or collects an ammo pack) at every seed; among the shots that do, it
// keeps the one that still helps most often when fired with a person's imprecision, and goes
// on. Candidate aims are the ballistic arcs through each hanging man's rope, each auto
// launcher and each ammo pack at a range of powers; a sweep of every direction, degree by
// degree, follows when none of them helps.
namespace hvsolver {

// How much a shot helped, compared with not firing it; negative: useless or harmful.
double value(const Score& c, const Score& base);

// Shots that may help directly: through each hanging man's rope, each launcher and pack.
std::vector<Shot> candidates(const LevelGeometry& g, const Outcome& state, int frame);
// Every direction, degree by degree, at powers 0.3 to 1: for what no aimed shot finds.
std::vector<Shot> sweep(int frame);
// Shots that only clear the way: at each crate and launcher.
std::vector<Shot> setups(const LevelGeometry& g, const Outcome& state, int frame);

// The best continuation of a plan, and how forgiving it and its step are.
struct Pick {
    double value = -1;
    double robust = 0;  // share of imprecise versions that still help
    std::vector<Shot> shots;
    size_t helped = 0;  // options that helped at the first seed: how forgiving the step is
};

// The continuation of `plan` among `options` that does best at its worst seed, played until
// `horizon`. Continuations are scored at the first seed; the best few are checked at the
// others, and the best of those for how often they still help when fired imprecisely; the
// most forgiving one wins.
Pick pickBest(const SolverConfig& config, WorkerPool& pool, int level, const std::vector<Shot>& plan,
              const std::vector<std::vector<Shot>>& options, int horizon);

// A plan that wins `level` at every seed of the configuration, or the best the search got
// to (possibly empty) when none was found.
std::vector<Shot> search(const SolverConfig& config, WorkerPool& pool, int level);

// Nudges a winning plan's shots toward the middle of what wins: each round tries every shot a
// little earlier and later, higher and lower, softer and harder, and keeps the one change
// that raises the tolerance most while the plan still wins at every seed; up to
// config.improveRounds rounds.
std::vector<Shot> improve(const SolverConfig& config, WorkerPool& pool, int level, std::vector<Shot> plan);

// Second tries, as a person fires again after a miss: the plan's shots once more, a shot gap
// after its last one and as far apart as before, while the allowance (and the packs the plan
// takes) leaves shots for them and the level's time lasts. Each round is kept only when the
// plan still wins at every seed and its tolerance rises; `rounds` is set to the rounds kept.
std::vector<Shot> addSecondTries(const SolverConfig& config, WorkerPool& pool, int level, std::vector<Shot> plan,
                                 int& rounds);

}  // namespace hvsolver
