// What the player sees of progress and loss, drawn by the real OpenGL backend: the level
// selection with locked levels and best scores, and a dead man. The screenshots are kept
// in the build's test-output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "KrPlayerInfo.h"
#include "PictureStage.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvWindowManager.h"
#include "render/ImageWriter.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "storage/UserDefault.h"
#include "ui/MenuItem.h"

namespace {

// Sum of the red, green and blue differences, from 0 to 765; alpha is ignored. The bytes are
// widened to int before subtracting, so a darker first pixel does not wrap round.
int colourDistance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
// Spread between the strongest and weakest channel: 0 for any grey, 100 for (200, 150, 100).
int saturation(const uint8_t* p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); }

class FeedbackPictureTest : public GamePictureTest {
protected:
    Frame show(eng::Scene* scene, int frames, const std::string& name) {
        eng::Director& director = eng::Director::instance();
        if (director.getRunningScene())
            director.replaceScene(scene);
        else
            director.runWithScene(scene);
        return stage.render(frames, name);
    }
    // A node's box on screen, in pixel rows from the top.
    struct Box {
        int x0, x1, top0, top1;
    };
    static Box boxOf(const eng::Node* node, int frameHeight, float shrink = 1.0f) {
        const eng::Size s = node->getContentSize();
        const eng::Vec2 a =
            node->convertToWorldSpace(eng::Vec2(s.width * (1 - shrink) / 2, s.height * (1 - shrink) / 2));
        const eng::Vec2 b =
            node->convertToWorldSpace(eng::Vec2(s.width * (1 + shrink) / 2, s.height * (1 + shrink) / 2));
        return Box{int(std::min(a.x, b.x)), int(std::max(a.x, b.x)), frameHeight - int(std::max(a.y, b.y)),
                   frameHeight - int(std::min(a.y, b.y))};
    }
};

TEST_F(FeedbackPictureTest, LevelSelectionShowsLocksAndBestScores) {
    KrPlayerInfo* progress = KrPlayerInfo::instance();
    const int scores[] = {3600, 2950, 4000, 1200, 3100};
    for (int i = 0; i < 5; ++i) {
        progress->onLevelComplete(i);
        progress->recordScore(i, scores[i]);
    }
    // The backdrop alone, to tell the tiles from it.
    eng::Scene* backdrop = eng::Scene::create();
    eng::Sprite* bg = eng::Sprite::create("bg/bg.png");
    // Fitted to the frame's width; the height follows in proportion.
    bg->setScale(1280.0f / bg->getContentSize().width);
    bg->setPosition(640, 360);
    backdrop->addChild(bg);
    const Frame sea = show(backdrop, 2, "level_select_backdrop");
    const Frame select = show(HvLevelSelectScene::scene(), 3, "level_select_locks_scores");

    auto* layer = dynamic_cast<HvLevelSelectScene*>(eng::Director::instance().getRunningScene()->getChildren()[0]);
    ASSERT_NE(layer, nullptr);
    // Every locked tile covers the backdrop: the sea does not show through.
    for (int i = 6; i < 30; ++i) {
        ASSERT_TRUE(layer->isLocked(i));
        // The inner 80% leaves out the tile's edges, where the backdrop may rightly show.
        const Box b = boxOf(layer->levelButtons()[size_t(i)], select.height, 0.8f);
        // Every second pixel in both directions is sampled. An empty box fails the check below, as
        // 0 is not greater than 0.
        int covered = 0, all = 0;
        for (int y = b.top0; y < b.top1; y += 2)
            for (int x = b.x0; x < b.x1; x += 2, ++all) covered += colourDistance(sea.at(x, y), select.at(x, y)) > 30;
        EXPECT_GT(covered, all * 9 / 10) << "level " << i + 1 << " lets the backdrop show through";
    }
}

// The hint's hand on the tile of a level won only with its hint, beside the number and the
// best score, which stay as they were.
TEST_F(FeedbackPictureTest, LevelSelectionMarksALevelWonWithTheHint) {
    KrPlayerInfo* progress = KrPlayerInfo::instance();
    for (int i = 0; i < 3; ++i) {
        progress->onLevelComplete(i);
        progress->recordScore(i, 3000 + i);
    }
    const Frame plain = show(HvLevelSelectScene::scene(), 3, "level_select_no_hint_mark");
    eng::UserDefault::instance().setInt(KrPlayerInfo::hintWinKey(1), 1);  // level 2 was won with the hint
    ASSERT_TRUE(progress->wonOnlyWithHint(1));
    const Frame marked = show(HvLevelSelectScene::scene(), 3, "level_select_hint_mark");
    auto* layer = dynamic_cast<HvLevelSelectScene*>(eng::Director::instance().getRunningScene()->getChildren()[0]);
    ASSERT_NE(layer, nullptr);

    auto changed = [&](const Box& b) {
        int n = 0, all = 0;
        for (int y = std::max(b.top0, 0); y < std::min(b.top1, marked.height); ++y)
            for (int x = std::max(b.x0, 0); x < std::min(b.x1, marked.width); ++x, ++all)
                n += colourDistance(plain.at(x, y), marked.at(x, y)) > 30;
        return all ? double(n) / all : 0.0;
    };
    eng::Node* tile = layer->levelButtons()[1]->getNormalImage();
    eng::Node* hand = tile->getChildByName(HvLevelSelectScene::HINT_MARK_NAME);
    ASSERT_NE(hand, nullptr);
    EXPECT_GT(changed(boxOf(hand, marked.height, 0.6f)), 0.3) << "the hand does not show";
    for (eng::Node* child : tile->getChildren()) {
        if (child == hand || !child->isVisible() || dynamic_cast<eng::Sprite*>(child) != nullptr) continue;
        EXPECT_LT(changed(boxOf(child, marked.height, 0.8f)), 0.02) << "the mark covers the number or the score";
    }
    for (int i : {0, 2}) EXPECT_EQ(changed(boxOf(layer->levelButtons()[size_t(i)], marked.height)), 0.0) << i;
}

TEST_F(FeedbackPictureTest, ADeadManIsGreyWithHisHeadDropped) {
    srand48(5);  // the same man and swing every run
    const Frame alive = show(KrGame::scene(0), 60, "man_alive");
    HvHangedMan* man = KrGame::instance()->getHangedMen().front();
    // The middle of the face, whichever way the head is turned.
    const Box liveHead = boxOf(man->getHead(), alive.height, 0.4f);

    man->onHit(2.0f);
    ASSERT_TRUE(man->isDead());
    // Renders on in the same scene, giving the head time to drop.
    const Frame dead = stage.render(60, "dead_man");
    EXPECT_FLOAT_EQ(man->headDroop(), HvHangedMan::DEAD_HEAD_DROOP_DEGREES);
    // Measured again because the head has moved since the first frame.
    const Box deadHead = boxOf(man->getHead(), dead.height, 0.4f);

    // Averages over the part of the box inside the frame; with no pixels there it returns 0
    // instead of dividing by zero.
    auto meanSaturation = [](const Frame& f, const Box& b) {
        long sum = 0, n = 0;
        for (int y = std::max(b.top0, 0); y < std::min(b.top1, f.height); ++y)
            for (int x = std::max(b.x0, 0); x < std::min(b.x1, f.width); ++x, ++n) sum += saturation(f.at(x, y));
        return n ? double(sum) / double(n) : 0.0;
    };
    // Both men three times as large, side by side, for people to look at.
    const int cx = (deadHead.x0 + deadHead.x1) / 2, cy = deadHead.top0 + 60, cw = 120, ch = 180, zoom = 3;
    std::vector<uint8_t> zoomed(size_t(cw * zoom * 2) * size_t(ch * zoom) * 4, 0);
    for (int y = 0; y < ch * zoom; ++y)
        for (int x = 0; x < cw * zoom * 2; ++x) {
            const Frame& f = x < cw * zoom ? alive : dead;
            // Each source pixel fills a 3 by 3 block: x = 400 lies in the right half, 40 in, so it
            // reads column cx - 47 of the dead frame. Clamping repeats edge pixels when the crop
            // leaves the frame.
            const int sx = std::clamp(cx - cw / 2 + (x % (cw * zoom)) / zoom, 0, f.width - 1);
            const int sy = std::clamp(cy - ch / 2 + y / zoom, 0, f.height - 1);
            std::copy(f.at(sx, sy), f.at(sx, sy) + 4, &zoomed[(size_t(y) * size_t(cw * zoom * 2) + size_t(x)) * 4]);
        }
    std::string error;
    EXPECT_TRUE(eng::writePng(std::string(HANGETS_TEST_OUTPUT_DIR) + "/picture/dead_man_zoomed_alive_then_dead.png",
                              cw * zoom * 2, ch * zoom, zoomed, &error))
        << error;

    const double live = meanSaturation(alive, liveHead), gone = meanSaturation(dead, deadHead);
    // Relative to the living face, so a live mean of 100 needs a dead one below 70.
    EXPECT_LT(gone, live * 0.7) << "the dead man's head should be grey (saturation " << gone << " against " << live
                                << " alive)";
}

}  // namespace
