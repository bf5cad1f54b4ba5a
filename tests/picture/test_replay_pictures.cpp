// The level-complete window with "回放" beside the way on, and a replay with its "跳过",
// drawn by the real OpenGL backend. The screenshots are kept in the build's test-output
// folder; the test checks that both buttons show their orange picture where they stand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PictureStage.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvWindowManager.h"
#include "platform/FileUtils.h"
#include "ui/MenuItem.h"

namespace {

class ReplayPictureTest : public PlanPictureTest {
protected:
    static HvLevelCompleteWindow* completeWindow() {
        const auto& windows = HvWindowManager::instance()->windows();
        return windows.empty() ? nullptr : dynamic_cast<HvLevelCompleteWindow*>(windows.back());
    }
    static void touch(eng::PlatformEvent::Type type, eng::Vec2 at) {
        eng::PlatformEvent e;
        e.type = type;
        e.location = at;
        eng::Director::instance().handleEvent(e);
    }
    static void tapCentreOf(const eng::Node* node) {
        const eng::Size s = node->getContentSize();
        const eng::Vec2 at = node->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
        touch(eng::PlatformEvent::Type::TouchBegan, at);
        touch(eng::PlatformEvent::Type::TouchEnded, at);
    }
    // The orange of the button picture at a point of the button beside its label.
    static void expectOrangeButton(const Frame& f, const eng::Node* button) {
        const eng::Size s = button->getContentSize();
        const eng::Vec2 at = button->convertToWorldSpace(eng::Vec2(s.width * 0.12f, s.height * 0.5f));
        const uint8_t* p = f.at(static_cast<int>(at.x), f.height - 1 - static_cast<int>(at.y));
        EXPECT_GT(p[0], 170) << "at " << at.x << "," << at.y;
        EXPECT_LT(p[2], 110) << "at " << at.x << "," << at.y;
        EXPECT_GT(p[0] - p[2], 100) << "at " << at.x << "," << at.y;
    }
};

TEST_F(ReplayPictureTest, TheCompleteWindowOffersTheReplayAndTheReplayItsSkip) {
    srand48(2);
    eng::Director& director = eng::Director::instance();
    director.runWithScene(KrGame::scene(4));
    director.step(1.0f / 60.0f);
    KrGame* game = KrGame::instance();
    ASSERT_TRUE(game->showHint());
    // The hint's shots, played without drawing.
    director.setDrawing(false);
    for (int f = 0; f < 3000 && !completeWindow(); ++f) {
        const HvPlanShot* shot = game->hintShot();
        if (shot && game->getStepsTaken() >= shot->frame && !game->getBow()->isAiming()) {
            touch(eng::PlatformEvent::Type::TouchBegan, game->hintTouchPoint());
            touch(eng::PlatformEvent::Type::TouchEnded, game->hintTouchPoint());
        }
        director.step(1.0f / 60.0f);
    }
    director.setDrawing(true);
    ASSERT_NE(completeWindow(), nullptr) << "the hint's shots did not win";
    const Frame complete = stage.render(30, "complete_with_replay");
    ASSERT_NE(completeWindow()->replayButton(), nullptr);
    expectOrangeButton(complete, completeWindow()->replayButton());

    const long winStep = game->getWinStep();
    tapCentreOf(completeWindow()->replayButton());
    stage.render(2, "replay_starting");
    KrGame* replay = KrGame::instance();
    ASSERT_TRUE(replay->isReplaying());
    const Frame replaying = stage.render(60, "replay_with_skip");
    expectOrangeButton(replaying, replay->getSkipButton());
    tapCentreOf(replay->getSkipButton());
    stage.render(40, "replay_skipped_to_the_window");
    EXPECT_NE(completeWindow(), nullptr);
    EXPECT_EQ(replay->getWinStep(), winStep);
}

}  // namespace
