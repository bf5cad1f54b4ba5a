// The same screens on a real GL context (SDL's offscreen driver on Mesa without a
// display): what the GL device counts (draw calls, texture binds, geometry uploads, bytes
// of live textures), the cost of a frame with the GPU work finished (glReadPixels of one
// pixel waits for it), and the frame on which a window opens over level 30.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "BenchGame.h"
#include "game/KrGameScene.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A window with a GL context instead of the headless platform; the rest as HeadlessGame.
struct GlGame {
    HeadlessGame base;
    std::unique_ptr<eng::SdlPlatform> platform;
    std::string error;
    GlGame() {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::PlatformOptions options;
        options.width = 1280;
        options.height = 720;
        platform = eng::SdlPlatform::create(options, &error);
        if (!platform) return;
        eng::Director::instance().reset();
        eng::Director::instance().setPlatform(platform.get());
    }
    ~GlGame() {
        HvWindowManager::releaseInstance();
        eng::Director::instance().reset();
        eng::Director::instance().setPlatform(nullptr);
    }
    void frame() {
        eng::Director::instance().step(kDt);
        std::vector<uint8_t> pixel;
        platform->graphics().readPixels(1, 1, pixel);  // waits for the GPU
        platform->present();
    }
};

void showLevel(int index) {
    eng::Director::instance().runWithScene(KrGame::scene(index));
    HvWindowManager::instance()->setContainer(KrGame::instance());
}

enum Screen { kMainMenu, kLevelSelect, kLevel30, kPause30, kComplete30 };

void BM_GlScreen(benchmark::State& state) {
    GlGame game;
    if (!game.platform) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    switch (static_cast<Screen>(state.range(0))) {
        case kMainMenu: eng::Director::instance().runWithScene(HvMainMenuScene::scene()); break;
        case kLevelSelect: eng::Director::instance().runWithScene(HvLevelSelectScene::scene()); break;
        case kLevel30: showLevel(29); break;
        case kPause30:
            showLevel(29);
            game.frame();
            HvWindowManager::instance()->showWindow(HvGamePauseWindow::create());
            break;
        case kComplete30:
            showLevel(29);
            game.frame();
            HvWindowManager::instance()->showWindow(HvLevelCompleteWindow::create(29, 3));
            break;
    }
    for (int i = 0; i < 60; ++i) game.frame();
    for (auto _ : state) game.frame();
    eng::GlDevice& gl = game.platform->glDevice();
    state.counters["draw_calls"] = gl.drawCalls();
    state.counters["binds"] = gl.textureBinds();
    state.counters["uploads"] = gl.geometryUploads();
    state.counters["tex_MiB"] = static_cast<double>(gl.liveTextureBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GlScreen)->ArgName("screen")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// The frame that shows the level-complete window over level 30, with GL.
void BM_GlWindowOpens(benchmark::State& state) {
    GlGame game;
    if (!game.platform) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        HvWindowManager::releaseInstance();
        eng::Director::instance().reset();
        eng::Director::instance().setPlatform(game.platform.get());
        showLevel(29);
        for (int i = 0; i < 10; ++i) game.frame();
        state.ResumeTiming();
        HvWindowManager::instance()->showWindow(HvLevelCompleteWindow::create(29, 3));
        game.frame();
    }
}
BENCHMARK(BM_GlWindowOpens)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
