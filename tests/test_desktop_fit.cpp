// The desktop around the game: the main loop hands focus changes and the full-screen
// keys to the application; a level pauses when the window loses the focus; the full
// screen choice outlives the program; a resized window keeps every screen usable; the
// window opens inside the screen, where it was left.
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "KrAppSettings.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvGameGui.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvMainMenuScene.h"
#include "platform/Application.h"
#include "platform/HeadlessPlatform.h"
#include "platform/WindowPlacement.h"
#include "scene/Scene.h"
#include "storage/UserDefault.h"
#include "support/UiTest.h"

namespace {

using T = eng::PlatformEvent::Type;

eng::PlatformEvent plain(T type) {
    eng::PlatformEvent e;
    e.type = type;
    return e;
}

// Records what the main loop tells it; shows an empty scene.
class RecordingApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::Director::instance().runWithScene(eng::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationDidLoseFocus() override { calls.push_back("focus lost"); }
    void applicationDidChangeFullscreen(bool on) override { calls.push_back(on ? "full screen" : "window"); }
    void applicationWillTerminate() override { calls.push_back("terminate"); }
    std::vector<std::string> calls;
};

class MainLoopTest : public HeadlessTest {};

TEST_F(MainLoopTest, FocusLossAndTheFullScreenKeysReachTheApplication) {
    RecordingApp app;
    for (T type : {T::FocusLost, T::FocusGained, T::ToggleFullscreen, T::EnterBackground, T::ToggleFullscreen})
        platform().queueEvent(plain(type));
    eng::Application::RunOptions run;
    run.frames = 2;
    run.fixedDeltaTime = 1.0 / 60.0;
    EXPECT_EQ(app.run(platform(), run), 0);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"focus lost", "full screen", "background", "window", "terminate"}));
    EXPECT_FALSE(platform().isFullscreen());
}

// --- in the game

class FocusTest : public UiTest {
protected:
    KrGame* startLevel(int index) {
        eng::Director::instance().runWithScene(KrGame::scene(index));
        stepFrames(1);
        return KrGame::instance();
    }
    AppDelegate app{AppDelegate::StartOptions{}};
};

TEST_F(FocusTest, LosingTheFocusInALevelOpensThePauseWindowAndTheMenWaitForThePlayer) {
    KrGame* game = startLevel(1);
    std::vector<float> health;
    for (HvHangedMan* man : game->getHangedMen()) health.push_back(man->health());

    app.applicationDidLoseFocus();
    ASSERT_EQ(HvWindowManager::instance()->windows().size(), 1u);
    EXPECT_NE(dynamic_cast<HvGamePauseWindow*>(HvWindowManager::instance()->currentWindow()), nullptr);
    EXPECT_TRUE(game->isPausedByWindow());
    // A second loss (the player clicks elsewhere again) stacks nothing.
    app.applicationDidLoseFocus();
    EXPECT_EQ(HvWindowManager::instance()->windows().size(), 1u);

    stepFrames(60 * 40);  // longer than a hanging man lives
    for (size_t i = 0; i < health.size(); ++i) {
        EXPECT_FLOAT_EQ(game->getHangedMen()[i]->health(), health[i]) << "man " << i;
        EXPECT_TRUE(game->getHangedMen()[i]->isAlive()) << "man " << i;
    }
    // The back key brings the level back.
    key(eng::KeyCode::Back, false);
    EXPECT_FALSE(game->isPausedByWindow());
}

TEST_F(FocusTest, LosingTheFocusOutsideALevelChangesNothing) {
    eng::Director::instance().runWithScene(HvMainMenuScene::scene());
    stepFrames(1);
    app.applicationDidLoseFocus();
    EXPECT_TRUE(HvWindowManager::instance()->windows().empty());
    EXPECT_NE(runningLayer<HvMainMenuScene>(), nullptr);
}

class FullscreenTest : public GameTest {};

TEST_F(FullscreenTest, TheChoiceIsStoredAtOnceAndTheNextStartOpensFullScreen) {
    AppDelegate first{AppDelegate::StartOptions{}};
    first.applicationDidChangeFullscreen(true);
    EXPECT_TRUE(KrAppSettings::isFullscreenStored());
    // Written to the file at once, under a key of its own next to the old ones.
    eng::UserDefault::instance().setFilePath(eng::UserDefault::instance().filePath());  // read it again
    EXPECT_TRUE(eng::UserDefault::instance().getBool("fullscreenEnabled", false));

    AppDelegate next{AppDelegate::StartOptions{}};
    ASSERT_TRUE(next.applicationDidFinishLaunching());
    EXPECT_TRUE(platform().isFullscreen());

    next.applicationDidChangeFullscreen(false);
    EXPECT_FALSE(KrAppSettings::isFullscreenStored());
}

// --- the window's size and place

struct FitCase {
    const char* name;
    eng::WindowPlacement wanted;
    eng::ScreenArea usable;
    eng::WindowFrame frame;
    eng::WindowPlacement fitted;
};

TEST(WindowFit, TheWindowFitsTheUsableAreaKeepingItsAspectAndItsPlace) {
    const eng::ScreenArea hd{0, 0, 1280, 720};
    const FitCase cases[] = {
        {"fits as it is, centred", {0, 0, 800, 450, false}, hd, {}, {240, 135, 800, 450, true}},
        {"larger: scaled down", {0, 0, 1920, 1080, false}, hd, {}, {0, 0, 1280, 720, true}},
        {"taller than the area", {0, 0, 1000, 1000, false}, hd, {}, {280, 0, 720, 720, true}},
        // the frame's title bar and borders fit too (openbox's: 20 above, 1 at the sides, 5 below)
        {"with a frame", {0, 0, 1920, 1080, false}, hd, {20, 1, 5, 1}, {22, 20, 1235, 695, true}},
        {"kept where it was", {150, 90, 800, 450, true}, hd, {}, {150, 90, 800, 450, true}},
        {"moved back inside", {900, 500, 800, 450, true}, hd, {}, {480, 270, 800, 450, true}},
        {"above and left of it", {-300, -50, 800, 450, true}, hd, {20, 1, 5, 1}, {1, 20, 800, 450, true}},
        {"on a second screen", {1500, 100, 800, 450, true}, {1280, 0, 1920, 1080}, {}, {1500, 100, 800, 450, true}},
        // a panel along the top: the usable area starts below it
        {"below a panel", {0, 0, 1280, 720, false}, {0, 32, 1280, 688}, {}, {28, 32, 1223, 688, true}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::WindowPlacement got = eng::fitWindow(c.wanted, c.usable, c.frame);
        EXPECT_EQ(got.x, c.fitted.x);
        EXPECT_EQ(got.y, c.fitted.y);
        EXPECT_EQ(got.width, c.fitted.width);
        EXPECT_EQ(got.height, c.fitted.height);
        EXPECT_TRUE(got.positioned);
    }
}

// A platform with a desktop window, as SdlPlatform reports it.
class WindowedPlatform : public eng::HeadlessPlatform {
public:
    bool windowPlacement(eng::WindowPlacement* out) const override {
        *out = placement;
        return true;
    }
    eng::WindowPlacement placement{150, 90, 800, 450, true};
};

class WindowPlacementTest : public GameTest {};

TEST_F(WindowPlacementTest, TheWindowIsKeptWhenTheGameEndsAndReadBackAtTheNextStart) {
    // Headless there is no window: nothing is kept.
    AppDelegate app{AppDelegate::StartOptions{}};
    app.applicationWillTerminate();
    eng::WindowPlacement read;
    EXPECT_FALSE(KrAppSettings::storedWindowPlacement(&read));
    EXPECT_FALSE(eng::UserDefault::instance().hasKey("windowWidth"));

    WindowedPlatform windowed;
    eng::Director::instance().setPlatform(&windowed);
    app.applicationWillTerminate();
    eng::Director::instance().setPlatform(&platform());
    eng::UserDefault::instance().setFilePath(eng::UserDefault::instance().filePath());  // on disk at once
    ASSERT_TRUE(KrAppSettings::storedWindowPlacement(&read));
    EXPECT_EQ(read, windowed.placement);
    EXPECT_EQ(eng::UserDefault::instance().getInt("windowX", 0), 150);
    EXPECT_EQ(eng::UserDefault::instance().getInt("windowHeight", 0), 450);
}

TEST_F(WindowPlacementTest, AStoredSizeNoWindowCouldHaveIsNotUsed) {
    struct Stored {
        int width, height;
        bool used;
    };
    for (Stored s : {Stored{64, 64, true}, Stored{16384, 16384, true}, Stored{63, 400, false},
                     Stored{400, 16385, false}, Stored{-800, 450, false}, Stored{0, 0, false}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        KrAppSettings::storeWindowPlacement(eng::WindowPlacement{-20, 30, s.width, s.height, true});
        eng::WindowPlacement read;
        ASSERT_EQ(KrAppSettings::storedWindowPlacement(&read), s.used);
        if (s.used) {
            EXPECT_EQ(read, (eng::WindowPlacement{-20, 30, s.width, s.height, true}));
        }
    }
}

}  // namespace
