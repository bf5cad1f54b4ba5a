// The focus ring and a keyed aim drawn by the real OpenGL backend. The screenshots are kept
// in the build's test-output folder; the test checks that the ring shows in its colour around
// the button in focus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PictureStage.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/gui/HvFocusRing.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindow.h"
#include "game/gui/HvWindowManager.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

class FocusPictureTest : public GamePictureTest {
protected:
    static void press(eng::KeyCode code) {
        eng::PlatformEvent e;
        e.key = code;
        e.type = eng::PlatformEvent::Type::KeyPressed;
        eng::Director::instance().handleEvent(e);
        e.type = eng::PlatformEvent::Type::KeyReleased;
        eng::Director::instance().handleEvent(e);
    }
    static const uint8_t* pixel(const Frame& f, eng::Vec2 at) {
        return f.at(static_cast<int>(at.x), f.height - 1 - static_cast<int>(at.y));
    }
};

TEST_F(FocusPictureTest, TheRingShowsAroundTheButtonInFocus) {
    eng::Director::instance().runWithScene(HvMainMenuScene::scene());
    stage.render(3, "focus_none");
    auto* menu = dynamic_cast<HvMainMenuScene*>(eng::Director::instance().getRunningScene()->getChildren().front());
    ASSERT_NE(menu, nullptr);
    for (const char* name : {"focus_play", "focus_music"}) {
        press(eng::KeyCode::Right);  // shows the ring on the play button, then moves it on
        const Frame f = stage.render(2, name);
        int ringPixels = 0, sides = 0;
        for (eng::Node* child : menu->focusRing()->getChildren()) {
            auto* side = dynamic_cast<eng::Sprite*>(child);
            if (!side || !side->isVisible()) continue;
            ++sides;
            const uint8_t* p = pixel(f, menu->focusRing()->convertToWorldSpace(side->getPosition()));
            ringPixels += p[0] > 200 && p[1] > 180 && p[2] < 140;  // the ring's yellow
        }
        EXPECT_EQ(sides, 4);
        EXPECT_EQ(ringPixels, 4) << "the ring's sides do not show in its colour";
    }
}

// The same ring in the windows over a level, around the control in focus.
TEST_F(FocusPictureTest, TheRingShowsInTheWindowsOverALevel) {
    struct Case {
        const char* name;
        eng::KeyCode open;  // the key that opens the window
        int downs;          // arrows down after the one that shows the ring
    };
    const Case cases[] = {{"focus_pause_quit", eng::KeyCode::Back, 2}, {"focus_options_hint", eng::KeyCode::Menu, 1}};
    eng::FileUtils::instance().addSearchPath("tests/data/plans");  // level 1's hint
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        srand48(1);
        eng::Director& director = eng::Director::instance();
        if (director.getRunningScene())
            director.replaceScene(KrGame::scene(0));
        else
            director.runWithScene(KrGame::scene(0));
        stage.render(2, std::string(c.name) + "_before");
        press(c.open);
        for (int i = 0; i <= c.downs; ++i) press(eng::KeyCode::Down);
        HvWindow* window = HvWindowManager::instance()->currentWindow();
        ASSERT_NE(window, nullptr);
        HvFocusRing* ring = window->focusRing();
        ASSERT_NE(ring, nullptr);
        ASSERT_TRUE(ring->isShown());
        const Frame f = stage.render(15, c.name);  // the shade faded in
        int ringPixels = 0, sides = 0;
        for (eng::Node* child : ring->getChildren()) {
            auto* side = dynamic_cast<eng::Sprite*>(child);
            if (!side || !side->isVisible()) continue;
            ++sides;
            const uint8_t* p = pixel(f, ring->convertToWorldSpace(side->getPosition()));
            ringPixels += p[0] > 200 && p[1] > 180 && p[2] < 140;
        }
        EXPECT_EQ(sides, 4);
        EXPECT_EQ(ringPixels, 4) << "the ring's sides do not show in its colour over the shade";
    }
}

TEST_F(FocusPictureTest, AKeyedAimShowsAsADragsDoes) {
    srand48(1);
    eng::Director::instance().runWithScene(KrGame::scene(0));
    stage.render(3, "keys_before_aim");
    for (int i = 0; i < 40; ++i) press(eng::KeyCode::Right);
    for (int i = 0; i < 10; ++i) press(eng::KeyCode::Up);
    stage.render(2, "keys_aimed");
    EXPECT_TRUE(KrGame::instance()->isAimingByKeys());
}

}  // namespace
