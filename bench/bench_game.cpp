// Cost of one frame of a level, headless, and of reading every level text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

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

}  // namespace
