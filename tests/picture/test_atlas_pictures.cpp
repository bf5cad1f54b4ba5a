// The pictures packed into atlases and the renderer that reorders quads into fewer draws
// must not change what a player sees. Every level's first frames, the menus and the
// windows over a level are drawn twice by the real OpenGL backend: once as before (every
// picture its own texture, quads strictly in order) and once as the game runs now, and the
// two frames must match within a small tolerance (texture coordinates into a larger
// texture round differently by a fraction of a texel).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "PictureStage.h"
#include "game/KrGameScene.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindowManager.h"
#include "render/TextureCache.h"

namespace {

struct Difference {
    int largest = 0;   // of one channel
    double share = 0;  // of the pixels off by more than a few levels
};

Difference compare(const Frame& a, const Frame& b) {
    Difference d;
    long off = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        d.largest = std::max(d.largest, worst);
        off += worst > 6;
    }
    d.share = static_cast<double>(off) / static_cast<double>(a.rgba.size() / 4);
    return d;
}

class AtlasPictureTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const std::string error = stage.open(640, 360);
        ASSERT_TRUE(error.empty()) << error;
    }
    void TearDown() override {
        eng::TextureCache::instance().setAtlasesEnabled(true);
        eng::Director::instance().getRenderer().setReordering(true);
        stage.close();
    }

    // Builds the screen afresh (same random swing of the men) and draws its first frames.
    Frame draw(const std::function<void()>& show, bool now, const std::string& name) {
        eng::Director& director = eng::Director::instance();
        director.reset();
        director.setPlatform(&stage.platform());
        HvWindowManager::releaseInstance();
        eng::TextureCache::instance().setAtlasesEnabled(now);
        director.getRenderer().setReordering(now);
        srand48(7);
        show();
        return stage.render(4, name + (now ? "_now" : "_before"));
    }

    void expectSame(const std::function<void()>& show, const std::string& name) {
        const Frame before = draw(show, false, name);
        const Frame now = draw(show, true, name);
        ASSERT_EQ(before.rgba.size(), now.rgba.size());
        const Difference d = compare(before, now);
        EXPECT_LE(d.largest, 16) << name << ": see " << HANGETS_TEST_OUTPUT_DIR << "/picture/";
        EXPECT_LT(d.share, 0.0005) << name << ": " << d.share * 100 << " % of the pixels differ";
    }

    PictureStage stage;
};

TEST_P(AtlasPictureTest, ALevelLooksAsBeforeTheAtlases) {
    const int level = GetParam();
    expectSame([level] { eng::Director::instance().runWithScene(KrGame::scene(level)); },
               "atlas_level" + std::to_string(level + 1));
}

INSTANTIATE_TEST_SUITE_P(Levels, AtlasPictureTest, ::testing::Range(0, 30),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

class AtlasScreenTest : public AtlasPictureTest {};

TEST_F(AtlasScreenTest, MenusAndWindowsLookAsBeforeTheAtlases) {
    expectSame([] { eng::Director::instance().runWithScene(HvMainMenuScene::scene()); }, "atlas_main_menu");
    expectSame([] { eng::Director::instance().runWithScene(HvLevelSelectScene::scene()); }, "atlas_level_select");
    auto over = [](std::function<HvWindow*()> window) {
        return [window] {
            eng::Director::instance().runWithScene(KrGame::scene(29));
            HvWindowManager::instance()->setContainer(KrGame::instance());
            // the men take their places on the level's first frames; a window pauses the level
            for (int i = 0; i < 3; ++i) eng::Director::instance().step(1.0f / 60.0f);
            HvWindowManager::instance()->showWindow(window());
        };
    };
    expectSame(over([] { return HvGamePauseWindow::create(); }), "atlas_pause");
    expectSame(over([] { return HvLevelCompleteWindow::create(29, 3); }), "atlas_complete");
}

}  // namespace
