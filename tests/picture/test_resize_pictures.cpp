// A window opened at 960 x 540 and then resized: the main menu, a level and the pause
// window drawn by the real OpenGL backend fill the new window, or stand letterboxed in
// its centre, and a scripted touch on a button still hits the button. The screenshots
// are kept in the build's test-output folder.
//
// SDL's offscreen driver keeps its first surface size when the window is resized, so
// these tests need a real X server: ctest runs them under Xvfb (scripts/with_xvfb.sh).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "PictureStage.h"
#include "Script.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/gui/HvGameGui.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Scene.h"
#include "support/SizeCases.h"
#include "ui/MenuItem.h"

namespace {

bool isBlack(const uint8_t* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
int brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

class ResizePictureTest : public ::testing::TestWithParam<eng::Size> {
protected:
    void SetUp() override {
        const char* driver = nullptr;
        const std::string error = stage.open(960, 540);
        ASSERT_TRUE(error.empty()) << error;
        driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "offscreen") == 0)
            GTEST_SKIP() << "the offscreen driver cannot resize its surface; ctest runs this under Xvfb";
        startGameStateAfresh();
    }
    void TearDown() override {
        releaseGameState();
        stage.close();
    }

    void pump() {
        std::vector<eng::PlatformEvent> events;
        stage.platform().pollEvents(events);
        for (const eng::PlatformEvent& e : events) eng::Director::instance().handleEvent(e);
    }
    // Resizes the window and waits for the size change to come through as an event.
    void resizeTo(eng::Size size) {
        SDL_SetWindowSize(stage.platform().window(), int(size.width), int(size.height));
        eng::Director& director = eng::Director::instance();
        for (int i = 0; i < 200 && !(director.getFrameSize() == size); ++i) {
            SDL_Delay(10);
            pump();
        }
        ASSERT_EQ(director.getFrameSize(), size) << "no size change arrived";
        ASSERT_EQ(stage.platform().drawableSize(), size);
    }
    void show(eng::Scene* scene) {
        eng::Director& director = eng::Director::instance();
        if (director.getRunningScene())
            director.replaceScene(scene);
        else
            director.runWithScene(scene);
        director.step(1.0f / 60.0f);
    }

    // A tap where `node`'s centre is drawn in the window, sent as a --script would.
    void scriptedTapOn(const eng::Node* node) {
        const eng::Size s = node->getContentSize();
        const eng::Vec2 scene = node->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
        const eng::FrameView v = eng::Director::instance().frameView();
        const float x = float(v.x) + scene.x * float(v.width) / v.logicalWidth;
        const float y = float(v.y) + scene.y * float(v.height) / v.logicalHeight;
        const std::string text = "0 down " + std::to_string(x) + " " + std::to_string(y) + "\n0 up " +
                                 std::to_string(x) + " " + std::to_string(y) + "\n";
        const ScriptParseResult script = parseScript(text);
        ASSERT_TRUE(script.ok) << script.error;
        for (const ScriptEvent& e : script.events) eng::Director::instance().handleEvent(e.event);
        eng::Director::instance().step(1.0f / 60.0f);  // carries out a scene change
    }

    // The picture fills the view (hardly a black pixel inside it) and the border
    // around it is black.
    void expectLetterboxed(const Frame& f, const std::string& what) {
        const eng::FrameView v = eng::Director::instance().frameView();
        ASSERT_EQ(f.width, v.framebufferWidth);
        ASSERT_EQ(f.height, v.framebufferHeight);
        const float wide = float(f.width) / float(f.height), layout = 960.0f / 540.0f;
        if (std::abs(wide - layout) < 0.01f) {
            EXPECT_EQ(v.width, f.width) << what;
            EXPECT_EQ(v.height, f.height) << what;
        }
        EXPECT_EQ(v.x, (f.width - v.width) / 2) << what;
        EXPECT_EQ(v.y, (f.height - v.height) / 2) << what;
        int inside = 0, blackInside = 0, outside = 0, litOutside = 0;
        for (int yTop = 1; yTop < f.height; yTop += 7) {
            for (int x = 1; x < f.width; x += 7) {
                const int yUp = f.height - 1 - yTop;
                const bool in = x >= v.x && x < v.x + v.width && yUp >= v.y && yUp < v.y + v.height;
                if (in) {
                    ++inside;
                    blackInside += isBlack(f.at(x, yTop));
                } else {
                    ++outside;
                    litOutside += !isBlack(f.at(x, yTop));
                }
            }
        }
        EXPECT_LT(blackInside, inside / 50) << what << ": the picture leaves an empty area";
        EXPECT_EQ(litOutside, 0) << what << ": something is drawn outside the view";
    }

    PictureStage stage;
};

TEST_P(ResizePictureTest, ScreensFitTheResizedWindowAndTouchesStillHitTheirButtons) {
    const eng::Size target = GetParam();
    show(HvMainMenuScene::scene());
    stage.render(3, "resize_menu_before");
    resizeTo(target);

    const Frame menu = stage.render(3, "resize_menu");
    expectLetterboxed(menu, "main menu");
    auto* mainMenu = dynamic_cast<HvMainMenuScene*>(eng::Director::instance().getRunningScene()->getChildren()[0]);
    ASSERT_NE(mainMenu, nullptr);
    scriptedTapOn(mainMenu->playButton());
    ASSERT_NE(dynamic_cast<HvLevelSelectScene*>(eng::Director::instance().getRunningScene()->getChildren()[0]), nullptr)
        << "the tap on the play button missed";

    show(KrGame::scene(0));
    const Frame level = stage.render(5, "resize_level");
    expectLetterboxed(level, "level");

    scriptedTapOn(KrGame::instance()->getGui()->pauseButton());
    ASSERT_NE(dynamic_cast<HvGamePauseWindow*>(HvWindowManager::instance()->currentWindow()), nullptr)
        << "the tap on the pause button missed";
    const Frame paused = stage.render(20, "resize_pause");  // the shade has faded in
    expectLetterboxed(paused, "pause window");
    // The shade darkens the whole view: the corners of the level are darker now.
    const eng::FrameView v = eng::Director::instance().frameView();
    for (const auto& corner :
         {std::make_pair(v.x + 4, v.y + 4), std::make_pair(v.x + v.width - 5, v.y + 4),
          std::make_pair(v.x + 4, v.y + v.height - 5), std::make_pair(v.x + v.width - 5, v.y + v.height - 5)}) {
        const int yTop = paused.height - 1 - corner.second;
        EXPECT_LT(brightness(paused.at(corner.first, yTop)), brightness(level.at(corner.first, yTop)) * 3 / 4)
            << "the shade does not reach (" << corner.first << ", " << corner.second << ")";
    }
}

// Full screen on an X server without a window manager: SDL says the window is as large
// as the screen while it keeps its own size. The layout follows the real window.
TEST(FullscreenResizePictureTest, WithoutAWindowManagerTheLayoutIsTheRealWindowsSize) {
    PictureStage stage;
    const std::string error = stage.open(1280, 720, true);
    ASSERT_TRUE(error.empty()) << error;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0) {
        stage.close();
        GTEST_SKIP() << "needs an X server";
    }
    int sdlW = 0, sdlH = 0;
    SDL_GetWindowSize(stage.platform().window(), &sdlW, &sdlH);
    const eng::Size real = stage.platform().drawableSize();
    const eng::Size layout = eng::Director::instance().getVisibleSize();
    EXPECT_EQ(layout, real) << "SDL says " << sdlW << "x" << sdlH;
    KrAppSettings::releaseInstance();
    KrAppSettings::instance()->init();
    HvWindowManager::releaseInstance();
    eng::Director::instance().runWithScene(HvMainMenuScene::scene());
    const Frame f = stage.render(3, "fullscreen_without_wm");
    EXPECT_EQ(f.width, int(real.width));
    EXPECT_EQ(f.height, int(real.height));
    // The menu's background reaches every corner: nothing undrawn.
    for (const auto& c : {std::make_pair(2, 2), std::make_pair(f.width - 3, 2), std::make_pair(2, f.height - 3),
                          std::make_pair(f.width - 3, f.height - 3)}) {
        const uint8_t* p = f.at(c.first, c.second);
        EXPECT_FALSE(p[0] > 250 && p[1] > 250 && p[2] > 250) << "corner " << c.first << "," << c.second;
        EXPECT_FALSE(isBlack(p)) << "corner " << c.first << "," << c.second;
    }
    HvWindowManager::releaseInstance();
    stage.close();
}

INSTANTIATE_TEST_SUITE_P(From960x540, ResizePictureTest, ::testing::Values(eng::Size(1600, 900), eng::Size(800, 600)),
                         sizeCaseName);

}  // namespace
