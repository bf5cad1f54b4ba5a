// What a frame costs the machine and the GPU, level by level and screen by screen, and
// what the start-up and the level solver's check of every stored plan cost.
//
// BM_LevelUpdate/N: level N+1 after one second. Per iteration the game's own update and
// a bare b2World::Step of the same world run side by side, so update_per_step is a ratio
// of medians measured in one run (absolute times on a shared machine are noisy). The draw counters
// are of one frame as the renderer hands it to the device.
// BM_Screen/*: the menus and every window, drawn headless; draw calls, texture binds,
// quads and the bytes the live textures would take on a GPU.
// BM_StartUp/*: the game binary on a real GL context (SDL's offscreen driver without a
// display) until its first frame; wall time and peak resident memory of the process.
// BM_SolverCheckAll: `level_solver --all --check tests/data/plans`, wall time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double>& values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void frameCounters(benchmark::State& state, HeadlessGame& game) {
    eng::Director::instance().step(kDt);
    eng::HeadlessDevice& device = game.device();
    state.counters["draw_calls"] = device.drawCalls();
    state.counters["binds"] = device.textureBinds();
    state.counters["quads"] = static_cast<double>(device.quads());
    state.counters["textures"] = static_cast<double>(device.liveTextures());
    state.counters["tex_MiB"] = static_cast<double>(device.liveTextureBytes()) / (1024.0 * 1024.0);
}

void BM_LevelUpdate(benchmark::State& state) {
    HeadlessGame game;
    eng::Director& director = eng::Director::instance();
    director.runWithScene(KrGame::scene(static_cast<int>(state.range(0))));
    for (int i = 0; i < 60; ++i) director.step(kDt);  // past the start-up
    KrGame* level = KrGame::instance();
    b2World* world = level->getWorld();
    const float worldStep = kDt * KrGame::TIME_SCALE;
    // Medians, not sums: a preempted sample on a shared machine lands in one column only.
    std::vector<double> update, bare, draw;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        level->update(kDt);
        const auto t1 = Clock::now();
        world->Step(worldStep, 10, 10);
        const auto t2 = Clock::now();
        director.drawScene();
        const auto t3 = Clock::now();
        update.push_back(seconds(t1 - t0));
        bare.push_back(seconds(t2 - t1));
        draw.push_back(seconds(t3 - t2));
    }
    state.counters["update_us"] = median(update) * 1e6;
    state.counters["step_us"] = median(bare) * 1e6;
    state.counters["update_per_step"] = median(update) / median(bare);
    state.counters["draw_us"] = median(draw) * 1e6;
    frameCounters(state, game);
}
// 1200 frames, 20 s of play: well within a level's life. Past about 37 s every man has died and
// the failed window stops the frame loop, and update() would measure nothing.
BENCHMARK(BM_LevelUpdate)->DenseRange(0, 29)->Unit(benchmark::kMicrosecond)->Iterations(1200);

enum Screen {
    kMainMenu,
    kLevelSelect,
    kLevel30,
    kPause30,
    kOptions30,
    kFailed30,
    kComplete30,
    kComplete1,
    kLevel30ViaMenus,  // as a player gets there: main menu, level selection, level 30
};

void BM_Screen(benchmark::State& state) {
    HeadlessGame game;
    eng::Director& director = eng::Director::instance();
    const auto screen = static_cast<Screen>(state.range(0));
    switch (screen) {
        case kMainMenu: director.runWithScene(HvMainMenuScene::scene()); break;
        case kLevelSelect: director.runWithScene(HvLevelSelectScene::scene()); break;
        case kLevel30ViaMenus:
            director.runWithScene(HvMainMenuScene::scene());
            for (int i = 0; i < 10; ++i) director.step(kDt);
            director.replaceScene(HvLevelSelectScene::scene());
            for (int i = 0; i < 10; ++i) director.step(kDt);
            director.replaceScene(KrGame::scene(29));
            break;
        default: {
            const int level = screen == kComplete1 ? 0 : 29;
            director.runWithScene(KrGame::scene(level));
            HvWindowManager::instance()->setContainer(KrGame::instance());
            director.step(kDt);
            HvWindow* window = nullptr;
            if (screen == kPause30) window = HvGamePauseWindow::create();
            if (screen == kOptions30) window = HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS);
            if (screen == kFailed30) window = HvGameOverWindow::create(HvGameOverWindow::MODE_FAILED);
            if (screen == kComplete30 || screen == kComplete1) window = HvLevelCompleteWindow::create(level, 3);
            if (window) HvWindowManager::instance()->showWindow(window);
        }
    }
    for (int i = 0; i < 60; ++i) director.step(kDt);  // windows and transitions settled
    for (auto _ : state) director.step(kDt);
    frameCounters(state, game);
}
BENCHMARK(BM_Screen)
    ->ArgName("screen")
    ->Arg(kMainMenu)
    ->Arg(kLevelSelect)
    ->Arg(kLevel30)
    ->Arg(kPause30)
    ->Arg(kOptions30)
    ->Arg(kFailed30)
    ->Arg(kComplete30)
    ->Arg(kComplete1)
    ->Arg(kLevel30ViaMenus)
    ->Unit(benchmark::kMicrosecond);

// Runs a program to its end; false when it could not start or did not exit with 0.
bool runProgram(const std::vector<std::string>& args, double& wallSeconds, long& peakKiB) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    wallSeconds = seconds(Clock::now() - start);
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartUp(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string dataDir =
        (std::filesystem::temp_directory_path() / ("hangets-bench-start-" + std::to_string(::getpid()))).string();
    std::vector<std::string> args = {HANGETS_GAME_BINARY,
                                     "--frames",
                                     "1",
                                     "--data-dir",
                                     dataDir,
                                     "--assets",
                                     std::string(HANGETS_SOURCE_DIR) + "/assets"};
    if (state.range(0) > 0) {
        args.push_back("--level");
        args.push_back(std::to_string(state.range(0)));
    }
    double wall = 0, total = 0;
    long peak = 0, worst = 0;
    for (auto _ : state) {
        if (!runProgram(args, wall, peak)) {
            state.SkipWithError("the game did not start and exit cleanly");
            break;
        }
        state.SetIterationTime(wall);
        total += wall;
        worst = std::max(worst, peak);
    }
    std::filesystem::remove_all(dataDir);
    state.counters["peak_MiB"] = static_cast<double>(worst) / 1024.0;
}
BENCHMARK(BM_StartUp)->ArgName("level")->Arg(0)->Arg(30)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

#ifdef HANGETS_SOLVER_BINARY
void BM_SolverCheckAll(benchmark::State& state) {
    const std::vector<std::string> args = {HANGETS_SOLVER_BINARY, "--all", "--check",
                                           std::string(HANGETS_SOURCE_DIR) + "/tests/data/plans"};
    double wall = 0;
    long peak = 0;
    for (auto _ : state) {
        if (!runProgram(args, wall, peak)) {
            state.SkipWithError("level_solver --all --check did not pass");
            break;
        }
        state.SetIterationTime(wall);
    }
}
BENCHMARK(BM_SolverCheckAll)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
