// What pictures a screen holds: a level opened from the command line builds no menu, a
// screen that has gone releases the pictures only it used, and a level's windows and
// flashes find their pictures already loaded with the level (no decoding mid-game).
#include <functional>

#include "AppDelegate.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvMainMenuScene.h"
#include "render/TextureCache.h"
#include "support/UiTest.h"

namespace {

class ScreenTexturesTest : public UiTest {
protected:
    static bool loaded(const char* picture) { return eng::TextureCache::instance().isLoaded(picture); }
};

TEST_F(ScreenTexturesTest, ALevelFromTheCommandLineBuildsNoMenu) {
    AppDelegate::StartOptions options;
    options.levelIndex = 4;
    options.seedGiven = true;
    AppDelegate app(options);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    stepFrames(2);
    EXPECT_NE(runningLayer<KrGame>(), nullptr);
    EXPECT_FALSE(loaded("bg/blurred_bg2.png"));
    EXPECT_FALSE(loaded("bg/logo.png"));
}

TEST_F(ScreenTexturesTest, AScreenThatHasGoneTakesThePicturesOnlyItUsed) {
    eng::Director::instance().runWithScene(HvMainMenuScene::scene());
    stepFrames(1);
    ASSERT_TRUE(loaded("bg/blurred_bg2.png"));
    const size_t menuTextures = device().liveTextures();
    eng::Director::instance().replaceScene(KrGame::scene(0));
    stepFrames(2);
    EXPECT_FALSE(loaded("bg/blurred_bg2.png"));
    EXPECT_FALSE(loaded("bg/logo.png"));
    EXPECT_TRUE(loaded("bg/bg.png"));
    // and back: the level's sky goes, the menu's returns
    eng::Director::instance().replaceScene(HvMainMenuScene::scene());
    stepFrames(2);
    EXPECT_FALSE(loaded("bg/bg.png"));
    EXPECT_TRUE(loaded("bg/blurred_bg2.png"));
    EXPECT_EQ(device().liveTextures(), menuTextures);
}

TEST_F(ScreenTexturesTest, WindowsAndFlashesOfALevelLoadNoPicture) {
    eng::Director::instance().runWithScene(KrGame::scene(29));
    KrGame* game = KrGame::instance();
    HvWindowManager::instance()->setContainer(game);
    stepFrames(1);
    const size_t pictures = eng::TextureCache::instance().loadedCount();

    HvBow* bow = game->getBow();
    tap(bow->getParent()->convertToWorldSpace(bow->getPosition()) + eng::Vec2(0, 50));  // muzzle flash
    stepFrames(3);
    // made one at a time: a window not shown by the frame's end is released
    const std::function<HvWindow*()> windows[] = {
        [] { return HvGamePauseWindow::create(); },
        [] { return HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS); },
        [] { return HvGameOverWindow::create(HvGameOverWindow::MODE_FAILED); },
        [] { return HvLevelCompleteWindow::create(29, 3); },
    };
    for (const auto& make : windows) {
        HvWindowManager::instance()->showWindow(make());
        stepFrames(2);
    }
    EXPECT_EQ(eng::TextureCache::instance().loadedCount(), pictures);
}

}  // namespace
