// The pause, level-complete and level-failed windows drawn by the real OpenGL backend
// over a still backdrop. The screenshots are kept in the build's test-output folder; the
// test checks that each window's pixels are where its layout puts them, by comparing the
// frame with one that shows only the shade.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "PictureStage.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvWindow.h"
#include "game/gui/HvWindowManager.h"
#include "game/gui/HvWindowsContainer.h"
#include "platform/FileUtils.h"
#include "platform/sdl/SdlPlatform.h"
#include "render/ImageWriter.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "storage/UserDefault.h"

namespace {

// Draws nothing: with it open the frame shows the backdrop under the shade alone.
class EmptyWindow : public HvWindow {
public:
    static EmptyWindow* create() { return eng::createAutoreleased(new (std::nothrow) EmptyWindow()); }
};

// Pixel box, y from the bottom of the screen, as the layouts give it.
struct Box {
    int left = 0, bottom = 0, right = -1, top = -1;
};

Box changedBox(const Frame& a, const Frame& b) {
    Box box{a.width, a.height, -1, -1};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 24) continue;
            const int up = a.height - 1 - y;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = std::min(box.bottom, up);
            box.top = std::max(box.top, up);
        }
    return box;
}

struct WindowCase {
    const char* name;
    std::function<HvWindow*()> create;
    // The background's box as fractions of the screen (x of the width, y of the height).
    float left, bottom, right, top;
    // How far the close icon may reach past the top-right corner, as a fraction of the height.
    float cornerReach;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowPictureTest : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        const std::string error = stage.open(kWidth, kHeight);
        ASSERT_TRUE(error.empty()) << error;
        HvWindowManager::releaseInstance();
    }
    void TearDown() override {
        eng::Director::instance().reset();
        HvWindowManager::releaseInstance();
        stage.close();
    }

    // Runs a few frames (past the shade's fade-in) and reads the last one back.
    Frame render(const std::string& name) { return stage.render(20, name); }

    static constexpr int kWidth = 1280, kHeight = 720;
    PictureStage stage;
};

TEST_P(WindowPictureTest, TheWindowIsDrawnWhereItsLayoutPutsIt) {
    const WindowCase& c = GetParam();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(StillBackdrop::create());
    eng::Director::instance().runWithScene(scene);
    HvWindowManager::instance()->showWindow(EmptyWindow::create());
    const Frame shadeOnly = render("shade");
    HvWindowManager::instance()->showWindow(c.create());
    const Frame shown = render(c.name);

    const Box got = changedBox(shadeOnly, shown);
    const float w = kWidth, h = kHeight;
    const float tolerance = 2;  // edge pixels blend with the shade
    EXPECT_NEAR(got.left, w * c.left, tolerance);
    EXPECT_NEAR(got.bottom, h * c.bottom, tolerance);
    // The close icon may stand out beyond the top-right corner, never further than its half.
    EXPECT_GE(got.right, w * c.right - tolerance);
    EXPECT_LE(got.right, w * c.right + h * c.cornerReach + tolerance);
    EXPECT_GE(got.top, h * c.top - tolerance);
    EXPECT_LE(got.top, h * c.top + h * c.cornerReach + tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowPictureTest,
    ::testing::Values(
        // half the width, 0.3 of the height, from 0.045 below the centre; the close icon
        // (0.07 of the height) is centred on the top-right corner
        WindowCase{"pause_window", [] { return static_cast<HvWindow*>(HvGamePauseWindow::create()); }, 0.25f, 0.455f,
                   0.75f, 0.755f, 0.035f},
        // half by half, centred
        WindowCase{"level_complete_window",
                   [] { return static_cast<HvWindow*>(HvLevelCompleteWindow::create(4, 3600)); }, 0.25f, 0.25f, 0.75f,
                   0.75f, 0},
        // from 0.18 below the centre to 0.42 above it
        WindowCase{"level_failed_window", [] { return static_cast<HvWindow*>(HvGameOverWindow::create()); }, 0.25f,
                   0.32f, 0.75f, 0.92f, 0}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
