// The desktop around the game: the main loop hands focus changes and the full-screen
// keys to the application; a level pauses when the window loses the focus; the full
// screen choice outlives the program; a resized window keeps every screen usable.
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
    EXPECT_EQ(app.calls, (std::vector<std::string>{"focus lost", "full screen", "background", "window"}));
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

}  // namespace
