#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "KrSoundManager.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/gui/HvMenuScreen.h"
#include "game/gui/HvWindowManager.h"
#include "game/gui/HvWindowsContainer.h"
#include "platform/FileUtils.h"
#include "platform/sdl/SdlPlatform.h"
#include "render/ImageWriter.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "storage/UserDefault.h"
#include "support/HeadlessTest.h"

// One frame read back from the GL framebuffer.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    const uint8_t* at(int x, int yFromTop) const {
        return &rgba[(static_cast<size_t>(yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
};

// What every picture test stands on: a real SDL window with a GL context (SDL's offscreen
// driver without a display), the game's assets, silent recorded audio, a store in a
// temporary folder and fresh game settings.
// Progress and the window stack from scratch for a test that plays screens, and let go after it,
// so one picture test leaves nothing to the next.
inline void startGameStateAfresh() {
    HvWindowManager::releaseInstance();
    KrPlayerInfo::releaseInstance();
    KrPlayerInfo::instance()->init();
}
inline void releaseGameState() {
    HvWindowManager::releaseInstance();
    KrPlayerInfo::releaseInstance();
}

class PictureStage {
public:
    // Empty on success, else why the window could not be opened.
    std::string open(int width, int height, bool fullscreen = false) {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        eng::PlatformOptions window;
        window.width = width;
        window.height = height;
        window.fullscreen = fullscreen;
        std::string error;
        _platform = eng::SdlPlatform::create(window, &error);
        if (!_platform) return error.empty() ? "no window" : error;

        startEngineOn(_platform.get());
        _dataDir = std::filesystem::temp_directory_path() / ("hangets-picture-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dataDir);
        eng::UserDefault::instance().setFilePath((_dataDir / "store.txt").string());
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::RecordingBackend>());
        KrAppSettings::releaseInstance();
        KrSoundManager::releaseInstance();
        KrAppSettings::instance()->init();
        return {};
    }

    void close() {
        eng::Director::instance().reset();
        eng::Director::instance().setPlatform(nullptr);
        eng::AudioEngine::instance().setBackend(nullptr);
        _platform.reset();
        if (!_dataDir.empty()) std::filesystem::remove_all(_dataDir);
    }

    eng::SdlPlatform& platform() { return *_platform; }

    // Steps `frames` frames, presenting all but the last, and reads the last one back; the
    // picture is kept in the build's test-output folder as NAME_WxH.png for people to look at.
    Frame render(int frames, const std::string& name) {
        eng::Director& director = eng::Director::instance();
        for (int i = 0; i < frames; ++i) {
            director.step(1.0f / 60.0f);
            if (i + 1 < frames) _platform->present();
        }
        const eng::Size size = _platform->drawableSize();
        Frame frame;
        frame.width = static_cast<int>(size.width);
        frame.height = static_cast<int>(size.height);
        EXPECT_TRUE(_platform->graphics().readPixels(frame.width, frame.height, frame.rgba));
        _platform->present();
        const std::string dir = std::string(HANGETS_TEST_OUTPUT_DIR) + "/picture";
        std::filesystem::create_directories(dir);
        std::string error;
        const std::string path =
            dir + "/" + name + "_" + std::to_string(frame.width) + "x" + std::to_string(frame.height) + ".png";
        EXPECT_TRUE(eng::writePng(path, frame.width, frame.height, frame.rgba, &error)) << error;
        return frame;
    }

private:
    std::unique_ptr<eng::SdlPlatform> _platform;
    std::filesystem::path _dataDir;
};

// The menus' backdrop, never moving, hosting the windows: a window's picture without a level.
class StillBackdrop : public eng::Layer, public HvWindowsContainer {
public:
    static StillBackdrop* create() { return eng::createAutoreleased(new (std::nothrow) StillBackdrop()); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        HvMenuScreen::addBackground(this, "bg/bg.png");
        _windowsLayer = eng::Node::create();
        addChild(_windowsLayer);
        HvWindowManager::instance()->setContainer(this);
        return true;
    }
};

// A picture test that plays the game's screens on a 1280x720 stage, from fresh progress.
class GamePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string error = stage.open(1280, 720);
        ASSERT_TRUE(error.empty()) << error;
        startGameStateAfresh();
    }
    void TearDown() override {
        releaseGameState();
        stage.close();
    }
    PictureStage stage;
};

// A game picture test where the levels' stored plans are found (the hints' and replays'
// tests), with no hint carried over from another test.
class PlanPictureTest : public GamePictureTest {
protected:
    void SetUp() override {
        GamePictureTest::SetUp();
        if (HasFatalFailure()) return;
        eng::FileUtils::instance().addSearchPath("tests/data/plans");
        KrGame::forgetHints();
    }
    void TearDown() override {
        KrGame::forgetHints();
        GamePictureTest::TearDown();
    }
};
