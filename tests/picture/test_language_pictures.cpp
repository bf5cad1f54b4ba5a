// The screens and windows in English beside Chinese, drawn by the real OpenGL backend; the
// screenshots are kept in the build's test-output folder (NAME_en_1280x720.png beside
// NAME_zh_1280x720.png, and the same at 640x360). Only the texts change with the language: every pixel where the two
// pictures differ lies within a text's box of one or the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "KrAppSettings.h"
#include "KrTexts.h"
#include "PictureStage.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/HvPlayRecording.h"
#include "game/KrGameScene.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindow.h"
#include "game/gui/HvWindowManager.h"
#include "game/gui/HvWindowsContainer.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/Label.h"

namespace {

using hangets::texts::Language;

// Holds factories rather than built objects, since draw() runs them afresh for each language,
// after the old scene and game state are gone. With a null scene, draw() puts a plain backdrop
// behind the window.
struct ScreenCase {
    const char* name;
    std::function<eng::Scene*()> scene;
    std::function<HvWindow*()> window;  // null: the screen alone
};
// GoogleTest finds this by argument-dependent lookup when it prints a test's parameter; without it
// a failure would show the struct's raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Pixel box, y from the top of the frame.
struct PixelBox {
    // All four edges belong to the box, as the test compares with <= on both sides. Boxes aren't
    // clamped, so they may reach past the frame.
    int left, top, right, bottom;
};

// A node counts as shown only if it and all its ancestors up to the root are visible and not fully
// transparent.
bool shown(const eng::Node* node) {
    for (const eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible() || n->getDisplayedOpacity() == 0) return false;
    return true;
}

// Goes on below a label too, so labels nested in other labels are also found. The pointers are
// borrowed from the scene tree.
void collectLabels(eng::Node* node, std::vector<eng::Label*>& out) {
    if (auto* label = dynamic_cast<eng::Label*>(node)) out.push_back(label);
    for (eng::Node* child : node->getChildren()) collectLabels(child, out);
}

class LanguagePictureTest : public ::testing::TestWithParam<std::tuple<ScreenCase, eng::Size>> {
protected:
    void TearDown() override {
        eng::Director::instance().reset();
        releaseGameState();
        stage.close();
    }

    // Draws the case from fresh settings and progress in one language; the shown texts'
    // boxes, 2 pixels wider all round for their edges' blending, go to `boxes`.
    Frame draw(Language language, std::vector<PixelBox>& boxes) {
        // The second call in a test finds the first language's scene and window still up, so both
        // are dropped before anything new is built.
        eng::Director::instance().reset();
        stage.close();
        const eng::Size size = std::get<1>(GetParam());
        width = static_cast<int>(size.width);
        height = static_cast<int>(size.height);
        const std::string error = stage.open(width, height);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a Frame.
        EXPECT_TRUE(error.empty()) << error;
        startGameStateAfresh();
        // Must come after the fresh start and before the factories below, so that scene and window
        // are built in this language.
        KrAppSettings::instance()->setLanguage(language);
        // The same seed before both pictures keeps random choices alike; otherwise they would show
        // up as changes outside the texts.
        srand48(1);
        const ScreenCase& c = std::get<0>(GetParam());
        eng::Scene* scene = c.scene ? c.scene() : nullptr;
        if (!scene) {
            scene = eng::Scene::create();
            scene->addChild(StillBackdrop::create());
        }
        eng::Director::instance().runWithScene(scene);
        // The window's factory runs only once the scene is running; the editor case relies on its
        // scene having been created first.
        if (c.window) HvWindowManager::instance()->showWindow(c.window());
        const Frame frame = stage.render(30, std::string(c.name) + "_" + hangets::texts::code(language));
        std::vector<eng::Label*> labels;
        collectLabels(eng::Director::instance().getRunningScene(), labels);
        for (eng::Label* label : labels) {
            // Skipped labels add no box, so a text that is empty or hidden in just one language
            // upsets the test's count.
            if (!shown(label) || label->getString().empty()) continue;
            const eng::Size s = label->getContentSize();
            const eng::Vec2 a = label->convertToWorldSpace(eng::Vec2(0, 0));
            const eng::Vec2 b = label->convertToWorldSpace(eng::Vec2(s.width, s.height));
            // World y counts up from the bottom, so the larger y gives the top edge: at height
            // 720, a text from y 100 to 140 gets top 578 and bottom 622.
            boxes.push_back(
                {static_cast<int>(std::min(a.x, b.x)) - 2, height - static_cast<int>(std::max(a.y, b.y)) - 2,
                 static_cast<int>(std::max(a.x, b.x)) + 2, height - static_cast<int>(std::min(a.y, b.y)) + 2});
        }
        return frame;
    }

    int width = 0, height = 0;
    PictureStage stage;
};

TEST_P(LanguagePictureTest, OnlyTheTextsChangeWithTheLanguage) {
    std::vector<PixelBox> boxes;
    // draw() appends and never clears, so after both calls the boxes of both languages are there
    // and a pixel may lie in either text.
    const Frame zh = draw(Language::Zh, boxes);
    const size_t chineseTexts = boxes.size();
    const Frame en = draw(Language::En, boxes);
    ASSERT_EQ(zh.width, en.width);
    ASSERT_EQ(zh.height, en.height);
    ASSERT_EQ(boxes.size(), chineseTexts * 2) << "a text shown in one language only";

    int changed = 0, strays = 0;
    std::string firstStray;
    for (int y = 0; y < zh.height; ++y)
        for (int x = 0; x < zh.width; ++x) {
            const uint8_t* p = zh.at(x, y);
            const uint8_t* q = en.at(x, y);
            // The three colour differences are summed and alpha is ignored: 8 in each channel
            // makes 24 and passes as unchanged, 25 counts.
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 24) continue;
            ++changed;
            const bool inText = std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) {
                return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
            });
            // The increment runs only for pixels outside the texts, thanks to the short circuit,
            // and its old value 0 picks out the first.
            if (!inText && strays++ == 0) firstStray = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(strays, 0) << "pixels outside every text changed, the first at " << firstStray << " (from the top)";
    if (chineseTexts > 0) {
        EXPECT_GT(changed, 0) << "the texts did not change";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LanguagePictureTest,
    ::testing::Combine(
        ::testing::Values(
            ScreenCase{"language_main_menu", [] { return HvMainMenuScene::scene(); }, nullptr},
            ScreenCase{"language_level_1", [] { return static_cast<eng::Scene*>(KrGame::scene(0)); }, nullptr},
            ScreenCase{"language_level_selection", [] { return HvLevelSelectScene::scene(); }, nullptr},
            ScreenCase{"language_pause_window", nullptr,
                       [] { return static_cast<HvWindow*>(HvGamePauseWindow::create()); }},
            ScreenCase{"language_options_window", nullptr,
                       [] { return static_cast<HvWindow*>(HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS)); }},
            ScreenCase{"language_failed_window", nullptr,
                       [] { return static_cast<HvWindow*>(HvGameOverWindow::create()); }},
            ScreenCase{"language_complete_window", nullptr,
                       [] { return static_cast<HvWindow*>(HvLevelCompleteWindow::create(4, 3600)); }},
            ScreenCase{"language_last_complete_window", nullptr,
                       [] { return static_cast<HvWindow*>(HvLevelCompleteWindow::create(29, 3600)); }},
            // A won try from the editor: "再玩一次", "回放" and "返回编辑" share the row.
            ScreenCase{
                "language_editor_try_complete_window",
                [] { return KrGame::editorTryScene(std::make_shared<HvLevelDefinition>(HvLevelHelper::getLevel(0))); },
                [] {
                    // Remembered here rather than beforehand, so that it happens after each draw's
                    // fresh start, once per language.
                    HvPlayRecording won;
                    won.won = true;
                    won.score = 3600;
                    KrGame::rememberWonPlay(won);
                    return static_cast<HvWindow*>(HvLevelCompleteWindow::create(-1, 3600));
                }}),
        ::testing::Values(eng::Size(1280, 720), eng::Size(640, 360))),
    [](const ::testing::TestParamInfo<std::tuple<ScreenCase, eng::Size>>& info) {
        // Test names may hold only letters, digits and underscores, so the sizes are cast to int
        // to avoid a decimal point, as in language_main_menu_1280x720.
        const eng::Size size = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(static_cast<int>(size.width)) + "x" +
               std::to_string(static_cast<int>(size.height));
    });

}  // namespace
