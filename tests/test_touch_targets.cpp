// Every button and switch a finger can reach: at least 44 pixels in both directions on the
// phone-sized screens (640x360 and up), and no two answering the same point, at every
// aspect from 4:3 to 21:9. Sizes are measured as a finger finds them: from the control's
// centre outward, step by step, until it stops answering.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <memory>

#include "game/HvLevelHelper.h"
#include "game/HvPlayRecording.h"
#include "game/KrGameScene.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindow.h"
#include "support/UiTest.h"
#include "ui/Menu.h"
#include "ui/Widget.h"

namespace {

struct Control {
    std::string name;
    std::function<bool(const eng::Vec2&)> answers;
    eng::Vec2 centre;
};

struct Screen {
    const char* name;
    std::function<void()> open;  // shows the screen; the controls are then looked for under `root`
    std::function<eng::Node*()> root;
};

bool shown(const eng::Node* node) {
    for (const eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

class TouchTargetTest : public UiTest, public testing::WithParamInterface<eng::Size> {
protected:
    TouchTargetTest() : UiTest(GetParam()) {}

    // The controls under `root`: menu items (not a window's invisible closing bounds, which
    // are meant to take every tap outside it) and touch buttons (the switches).
    std::vector<Control> controlsUnder(eng::Node* root) {
        std::vector<Control> out;
        for (eng::MenuItem* item : menuItemsUnder(root)) {
            const eng::Node* menu = item->getParent();
            if (!shown(item) || !item->isEnabled() || (menu && menu->getName() == "closingBounds")) continue;
            std::string name = buttonText(item);
            if (name.empty()) name = "item tag " + std::to_string(item->getTag());
            out.push_back({name, [item](const eng::Vec2& p) { return item->coversPoint(p); }, screenCentre(item)});
        }
        for (eng::Button* button : nodesUnder<eng::Button>(root)) {
            if (!shown(button) || !button->isTouchEnabled()) continue;
            const eng::Node* owner = button->getParent();
            const std::string name = owner ? "switch of " + std::string(typeid(*owner).name()) : "button";
            out.push_back({name, [button](const eng::Vec2& p) { return button->contains(p); }, screenCentre(button)});
        }
        return out;
    }

    // How far from its centre the control still answers, each way: left, right, down, up.
    static eng::Rect measured(const Control& c) {
        const float step = 0.25f, limit = 2000;
        auto reach = [&](float dx, float dy) {
            float d = 0;
            while (d < limit && c.answers(eng::Vec2(c.centre.x + dx * (d + step), c.centre.y + dy * (d + step))))
                d += step;
            return d;
        };
        const float left = reach(-1, 0), right = reach(1, 0), down = reach(0, -1), up = reach(0, 1);
        return eng::Rect(c.centre.x - left, c.centre.y - down, left + right, down + up);
    }

    void checkScreen(const Screen& screen) {
        SCOPED_TRACE(screen.name);
        screen.open();
        const std::vector<Control> controls = controlsUnder(screen.root());
        ASSERT_FALSE(controls.empty());
        const eng::Size size = GetParam();
        const bool phoneOrLarger = size.width >= 640 && size.height >= 360;
        std::vector<eng::Rect> boxes;
        for (const Control& c : controls) {
            ASSERT_TRUE(c.answers(c.centre)) << c.name << " does not answer at its own centre";
            boxes.push_back(measured(c));
            if (phoneOrLarger) {
                EXPECT_GE(boxes.back().size.width, 44.0f) << c.name;
                EXPECT_GE(boxes.back().size.height, 44.0f) << c.name;
            }
        }
        // A point of one control's box that another answers too: samples on a grid over the box.
        for (size_t i = 0; i < controls.size(); ++i) {
            const eng::Rect& box = boxes[i];
            for (size_t j = 0; j < controls.size(); ++j) {
                if (i == j) continue;
                bool overlap = false;
                for (int gx = 0; gx <= 20 && !overlap; ++gx)
                    for (int gy = 0; gy <= 20 && !overlap; ++gy) {
                        const eng::Vec2 p(box.minX() + box.size.width * (0.005f + 0.99f * gx / 20.0f),
                                          box.minY() + box.size.height * (0.005f + 0.99f * gy / 20.0f));
                        overlap = controls[i].answers(p) && controls[j].answers(p);
                    }
                EXPECT_FALSE(overlap) << controls[i].name << " and " << controls[j].name << " answer the same point";
            }
        }
    }

    void openLevel() { showScene(KrGame::scene(0)); }
    // Made once the level runs: a window made before would not outlive the frames in between.
    // Over level 1, or over a try of its text from the editor.
    void openWindow(const std::function<HvWindow*()>& make, bool editorTry = false) {
        if (editorTry)
            showScene(KrGame::editorTryScene(std::make_shared<HvLevelDefinition>(HvLevelHelper::getLevel(0))));
        else
            openLevel();
        HvWindow* window = make();
        HvWindowManager::instance()->showWindow(window);
        stepFrames(20);  // past the shade's fade
        _window = window;
    }

    // A won play of the level (-1: a level from a file) with no input: enough to be offered
    // again, and a replay that stands still.
    static HvPlayRecording wonPlay(int levelIndex) {
        HvPlayRecording play;
        play.levelIndex = levelIndex;
        play.won = true;
        play.score = 1000;
        return play;
    }

    HvWindow* _window = nullptr;
};

TEST_P(TouchTargetTest, EveryControlTakesAFingerAndNoTwoShareAPoint) {
    auto scene = [] { return static_cast<eng::Node*>(eng::Director::instance().getRunningScene()); };
    auto window = [this] { return static_cast<eng::Node*>(_window); };
    const Screen screens[] = {
        {"main menu", [this] { showScene(HvMainMenuScene::scene()); }, scene},
        {"level selection", [this] { showScene(HvLevelSelectScene::scene()); }, scene},
        {"level 1's display", [this] { openLevel(); }, scene},
        {"pause window", [this] { openWindow([] { return static_cast<HvWindow*>(HvGamePauseWindow::create()); }); },
         window},
        {"options window",
         [this] {
             openWindow(
                 [] { return static_cast<HvWindow*>(HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS)); });
         },
         window},
        {"level-failed window",
         [this] { openWindow([] { return static_cast<HvWindow*>(HvGameOverWindow::create()); }); }, window},
        {"level-complete window",
         [this] { openWindow([] { return static_cast<HvWindow*>(HvLevelCompleteWindow::create(0, 1000)); }); }, window},
        {"level-complete window with 回放",
         [this] {
             // Kept once the level has started: a level's start forgets the last one's win.
             openWindow([] {
                 KrGame::rememberWonPlay(wonPlay(0));
                 return static_cast<HvWindow*>(HvLevelCompleteWindow::create(0, 1000));
             });
             EXPECT_NE(static_cast<HvLevelCompleteWindow*>(_window)->replayButton(), nullptr);
         },
         window},
        {"an editor's try, won",
         [this] {
             openWindow(
                 [] {
                     KrGame::rememberWonPlay(wonPlay(-1));
                     return static_cast<HvWindow*>(HvLevelCompleteWindow::create(-1, 1000));
                 },
                 true);
             EXPECT_NE(static_cast<HvLevelCompleteWindow*>(_window)->replayButton(), nullptr);
             EXPECT_NE(itemWithTag(_window, HvLevelCompleteWindow::BTN_BACK_TO_EDITOR), nullptr);
         },
         window},
        {"an editor's try, failed",
         [this] { openWindow([] { return static_cast<HvWindow*>(HvGameOverWindow::create()); }, true); }, window},
        {"a replay with its 跳过",
         [this] {
             openLevel();
             KrGame::startReplay(wonPlay(0), nullptr);
             stepFrames(2);
             const KrGame* replay = KrGame::instance();
             EXPECT_TRUE(replay && replay->isReplaying() && replay->getSkipButton());
         },
         scene},
    };
    for (const Screen& s : screens) {
        checkScreen(s);
        HvWindowManager::releaseInstance();
        KrGame::forgetLastWonPlay();
        _window = nullptr;
    }
}

// The phones the game is made for on their side (16:9, 19.5:9), a tablet (4:3), a wide phone
// (21:9) and a desktop window.
INSTANTIATE_TEST_SUITE_P(Screens, TouchTargetTest,
                         testing::Values(eng::Size(640, 360), eng::Size(844, 390), eng::Size(840, 360),
                                         eng::Size(1024, 768), eng::Size(800, 600), eng::Size(1280, 720)),
                         [](const testing::TestParamInfo<eng::Size>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
