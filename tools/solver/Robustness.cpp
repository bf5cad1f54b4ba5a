/*
 * Measures how well plans hold up by turning each question into a batch of jobs, running it in the
 * worker pool and counting the wins. Scores are read at the positions of their jobs, so each
 * function keeps or computes where its groups start. prove gets the final figures of all levels
 * from one batch, tuningTolerance compares candidate plans for one level, and survey holds single
 * opening shots against a play without shots.
 */
#include "solver/Robustness.h"

#include <cstdio>

#include "solver/Search.h"

namespace hvsolver {

std::vector<Job> toleranceJobs(const SolverConfig& config, int level, const std::vector<Shot>& plan, uint64_t salt) {
    std::vector<Job> jobs;
    for (long seed : fairSeeds())
        for (int k = 0; k < config.tolerancePlays; ++k) {
            // The generator depends on level, seed, k and salt but not on the plan: repeated calls
            // give the same jobs, and candidate plans for one level meet the same random streams.
            // Another salt draws a different set.
            Rng rng(static_cast<uint64_t>(level) * 7919u + static_cast<uint64_t>(seed) * 104729u +
                    static_cast<uint64_t>(k) + salt * 0x51ED27u);
            jobs.push_back(Job{level, perturbed(plan, 0, rng), seed, kWinWithin});
        }
    return jobs;
}

std::vector<Job> difficultyJobs(const SolverConfig& config, int level) {
    std::vector<Job> jobs;
    // These jobs carry an empty plan, and k is all that tells the jobs of one seed apart.
    for (long seed : fairSeeds())
        for (int k = 0; k < config.difficultyPlays; ++k) jobs.push_back(Job{level, {}, seed, kWinWithin, k});
    return jobs;
}

double shareWon(const std::vector<Score>& scores, size_t from, size_t count) {
    // Guards the division below; an empty group counts as nothing won.
    if (count == 0) return 0;
    size_t won = 0;
    for (size_t i = from; i < from + count; ++i) won += wins(scores[i]);
    return static_cast<double>(won) / static_cast<double>(count);
}

int packsTaken(const Score& s, const std::vector<Shot>& plan, int allowance) {
    // Solves counter = allowance + packs - shots for the packs' part: 1 left after 6 shots with an
    // allowance of 5 means 2 came from packs. This takes every shot of the plan as fired.
    return s.crashed ? 0 : s.arrowsLeft + static_cast<int>(plan.size()) - allowance;
}

void prove(const SolverConfig& config, WorkerPool& pool, std::vector<LevelResult>& results) {
    const std::vector<int>& levels = config.levels;
    std::vector<Job> jobs;
    std::vector<size_t> proofAt, toleranceAt, difficultyAt;
    for (size_t i = 0; i < levels.size(); ++i) {
        proofAt.push_back(jobs.size());
        // Proof jobs are added even for an empty plan, so the first score read below exists as
        // long as config.seeds is not empty.
        for (long seed : config.seeds) jobs.push_back(Job{levels[i], results[i].plan, seed, kWinWithin});
        toleranceAt.push_back(jobs.size());
        if (config.tolerance && !results[i].plan.empty())
            for (const Job& j : toleranceJobs(config, levels[i], results[i].plan)) jobs.push_back(j);
        difficultyAt.push_back(jobs.size());
        if (config.difficulty)
            for (const Job& j : difficultyJobs(config, levels[i])) jobs.push_back(j);
    }
    warmUp(levels);
    const std::vector<Score> scores = pool.run(jobs);
    for (size_t i = 0; i < levels.size(); ++i) {
        LevelResult& r = results[i];
        const LevelGeometry g = geometryOf(levels[i]);
        r.arrows = g.arrows;
        r.solved = !r.plan.empty();
        // One seed that is not won is enough to make the level unsolved.
        for (size_t s = 0; s < config.seeds.size(); ++s) r.solved = r.solved && wins(scores[proofAt[i] + s]);
        const Score& first = scores[proofAt[i]];
        r.winFrame = first.winFrame;
        r.packsTaken = packsTaken(first, r.plan, g.arrows);
        // Zero when no tolerance jobs were added, because both offsets are then equal.
        const size_t tolerancePlays = difficultyAt[i] - toleranceAt[i];
        if (config.tolerance) r.tolerance = r.plan.empty() ? 0 : shareWon(scores, toleranceAt[i], tolerancePlays);
        // Difficulty is the share of plays not won: 12 wins in 40 plays give 0.7.
        if (config.difficulty)
            r.difficulty = 1 - shareWon(scores, difficultyAt[i], fairSeeds().size() * config.difficultyPlays);
    }
}

std::vector<double> tuningTolerance(const SolverConfig& config, WorkerPool& pool, int level,
                                    const std::vector<std::vector<Shot>>& plans) {
    std::vector<Job> jobs;
    for (const auto& p : plans) {
        for (long seed : config.seeds) jobs.push_back(Job{level, p, seed, kWinWithin});
        for (const Job& j : toleranceJobs(config, level, p, 1)) jobs.push_back(j);
    }
    const std::vector<Score> scores = pool.run(jobs);
    const size_t seeds = config.seeds.size();
    // Jobs per plan, proofs first. With 2 seeds, 5 fair seeds and 10 plays each this is 52, so the
    // second plan's scores start at 52. It must match what the loop above adds.
    const size_t per = seeds + fairSeeds().size() * static_cast<size_t>(config.tolerancePlays);
    std::vector<double> out;
    for (size_t i = 0; i < plans.size(); ++i) {
        bool ok = true;
        for (size_t s = 0; s < seeds; ++s) ok = ok && wins(scores[i * per + s]);
        // -1 marks a plan that fails at one of the configured seeds, which sets it apart from a
        // measured tolerance of 0.
        out.push_back(ok ? shareWon(scores, i * per + seeds, per - seeds) : -1);
    }
    return out;
}

void survey(const SolverConfig& config, WorkerPool& pool, int level) {
    warmUp({level});
    const long seed = config.seeds[0];
    const std::vector<Shot> shots = sweep(kEarliestShotFrame);
    // Job 0 fires nothing and is the baseline; the opening shots follow from job 1, which is why
    // the loops over the scores start at 1.
    std::vector<Job> jobs{Job{level, {}, seed, kEarliestShotFrame + kSettleFrames}};
    for (const Shot& s : shots) jobs.push_back(Job{level, {s}, seed, kEarliestShotFrame + kSettleFrames});
    const std::vector<Score> r = pool.run(jobs);
    int helped = 0, won = 0;
    for (size_t i = 1; i < r.size(); ++i) {
        helped += value(r[i], r[0]) > 0;
        won += r[i].won && !r[i].crashed;
    }
    std::printf("%s: of %zu opening shots %d help, %d win\n", levelLabel(level).c_str(), shots.size(), helped, won);
    // Which men the opening shots reach: a man none of them saves needs another way in.
    const LevelGeometry g = geometryOf(level);
    for (size_t m = 0; m < g.men.size() && m < 32; ++m) {
        int saves = 0;
        // Man m is bit m of savedMen, and the loop stops at 32 men. Crashed plays do not count as
        // saves.
        for (size_t i = 1; i < r.size(); ++i) saves += !r[i].crashed && (r[i].savedMen >> m & 1);
        std::printf("  man %zu at (%.0f, %.0f): saved by %d\n", m + 1, g.men[m].first, g.men[m].second, saves);
    }
}

}  // namespace hvsolver
