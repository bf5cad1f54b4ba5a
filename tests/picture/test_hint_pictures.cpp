// A hint drawn by the real OpenGL backend: the ghost of the plan's next shot while the play
// follows the plan, the restart it offers once the play has left it, and the options window
// with its hint button. The screenshots are kept in the build's test-output folder; the test
// checks that the hand and the ghost's dots show where the hint puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "PictureStage.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/gui/HvGameGui.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvHintView.h"
#include "game/gui/HvWindowManager.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

namespace {

int colourDistance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class HintPictureTest : public PlanPictureTest {
protected:
    // A screen point's pixel, rows counted from the bottom as the scene counts them.
    static const uint8_t* pixel(const Frame& f, eng::Vec2 at) {
        return f.at(static_cast<int>(at.x), f.height - 1 - static_cast<int>(at.y));
    }
};

TEST_F(HintPictureTest, TheGhostAimShowsTheHandAndTheFlightOfTheNextShot) {
    srand48(3);
    eng::Director::instance().runWithScene(KrGame::scene(4));  // a plan of four shots with waits
    const Frame plain = stage.render(10, "hint_none");
    KrGame* game = KrGame::instance();
    ASSERT_TRUE(game->showHint());
    const Frame waiting = stage.render(2, "hint_waiting");
    const eng::Vec2 hand = game->hintTouchPoint();
    // The hand's ring around the point to drag to, and its fingertip on it.
    EXPECT_GT(colourDistance(pixel(plain, hand), pixel(waiting, hand)), 60) << "no hand at the hint's point";
    // The ghost's dots: most of them change the picture where they lie.
    int shown = 0, dots = 0;
    for (eng::Node* child : game->getChildren())
        if (auto* view = dynamic_cast<HvHintView*>(child))
            for (eng::Node* dot : view->getChildren())
                if (dot->getTag() == HvHintView::DOT_TAG) {
                    const eng::Vec2 p = dot->getPosition();
                    if (p.x < 1 || p.y < 1 || p.x >= 1279 || p.y >= 719) continue;
                    ++dots;
                    shown += colourDistance(pixel(plain, p), pixel(waiting, p)) > 30;
                }
    ASSERT_GT(dots, 10);
    EXPECT_GT(shown, dots * 3 / 4) << shown << " of " << dots << " dots show";

    // The moment to fire, then the first shot fired far off: the restart offer.
    stage.render(game->getPlan()[0].frame - static_cast<int>(game->getStepsTaken()), "hint_fire_now");
    const eng::Vec2 launcher = game->getBow()->getParent()->convertToWorldSpace(game->getBow()->getPosition());
    eng::PlatformEvent e;
    e.location = launcher + eng::Vec2(0, 150);
    e.type = eng::PlatformEvent::Type::TouchBegan;
    eng::Director::instance().handleEvent(e);
    e.type = eng::PlatformEvent::Type::TouchEnded;
    eng::Director::instance().handleEvent(e);
    stage.render(20, "hint_left_the_plan");
    EXPECT_TRUE(game->isHintOffPlan());
}

TEST_F(HintPictureTest, TheOptionsWindowOffersTheHint) {
    eng::Director::instance().runWithScene(KrGame::scene(0));
    stage.render(3, "options_before");
    HvWindowManager::instance()->showWindow(HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS));
    stage.render(30, "options_with_hint");
    ASSERT_FALSE(HvWindowManager::instance()->windows().empty());
    bool found = false;
    for (eng::Node* n : HvWindowManager::instance()->windows().back()->getChildren())
        if (auto* menu = dynamic_cast<eng::Menu*>(n))
            for (eng::Node* item : menu->getChildren()) found |= item->getTag() == HvGameOverWindow::BTN_HINT;
    EXPECT_TRUE(found);
}

}  // namespace
