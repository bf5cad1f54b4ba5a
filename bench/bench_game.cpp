// Cost of one frame of a level, headless, and of reading every level text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchGame.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "storage/UserDefault.h"

namespace {

// Sixty untimed steps, one simulated second, run before the timed loop. Each timed iteration is
// then a single step, so the reported time is the cost of one frame.
void BM_LevelFrame(benchmark::State& state) {
    HeadlessGame game;
    eng::Director::instance().runWithScene(KrGame::scene(static_cast<int>(state.range(0))));
    for (int i = 0; i < 60; ++i) eng::Director::instance().step(1.0f / 60.0f);  // past the start-up
    for (auto _ : state) eng::Director::instance().step(1.0f / 60.0f);
    state.counters["quads"] = static_cast<double>(eng::Director::instance().getRenderer().quads());
    state.counters["draw_calls"] = static_cast<double>(eng::Director::instance().getRenderer().drawCalls());
}
// Each Arg arrives as state.range(0), the index passed to KrGame::scene, so indices 0 and 1 are
// timed as separate runs.
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One iteration covers the whole set of levels and includes fetching each text, so the figure
// grows with getLevelsNum().
void BM_ParseAllLevels(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) {
            HvLevelDefinition definition;
            HvLevelHelper::parseLevel(HvLevelHelper::getLevelString(i), definition);
            // Keeps the compiler from discarding the parse, whose result nothing else reads.
            benchmark::DoNotOptimize(definition);
        }
    }
}
BENCHMARK(BM_ParseAllLevels)->Unit(benchmark::kMicrosecond);

// The most a level file may hold where it costs most: every man, crate and auto launcher the
// rules allow (40 elements), the crates in three towers the shots and launchers knock about,
// and the whole allowance of 50 shots fired into them over the first five seconds. A frame's
// step must stay well inside a phone's 16.7 ms; the rules are set so that it takes under 4 ms
// here ("slowest_ms" is the worst single frame of the run).
std::string worstAllowedLevel() {
    auto at = [](float v) {
        char text[16];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
        return std::string(text);
    };
    std::string text = "<level arrows='" + std::to_string(HvLevelHelper::maxArrows()) + "' savedMenNeeded='" +
                       std::to_string(HvLevelHelper::maxOfType(HvLevelDefinition::TYPE_HANGMAN)) + "'>";
    text += "<ground x='0.5' y='0.035' w='2.0' h='0.07'/><bow x='0.08' y='0.2'/>";
    for (int i = 0; i < HvLevelHelper::maxOfType(HvLevelDefinition::TYPE_HANGMAN); ++i)
        text += "<hangman x='" + at(0.2f + 0.075f * static_cast<float>(i)) + "' y='0.8'/>";
    const int crates = HvLevelHelper::maxOfType(HvLevelDefinition::TYPE_CRATE);
    for (int i = 0; i < crates; ++i)
        text += "<crate x='" + at(0.4f + 0.15f * static_cast<float>(i % 3)) + "' y='" +
                at(0.1f + 0.07f * static_cast<float>(i / 3)) + "' w='0.06' h='0.065'/>";
    const int launchers = HvLevelHelper::maxElements() - 2 - 10 - crates;
    for (int i = 0; i < launchers; ++i)
        text += "<autoArrow x='0.97' y='" + at(0.15f + 0.1f * static_cast<float>(i)) + "' angle='180'/>";
    return text + "</level>";
}

// Steps the running level once per benchmark iteration, firing a shot every 6 frames until
// `shots` are out, into the towers from the cannon, each a little steeper. Returns the
// slowest frame in milliseconds.
double stepUnderFire(benchmark::State& state, KrGame* scene, int shots) {
    eng::Director& director = eng::Director::instance();
    int frame = 0, fired = 0;
    double slowest = 0;
    for (auto _ : state) {
        if (frame % 6 == 0 && fired < shots) {
            const float up = 3.0f + 0.1f * static_cast<float>(fired);
            scene->launchArrow(0, b2Vec2(9.0f, up), b2Vec2(1.7f, 3.2f), true);
            ++fired;
        }
        const auto begin = std::chrono::steady_clock::now();
        director.step(1.0f / 60.0f);
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        ++frame;
    }
    return slowest;
}

void BM_WorstAllowedLevelStep(benchmark::State& state) {
    HeadlessGame game;
    auto level = std::make_shared<HvLevelDefinition>();
    std::string error;
    if (!HvLevelHelper::readPlayableLevel(worstAllowedLevel(), *level, &error)) {
        state.SkipWithError(("the worst level is refused: " + error).c_str());
        return;
    }
    if (level->elements().size() != static_cast<size_t>(HvLevelHelper::maxElements())) {
        state.SkipWithError("the worst level does not hold as many elements as allowed");
        return;
    }
    eng::Director& director = eng::Director::instance();
    director.runWithScene(KrGame::scene(std::shared_ptr<const HvLevelDefinition>(level)));
    director.step(1.0f / 60.0f);
    KrGame* scene = KrGame::instance();
    const double slowest = stepUnderFire(state, scene, HvLevelHelper::maxArrows());
    state.counters["slowest_ms"] = slowest;
    state.counters["projectiles"] = static_cast<double>(scene->getArrows().size());
    state.counters["paused"] = scene->isPausedByWindow() ? 1 : 0;
}
BENCHMARK(BM_WorstAllowedLevelStep)->Iterations(900)->Unit(benchmark::kMicrosecond);

// Level 25, the catalogue's largest, under the same 900 frames and 20 shots: the ratio to
// the worst allowed level shows what the rules' margin costs.
void BM_LargestCatalogueLevelStep(benchmark::State& state) {
    HeadlessGame game;
    eng::Director& director = eng::Director::instance();
    director.runWithScene(KrGame::scene(24));
    director.step(1.0f / 60.0f);
    KrGame* scene = KrGame::instance();
    const double slowest = stepUnderFire(state, scene, HvLevelHelper::getLevel(24).getArrowsNum());
    state.counters["slowest_ms"] = slowest;
    state.counters["paused"] = scene->isPausedByWindow() ? 1 : 0;
}
BENCHMARK(BM_LargestCatalogueLevelStep)->Iterations(900)->Unit(benchmark::kMicrosecond);

}  // namespace
