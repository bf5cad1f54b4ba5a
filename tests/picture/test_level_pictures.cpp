// Level 1 drawn by the real OpenGL backend at two window sizes. The screenshots are
// kept in the build's test-output folder; the test checks that the ground slab's
// pixels are where the layout puts them: the bottom 0.07 of the screen height.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "PictureStage.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBg.h"
#include "platform/FileUtils.h"
#include "platform/sdl/SdlPlatform.h"
#include "render/ImageWriter.h"
#include "scene/Scene.h"
#include "storage/UserDefault.h"
#include "support/SizeCases.h"

namespace {

int colourDistance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class LevelPictureTest : public ::testing::TestWithParam<eng::Size> {
protected:
    void SetUp() override {
        const std::string error = stage.open(static_cast<int>(GetParam().width), static_cast<int>(GetParam().height));
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(stage.platform().drawableSize(), GetParam()) << "the window did not get the asked size";
    }
    void TearDown() override { stage.close(); }

    // Shows the scene for a few frames and reads the last one back.
    Frame render(eng::Scene* scene, const std::string& name) {
        eng::Director& director = eng::Director::instance();
        if (director.getRunningScene())
            director.replaceScene(scene);
        else
            director.runWithScene(scene);
        return stage.render(5, name);
    }

    PictureStage stage;
};

TEST_P(LevelPictureTest, GroundSlabCoversTheBottomOfTheScreenAcrossTheWholeWidth) {
    eng::Scene* backdrop = eng::Scene::create();
    backdrop->addChild(HvBg::create());
    const Frame bg = render(backdrop, "background");
    const Frame level = render(KrGame::scene(0), "level1");

    const int w = level.width, h = level.height;
    const int groundTop = static_cast<int>(std::lround(h * 0.07));  // 33.6 of 480 design pixels
    // Rows well inside the slab differ from the backdrop nearly everywhere (the slab is
    // drawn over it); rows a little above it are the backdrop untouched (level 1 has
    // nothing else built near the bottom at the screen's edges).
    auto changedShare = [&](int rowFromBottom) {
        const int y = h - 1 - rowFromBottom;
        int changed = 0;
        for (int x = 0; x < w; ++x) changed += colourDistance(bg.at(x, y), level.at(x, y)) > 24;
        return static_cast<double>(changed) / w;
    };
    // (the slab picture's top edge is a grass fringe with gaps, so stay below it)
    for (int row : {2, groundTop / 2, groundTop * 3 / 4})
        EXPECT_GT(changedShare(row), 0.9) << "row " << row << " from the bottom should show the ground";
    for (int row : {groundTop + 6, groundTop + 20})
        EXPECT_LT(changedShare(row), 0.1) << "row " << row << " from the bottom should show the backdrop";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, LevelPictureTest, ::testing::Values(eng::Size(1280, 720), eng::Size(1920, 1080)),
                         sizeCaseName);

}  // namespace
