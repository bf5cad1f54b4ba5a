// Cost of one frame of a level, headless, and of reading every level text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "KrAppSettings.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "storage/UserDefault.h"

namespace {

// A headless engine with the game's assets, as the game itself sets it up.
struct HeadlessGame {
    eng::HeadlessPlatform platform{eng::Size(1280, 720)};
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("hangets-bench-" + std::to_string(::getpid()));

    HeadlessGame() {
        eng::Director::instance().reset();
        eng::Director::instance().setPlatform(&platform);
        eng::FileUtils::instance().setResourceRoot(HANGETS_SOURCE_DIR);
        eng::FileUtils::instance().addSearchPath("assets");
        std::filesystem::create_directories(dataDir);
        eng::UserDefault::instance().setFilePath((dataDir / "store.txt").string());
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::RecordingBackend>());
        KrAppSettings::instance()->init();
    }
    ~HeadlessGame() {
        eng::Director::instance().reset();
        eng::Director::instance().setPlatform(nullptr);
        std::filesystem::remove_all(dataDir);
    }
};

void BM_LevelFrame(benchmark::State& state) {
    HeadlessGame game;
    eng::Director::instance().runWithScene(KrGame::scene(static_cast<int>(state.range(0))));
    for (int i = 0; i < 60; ++i) eng::Director::instance().step(1.0f / 60.0f);  // past the start-up
    for (auto _ : state) eng::Director::instance().step(1.0f / 60.0f);
    state.counters["quads"] = static_cast<double>(eng::Director::instance().getRenderer().quads());
    state.counters["draw_calls"] = static_cast<double>(eng::Director::instance().getRenderer().drawCalls());
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ParseAllLevels(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < HvLevelHelper::getLevelsNum(); ++i) {
            HvLevelDefinition definition;
            HvLevelHelper::parseLevel(HvLevelHelper::getLevelString(i), definition);
            benchmark::DoNotOptimize(definition);
        }
    }
}
BENCHMARK(BM_ParseAllLevels)->Unit(benchmark::kMicrosecond);

}  // namespace
