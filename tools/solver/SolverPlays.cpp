/*
 * Runs the random but repeatable plays and converts between the level's data and the solver's.
 * reasonablePlay() steps a live Play, fires at times it draws itself and passes the outcome to
 * reduce(), whose flat Score is what a worker can send back. Chance comes from an Rng seeded from
 * the arguments or passed in, so the order of the draws is part of the result: adding or moving
 * one changes the samples.
 */
#include "solver/SolverPlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"

namespace hvsolver {

std::vector<long> fairSeeds() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }

Score reduce(const Outcome& o) {
    // Men 0 and 2 saved give 1 + 4 = 5. The stop at 32 keeps the shift within the type's width.
    // The list returned below is positional and must follow Score's field order; its last 0 is
    // crashed, which the pool sets itself.
    unsigned savedMen = 0;
    for (size_t i = 0; i < o.manState.size() && i < 32; ++i)
        if (o.manState[i] == 1) savedMen |= 1u << i;
    return Score{o.won,       o.lost,          o.winFrame,  o.saved,  o.dead, o.arrowsLeft, o.minArrowsAfterShot,
                 o.packsLeft, o.launchersLeft, o.minHealth, savedMen, 0};
}

// A level won with more shots than it had to fire does not count.
bool wins(const Score& s) { return !s.crashed && s.won && s.minArrowsAfterShot >= 0; }

LevelGeometry geometryOf(int level) {
    LevelGeometry g;
    const HvLevelDefinition& def = levelDefinition(level);
    g.arrows = def.getArrowsNum();
    g.needed = def.getSavedMenNeeded();
    // Elements hold fractions of a 640 by 480 field: x = 0.5 becomes 320. Men keep level order, so
    // one index serves both men and manState.
    for (const auto& e : def.elements()) {
        if (e.type == HvLevelDefinition::TYPE_BOW) {
            g.bowX = 640 * e.x;
            g.bowY = 480 * e.y;
        }
        if (e.type == HvLevelDefinition::TYPE_HANGMAN) g.men.emplace_back(640 * e.x, 480 * e.y);
    }
    return g;
}

float round2(float v) { return std::round(v * 100.0f) / 100.0f; }
float round1(float v) { return std::round(v * 10.0f) / 10.0f; }

Score reasonablePlay(int level, long seed, int sample, const FrameTiming& timing) {
    const LevelGeometry g = geometryOf(level);
    Play play(level, seed, timing);
    Rng rng(static_cast<uint64_t>(seed) * 1000003u + static_cast<uint64_t>(sample));
    int nextShot = kEarliestShotFrame + rng.between(0, 60);
    int lastShot = 0;
    while (play.frame() < kWinWithin && !play.decided()) {
        if (play.frame() >= nextShot) {  // at other frame rates the clock may pass a time over
            nextShot += kShotGap + rng.between(0, 60);
            if (play.game()->getArrowsLeftNum() <= 0) {
                // A ball still in the air can take a pack and refill the counter, so an empty one
                // ends the play only once 480 frames have passed since the last shot.
                if (play.frame() > lastShot + kSettleFrames) break;  // nothing left to happen
            } else {
                const Outcome now = play.outcome();
                std::vector<std::pair<float, float>> targets;
                for (size_t i = 0; i < g.men.size(); ++i)
                    if (now.manState[i] == 0)
                        targets.emplace_back(g.men[i].first, g.men[i].second - static_cast<float>(rng.uniform(8, 20)));
                for (size_t i = 0; i + 1 < now.targetsLeft.size(); i += 2)
                    targets.emplace_back(now.targetsLeft[i], now.targetsLeft[i + 1]);
                if (!targets.empty()) {
                    const auto target =
                        targets[static_cast<size_t>(rng.between(0, static_cast<int>(targets.size()) - 1))];
                    for (int attempt = 0; attempt < 8; ++attempt) {
                        const float power = static_cast<float>(rng.uniform(0.3, 1.0));
                        const std::vector<float> arcs =
                            anglesThrough(g.bowX, g.bowY, target.first, target.second, speedForPower(power));
                        // Out of reach at this power, so another is drawn; after eight failures
                        // the turn passes without a shot.
                        if (arcs.empty()) continue;
                        const float angle =
                            arcs[static_cast<size_t>(rng.between(0, static_cast<int>(arcs.size()) - 1))];
                        const float drag = dragForPower(power);
                        play.fire(Shot{play.frame(), angle + static_cast<float>(rng.uniform(-kAngleSlack, kAngleSlack)),
                                       drag * static_cast<float>(1 + rng.uniform(-kDragSlack, kDragSlack))});
                        lastShot = play.frame();
                        break;
                    }
                }
            }
        }
        play.step();
    }
    return reduce(play.outcome());
}

std::vector<Shot> perturbed(const std::vector<Shot>& plan, size_t from, Rng& rng) {
    std::vector<Shot> out = plan;
    for (size_t i = from; i < out.size(); ++i) {
        out[i].frame = std::max(0, out[i].frame + rng.between(-kFrameSlack, kFrameSlack));
        out[i].angle += static_cast<float>(rng.uniform(-kAngleSlack, kAngleSlack));
        out[i].drag *= static_cast<float>(1 + rng.uniform(-kDragSlack, kDragSlack));
    }
    // Shots at 120 and 126 can move to 126 and 120, so the order has to be restored.
    std::stable_sort(out.begin(), out.end(), [](const Shot& a, const Shot& b) { return a.frame < b.frame; });
    return out;
}

std::string planText(const std::vector<Shot>& plan, const char* format, const char* sep) {
    std::string text;
    char buf[96];
    for (size_t i = 0; i < plan.size(); ++i) {
        // The format must take a string, an int and two floating-point values, in that order. A
        // piece longer than 95 characters is cut off.
        std::snprintf(buf, sizeof buf, format, i ? sep : "", plan[i].frame, plan[i].angle, plan[i].drag);
        text += buf;
    }
    return text;
}

}  // namespace hvsolver
