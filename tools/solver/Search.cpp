/*
 * Builds a plan shot by shot, then makes it more forgiving. search() turns the level's state at a
 * firing time into options, lets pickBest() choose among them, appends the chosen shots and starts
 * again from the longer plan. pickBest() narrows the options in rounds, scoring them with value()
 * against the plan without them. improve() and addSecondTries() judge changes to a finished plan
 * by tuningTolerance() instead, and return a plan that fails at some seed as it came. Plans are
 * kept in frame order throughout, since the last element is taken as the latest shot.
 */
#include "solver/Search.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "solver/Robustness.h"

namespace hvsolver {

namespace {

// Aims through the given points (design pixels) at powers 0.3 to 1.
void aimsThrough(const LevelGeometry& g, const std::vector<std::pair<float, float>>& targets, int frame,
                 const std::vector<float>& powers, std::vector<Shot>& out) {
    // Rounding to what a plan file keeps makes the shot that is scored the shot that is stored. A
    // point out of reach at some power adds nothing.
    for (const auto& t : targets)
        for (float power : powers)
            for (float a : anglesThrough(g.bowX, g.bowY, t.first, t.second, speedForPower(power)))
                out.push_back(Shot{frame, round2(a), round1(dragForPower(power))});
}

// Fifteen powers, computed from k instead of by repeated adding, so rounding errors do not pile up
// before k = 14 reaches 1.
std::vector<float> finePowers() {
    std::vector<float> p;
    for (int k = 0; k <= 14; ++k) p.push_back(0.3f + 0.05f * k);
    return p;
}

std::vector<std::vector<Shot>> singles(const std::vector<Shot>& shots) {
    std::vector<std::vector<Shot>> out;
    for (const Shot& s : shots) out.push_back({s});
    return out;
}

// The plan stays an unbroken prefix of the result, which lets the pool play the shared shots once
// for a whole task.
std::vector<Shot> joined(const std::vector<Shot>& plan, const std::vector<Shot>& more) {
    std::vector<Shot> p = plan;
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

// Best value first. Equal values stay in option order under the stable sorts, so a run can be
// repeated.
bool byValue(const std::pair<double, size_t>& a, const std::pair<double, size_t>& b) { return a.first > b.first; }

// Of the continuations that help at every seed (value at the worst seed, option), the one
// whose imprecise versions still help most often.
void pickMostForgiving(const SolverConfig& config, WorkerPool& pool, int level, const std::vector<Shot>& plan,
                       const std::vector<std::vector<Shot>>& options, int horizon,
                       std::vector<std::pair<double, size_t>> good, const std::vector<Score>& bases, Pick& best) {
    const std::vector<long>& seeds = config.seeds;
    const int plays = config.robustPlays;
    // The list arrives sorted by value, so the cut drops the weakest. Eight options at ten seeds
    // with 3 plays make 240 jobs.
    if (good.size() > config.robustKeep) good.resize(config.robustKeep);
    std::vector<Job> jobs;
    for (size_t k = 0; k < good.size(); ++k)
        for (size_t s = 0; s < seeds.size(); ++s)
            for (int r = 0; r < plays; ++r) {
                const std::vector<Shot> p = joined(plan, options[good[k].second]);
                Rng rng(k * 1000u + s * 10u + static_cast<uint64_t>(r) + 17u);
                // The shots already chosen stay exact; the new ones come a shot gap after them.
                jobs.push_back(Job{level, perturbed(p, plan.size(), rng), seeds[s], horizon});
            }
    // Scores come back in job order: option, seed, play. With ten seeds and 3 plays, per is 30, so
    // option 1, seed index 2, play 1 is at 30 + 6 + 1 = 37.
    const std::vector<Score> rough = pool.run(jobs);
    const size_t per = seeds.size() * static_cast<size_t>(plays);
    // Below any share, so the first option is taken even when none of its versions helped. Later
    // ones must be strictly better, so a tie stays with the option ranked higher by value.
    best.robust = -1;
    for (size_t k = 0; k < good.size(); ++k) {
        size_t helped = 0;
        for (size_t s = 0; s < seeds.size(); ++s)
            for (int r = 0; r < plays; ++r)
                helped += value(rough[k * per + s * plays + static_cast<size_t>(r)], bases[s]) > 0;
        const double share = static_cast<double>(helped) / static_cast<double>(per);
        if (share > best.robust) {
            best.robust = share;
            best.value = good[k].first;
            best.shots = options[good[k].second];
        }
    }
}

}  // namespace

// Both scores must come from the same seed and horizon, so that what happens without the shot
// cancels out. A win ignores the base, and an earlier one scores higher: frame 1200 gives 8800.
// Short of a win, one man saved, one more dead and a minHealth of 0.5 give 100 - 60 + 5 = 45.
// Callers take 0 or less as no help.
double value(const Score& c, const Score& base) {
    if (c.crashed || c.minArrowsAfterShot < 0 || c.lost) return -1;
    // Tested before the arrows left, so a win with the last arrow counts.
    if (c.won) return 10000.0 - c.winFrame;
    if (c.arrowsLeft < 1) return -1;  // nothing left to fire the rest with
    const int saved = c.saved - base.saved;
    const int packs = base.packsLeft - c.packsLeft;
    if (saved <= 0 && packs <= 0) return -1;
    return saved * 100.0 + packs * 40.0 - (c.dead - base.dead) * 60.0 + c.minHealth * 10.0;
}

// Five rope points at fifteen powers make 75 tries per hanging man, each adding one shot per arc
// found. The entries of manState must follow the order of g.men.
std::vector<Shot> candidates(const LevelGeometry& g, const Outcome& state, int frame) {
    std::vector<std::pair<float, float>> targets;
    for (size_t i = 0; i < g.men.size(); ++i) {
        if (state.manState[i] != 0) continue;
        // Along the rope, closest to its top where it swings least; the highest point a ball
        // can cross under a beam is about 10 pixels down, the head starts about 24 down.
        for (float below : {8.0f, 11.0f, 14.0f, 17.0f, 20.0f})
            targets.emplace_back(g.men[i].first, g.men[i].second - below);
    }
    // A flat list of x, y pairs; testing i + 1 keeps the second read inside it.
    for (size_t i = 0; i + 1 < state.targetsLeft.size(); i += 2)
        targets.emplace_back(state.targetsLeft[i], state.targetsLeft[i + 1]);
    std::vector<Shot> out;
    aimsThrough(g, targets, frame, finePowers(), out);
    return out;
}

// A rope is a thin target, so the steps stay small: one degree is about seven pixels at the
// far side of the field.
std::vector<Shot> sweep(int frame) {
    // 360 directions at 15 powers are 5400 shots, so search() comes here only after the aimed
    // shots have failed.
    std::vector<Shot> out;
    for (float power : finePowers())
        for (float a = -180; a < 180; a += 1.0f) out.push_back(Shot{frame, round2(a), round1(dragForPower(power))});
    return out;
}

// search() pairs each of these with every aimed second shot, so three powers instead of fifteen
// hold the product down: 20 setups and 300 aims already make 6000 pairs.
std::vector<Shot> setups(const LevelGeometry& g, const Outcome& state, int frame) {
    std::vector<std::pair<float, float>> targets;
    for (size_t i = 0; i + 1 < state.crates.size(); i += 2) targets.emplace_back(state.crates[i], state.crates[i + 1]);
    for (size_t i = 0; i + 1 < state.targetsLeft.size(); i += 2)
        targets.emplace_back(state.targetsLeft[i], state.targetsLeft[i + 1]);
    std::vector<Shot> out;
    aimsThrough(g, targets, frame, {0.4f, 0.7f, 1.0f}, out);
    return out;
}

// Needs at least one seed. When no option helps at every seed, value stays -1 and shots stays
// empty, which search() reads as no step found.
Pick pickBest(const SolverConfig& config, WorkerPool& pool, int level, const std::vector<Shot>& plan,
              const std::vector<std::vector<Shot>>& options, int horizon) {
    const std::vector<long>& seeds = config.seeds;
    Pick best;
    if (options.empty()) return best;
    std::vector<Job> jobs;
    for (long seed : seeds) jobs.push_back(Job{level, plan, seed, horizon});
    const std::vector<Score> bases = pool.run(jobs);
    jobs.clear();
    for (const auto& o : options) jobs.push_back(Job{level, joined(plan, o), seeds[0], horizon});
    const std::vector<Score> first = pool.run(jobs);
    std::vector<std::pair<double, size_t>> ranked;
    for (size_t i = 0; i < options.size(); ++i) {
        const double v = value(first[i], bases[0]);
        if (v > 0) ranked.emplace_back(v, i);
    }
    std::stable_sort(ranked.begin(), ranked.end(), byValue);
    // Counted before the cut to 24, so it tells how wide the choice was, not how many options went
    // on.
    best.helped = ranked.size();
    if (ranked.size() > 24) ranked.resize(24);
    jobs.clear();
    for (const auto& rk : ranked)
        for (size_t s = 1; s < seeds.size(); ++s)
            jobs.push_back(Job{level, joined(plan, options[rk.second]), seeds[s], horizon});
    // Each ranked option has a row of seeds.size() - 1 scores. With ten seeds, k = 2 and s = 3 is
    // at 2 * 9 + 3 - 1 = 20. With a single seed there are no jobs and the first score stands.
    const std::vector<Score> others = pool.run(jobs);
    std::vector<std::pair<double, size_t>> good;  // value at the worst seed, option
    for (size_t k = 0; k < ranked.size(); ++k) {
        // Ends as the lowest value over the seeds, so one seed without help drops the option.
        double v = ranked[k].first;
        for (size_t s = 1; s < seeds.size(); ++s)
            v = std::min(v, value(others[k * (seeds.size() - 1) + s - 1], bases[s]));
        if (v > 0) good.emplace_back(v, ranked[k].second);
    }
    std::stable_sort(good.begin(), good.end(), byValue);
    if (good.empty()) return best;
    best.value = good[0].first;
    best.shots = options[good[0].second];
    if (config.robustPlays > 0) pickMostForgiving(config, pool, level, plan, options, horizon, good, bases, best);
    return best;
}

std::vector<Shot> search(const SolverConfig& config, WorkerPool& pool, int level) {
    warmUp({level});
    const LevelGeometry g = geometryOf(level);
    std::vector<Shot> plan;
    auto report = [&](int frame, const char* kind, size_t aims, const Pick& p) {
        if (config.verbose)
            std::fprintf(stderr, "  %s shot %zu frame %d %s: %zu aims, %zu helped, best %.1f, forgiving %.0f%%\n",
                         levelName(level).c_str(), plan.size() + 1, frame, kind, aims, p.helped, p.value,
                         p.robust * 100);
    };
    // Each step fires at least 90 frames after the plan's last shot, so the time limit ends the
    // search before 40 steps are used up.
    for (int step = 0; step < 40; ++step) {
        const int after = plan.empty() ? kEarliestShotFrame : plan.back().frame + kShotGap;
        Pick best;
        for (int delay : {0, 60, 150}) {
            const int frame = after + delay;
            const int horizon = frame + kSettleFrames;
            // The latest firing frame is 2400 - 480 = 1920. Delays grow, so once one is too late
            // the rest are too.
            if (horizon > kWinWithin) break;
            // The state at the moment of firing, at the first seed; pickBest() then checks the
            // aims at the others.
            const Outcome now = play(level, plan, config.seeds[0], frame, false, config.timing);
            const std::vector<Shot> aimed = candidates(g, now, frame);
            best = pickBest(config, pool, level, plan, singles(aimed), horizon);
            report(frame, "aimed", aimed.size(), best);
            if (best.value > 0) break;
            const std::vector<Shot> swept = sweep(frame);
            best = pickBest(config, pool, level, plan, singles(swept), horizon);
            report(frame, "sweep", swept.size(), best);
            if (best.value > 0) break;
            // Two shots: one that clears the way, then an aimed one.
            const int second = frame + kShotGap;
            if (second + kSettleFrames > kWinWithin) break;
            std::vector<std::vector<Shot>> pairs;
            // Aimed from the state before the clearing shot. Whether the two work together shows
            // when the pair is scored as one continuation.
            const std::vector<Shot> then = candidates(g, now, second);
            for (const Shot& a : setups(g, now, frame))
                for (const Shot& b : then) pairs.push_back({a, b});
            best = pickBest(config, pool, level, plan, pairs, second + kSettleFrames);
            report(frame, "clear, then aimed", pairs.size(), best);
            if (best.value > 0) break;
        }
        if (best.value <= 0) break;
        plan.insert(plan.end(), best.shots.begin(), best.shots.end());
        // The value is the worst seed's, so this means a win at every seed: one by frame 2400 is
        // worth at least 7600.
        if (best.value >= 5000) break;  // won
    }
    return plan;
}

namespace {

// Every shot of `plan` a little earlier and later, higher and lower, softer and harder.
std::vector<std::vector<Shot>> nudges(const std::vector<Shot>& plan) {
    // One change per variant, at most 18 per shot. Angle and drag nudges are added
    // unconditionally, so a plan with shots gives improve() a list that is not empty.
    std::vector<std::vector<Shot>> variants;
    for (size_t i = 0; i < plan.size(); ++i) {
        for (int df : {-12, -6, -3, 3, 6, 12}) {
            std::vector<Shot> v = plan;
            v[i].frame += df;
            // A shot may meet its neighbour's frame but not pass it. With shots at 120 and 123,
            // moving the first by 3 is kept and by 6 is dropped.
            const bool ordered = v[i].frame >= kEarliestShotFrame && (i == 0 || v[i].frame >= v[i - 1].frame) &&
                                 (i + 1 == v.size() || v[i].frame <= v[i + 1].frame);
            if (ordered) variants.push_back(v);
        }
        for (float da : {-1.2f, -0.6f, -0.3f, 0.3f, 0.6f, 1.2f}) {
            std::vector<Shot> v = plan;
            v[i].angle = round2(v[i].angle + da);
            variants.push_back(v);
        }
        for (float k : {0.94f, 0.97f, 0.985f, 1.015f, 1.03f, 1.06f}) {
            std::vector<Shot> v = plan;
            v[i].drag = round1(v[i].drag * k);
            variants.push_back(v);
        }
    }
    return variants;
}

}  // namespace

std::vector<Shot> improve(const SolverConfig& config, WorkerPool& pool, int level, std::vector<Shot> plan) {
    if (plan.empty()) return plan;
    warmUp({level});
    double current = tuningTolerance(config, pool, level, {plan})[0];
    for (int round = 0; round < config.improveRounds && current >= 0 && current < 1; ++round) {
        const std::vector<std::vector<Shot>> variants = nudges(plan);
        const std::vector<double> t = tuningTolerance(config, pool, level, variants);
        const size_t best = static_cast<size_t>(std::max_element(t.begin(), t.end()) - t.begin());
        if (config.verbose)
            std::fprintf(stderr, "  %s improve round %d: %.0f %% -> best of %zu nudges %.0f %%\n",
                         levelName(level).c_str(), round + 1, current * 100, variants.size(), t[best] * 100);
        // A variant that fails at a seed measures -1 and cannot win here. Asking for a strict rise
        // also stops the climb on a plateau.
        if (t[best] <= current) break;
        current = t[best];
        plan = variants[best];
    }
    return plan;
}

std::vector<Shot> addSecondTries(const SolverConfig& config, WorkerPool& pool, int level, std::vector<Shot> plan,
                                 int& rounds) {
    rounds = 0;
    if (plan.empty()) return plan;
    warmUp({level});
    // Kept apart from the growing plan, so a round appends one copy of the original shots instead
    // of doubling the plan.
    const std::vector<Shot> tries = plan;
    const Score first = pool.run({Job{level, plan, config.seeds[0], kWinWithin}})[0];
    const int allowance = geometryOf(level).arrows;
    // With an allowance of 5, a plan of 3 shots that ends with 4 left gained 4 - (5 - 3) = 2, so 7
    // may be fired: one more round of 3 fits, a second does not.
    const size_t shots = static_cast<size_t>(allowance + std::max(0, packsTaken(first, plan, allowance)));
    double current = tuningTolerance(config, pool, level, {plan})[0];
    while (current >= 0 && current < 1 && plan.size() + tries.size() <= shots) {
        std::vector<Shot> longer = plan;
        // Shots at 30 and 150 shift by 150 + 90 - 30 = 210, to 240 and 360; the next round shifts
        // them by 420.
        const int shift = plan.back().frame + kShotGap - tries.front().frame;
        for (Shot s : tries) {
            s.frame += shift;
            longer.push_back(s);
        }
        if (longer.back().frame + kSettleFrames > kWinWithin) break;
        const double t = tuningTolerance(config, pool, level, {longer})[0];
        if (config.verbose)
            std::fprintf(stderr, "  %s second tries, round %d: %.0f %% -> %.0f %%\n", levelName(level).c_str(),
                         rounds + 1, current * 100, t * 100);
        // Extra shots that spoil the win at some seed measure -1, so they end the loop here and
        // the shorter plan is returned.
        if (t <= current) break;
        current = t;
        plan = longer;
        ++rounds;
    }
    return plan;
}

}  // namespace hvsolver
