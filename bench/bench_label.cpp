// What a per-frame counter costs: a TrueType label redraws its whole picture when the
// text changes, a bitmap-font label only lays out quads.
#include <benchmark/benchmark.h>

#include <string>

#include "base/Ref.h"
#include "platform/FileUtils.h"
#include "render/Renderer.h"
#include "text/Label.h"

namespace {

void useAssets() {
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setResourceRoot(HANGETS_SOURCE_DIR);
    files.addSearchPath("assets");
}

// Changes the text every iteration and draws it, as a score shown each frame would.
void runCounter(benchmark::State& state, eng::Label* label) {
    eng::Renderer renderer;
    label->retain();
    long n = 0;
    for (auto _ : state) {
        label->setString("Shots left: " + std::to_string(n++ % 1000));
        renderer.beginFrame(1280, 720);
        label->draw(renderer, eng::Affine::identity());
        renderer.endFrame();
        eng::AutoreleasePool::instance().drain();
    }
    label->release();
}

void BM_TrueTypeCounter(benchmark::State& state) {
    useAssets();
    eng::Label* label = eng::Label::createWithTTF("", "fonts/w12_p.ttf", static_cast<float>(state.range(0)));
    if (!label->hasFont()) {
        state.SkipWithError("fonts/w12_p.ttf is missing");
        return;
    }
    runCounter(state, label);
}
BENCHMARK(BM_TrueTypeCounter)->Arg(24)->Arg(48);

void BM_TrueTypeOutlinedCounter(benchmark::State& state) {
    useAssets();
    eng::Label* label = eng::Label::createWithTTF("", "fonts/w12_p.ttf", 24);
    if (!label->hasFont()) {
        state.SkipWithError("fonts/w12_p.ttf is missing");
        return;
    }
    label->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    runCounter(state, label);
}
BENCHMARK(BM_TrueTypeOutlinedCounter);

void BM_BitmapFontCounter(benchmark::State& state) {
    useAssets();
    eng::Label* label = eng::Label::createWithBMFont("fonts/venus25.fnt", "");
    if (!label->hasFont()) {
        state.SkipWithError("fonts/venus25.fnt is missing");
        return;
    }
    runCounter(state, label);
}
BENCHMARK(BM_BitmapFontCounter);

}  // namespace
