/*
 * Draws nine-patch panels on a headless device and checks their geometry, texture coordinates and
 * vertex colours. The fixture writes a 96 x 96 picture and starts a scene. Tests size a panel and
 * draw a frame, and the helpers turn the device's last vertices into rectangles whose edges and
 * picture areas can be compared. Those vertices cover the entire frame, so nothing but the panel
 * under test may be drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/HeadlessDevice.h"
#include "render/ImageWriter.h"
#include "render/Texture2D.h"
#include "scene/Scene.h"
#include "support/HeadlessTest.h"
#include "ui/Scale9Sprite.h"

namespace {

using eng::Rect;
using eng::Scale9Sprite;
using eng::Size;
using eng::Vec2;
using eng::Vertex;

// One drawn quad as rectangles on screen and in the picture (v down from the top).
struct Piece {
    // Screen y runs up, so y0 is the bottom edge, while vTop is smaller than vBottom.
    float x0, y0, x1, y1;
    float u0, u1, vTop, vBottom;
};

// Vertices come in fours with the bottom-left first and the top-right last. Those two corners
// describe a quad fully only while it is not rotated. An incomplete group at the end is ignored.
std::vector<Piece> lastPieces(const eng::HeadlessDevice& device) {
    const auto& v = device.lastFrameVertices();
    std::vector<Piece> out;
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        const Vertex &bl = v[i], &tr = v[i + 3];
        out.push_back(Piece{bl.x, bl.y, tr.x, tr.y, bl.u, tr.u, tr.v, bl.v});
    }
    return out;
}

// Distinct cut lines along one axis, sorted.
std::vector<float> cuts(const std::vector<Piece>& pieces, bool xAxis) {
    // Neighbours share edges, so values closer than 1e-3 count as one line. Nine pieces give 18
    // edge values per axis but only four distinct cuts.
    std::vector<float> out;
    for (const Piece& p : pieces) {
        for (float c : xAxis ? std::vector<float>{p.x0, p.x1} : std::vector<float>{p.y0, p.y1})
            if (std::none_of(out.begin(), out.end(), [&](float o) { return std::abs(o - c) < 1e-3f; }))
                out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The bounds are strict, so a point on a cut line belongs to no piece. The result points into the
// given vector, which must outlive it.
const Piece* pieceAt(const std::vector<Piece>& pieces, float x, float y) {
    for (const Piece& p : pieces)
        if (x > p.x0 && x < p.x1 && y > p.y0 && y < p.y1) return &p;
    return nullptr;
}

class Scale9Test : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A real picture on disk, so create(file) goes through the texture cache.
        _file = (dataDir() / "panel.png").string();
        // A uniform picture is enough, because the tests check positions, coordinates and tint,
        // never pixels.
        std::vector<uint8_t> px(96 * 96 * 4, 200);
        std::string error;
        // A fatal failure in SetUp makes the test body be skipped, so no test runs without its
        // picture.
        ASSERT_TRUE(eng::writePng(_file, 96, 96, px, &error)) << error;
        _scene = eng::Scene::create();
        eng::Director::instance().runWithScene(_scene);
    }
    // The zero anchor makes the position mean the bottom-left corner, so expected cuts are simply
    // offsets from it. A sprite that already has a parent stays where it is.
    std::vector<Piece> drawAt(Scale9Sprite* s, Vec2 bottomLeft) {
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(bottomLeft);
        if (!s->getParent()) _scene->addChild(s);
        stepFrames(1);
        return lastPieces(device());
    }
    std::string _file;
    eng::Scene* _scene = nullptr;
};

void expectCuts(const std::vector<float>& got, const std::vector<float>& want) {
    // Protects the indexing below. It leaves this helper only; the calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << "cut " << i;
}

TEST_F(Scale9Test, StretchesTheMiddleAndKeepsTheBorders) {
    Scale9Sprite* s = Scale9Sprite::create(_file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getOriginalSize(), Size(96, 96));
    EXPECT_EQ(s->getContentSize(), Size(96, 96));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    s->setContentSize(Size(600, 200));
    auto pieces = drawAt(s, Vec2(10, 20));
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(device().drawCalls(), 1);
    // By default the borders are a third of the picture, 32 of 96. The middle column therefore
    // takes 600 - 64 = 536 and the middle row 200 - 64 = 136.
    expectCuts(cuts(pieces, true), {10, 10 + 32, 10 + 32 + 536, 10 + 600});
    expectCuts(cuts(pieces, false), {20, 20 + 32, 20 + 32 + 136, 20 + 200});

    // Each corner shows its own third of the picture; node y runs up, v runs down.
    const float third = 1.0f / 3, twoThirds = 2.0f / 3;
    struct Corner {
        float x, y;
        float u0, u1, vTop, vBottom;
    };
    // Each probe point lies well inside its piece, for example 5 units in from the panel's corner.
    // The bottom-left piece shows v from 2/3 to 1, since v grows downwards.
    const Corner corners[] = {
        {15, 25, 0, third, twoThirds, 1},                // bottom-left
        {605, 25, twoThirds, 1, twoThirds, 1},           // bottom-right
        {15, 215, 0, third, 0, third},                   // top-left
        {605, 215, twoThirds, 1, 0, third},              // top-right
        {300, 100, third, twoThirds, third, twoThirds},  // centre
        {300, 215, third, twoThirds, 0, third},          // top edge
    };
    for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << "piece at " << c.x << "," << c.y);
        const Piece* p = pieceAt(pieces, c.x, c.y);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->u0, c.u0, 1e-5);
        EXPECT_NEAR(p->u1, c.u1, 1e-5);
        EXPECT_NEAR(p->vTop, c.vTop, 1e-5);
        EXPECT_NEAR(p->vBottom, c.vBottom, 1e-5);
    }
}

TEST_F(Scale9Test, SmallerThanTheBordersShrinksThem) {
    struct Case {
        Size size;
        std::vector<float> xs, ys;
        size_t pieces;
    };
    // A column or row left without extent yields no quads: two columns by three rows make 6
    // pieces, two by two make 4. An empty panel draws nothing.
    const Case cases[] = {
        // 40 < 32 + 32: each border gets half; nothing is left for the middle column.
        {Size(40, 200), {0, 20, 40}, {0, 32, 168, 200}, 6},
        {Size(600, 16), {0, 32, 568, 600}, {0, 8, 16}, 6},
        {Size(40, 16), {0, 20, 40}, {0, 8, 16}, 4},
        {Size(64, 64), {0, 32, 64}, {0, 32, 64}, 4},  // exactly the borders
        {Size(0, 0), {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        // Removes the previous case's panel, whose quads would otherwise be counted with the new
        // ones.
        _scene->removeAllChildren();
        Scale9Sprite* s = Scale9Sprite::create(_file);
        s->setContentSize(c.size);
        auto pieces = drawAt(s, Vec2(0, 0));
        ASSERT_EQ(pieces.size(), c.pieces);
        for (const Piece& p : pieces) {
            EXPECT_GT(p.x1, p.x0);
            EXPECT_GT(p.y1, p.y0);
        }
        // With no pieces there are no cuts to compare and no corner to look up.
        if (c.pieces == 0) continue;
        expectCuts(cuts(pieces, true), c.xs);
        expectCuts(cuts(pieces, false), c.ys);
        // Shrunk corners still show the whole corner of the picture.
        const Piece* bl = pieceAt(pieces, 1, 1);
        ASSERT_NE(bl, nullptr);
        EXPECT_NEAR(bl->u1, 1.0f / 3, 1e-5);
        EXPECT_NEAR(bl->vTop, 2.0f / 3, 1e-5);
    }
}

TEST_F(Scale9Test, NodeScaleAppliesOnTop) {
    Scale9Sprite* s = Scale9Sprite::create(_file);
    s->setContentSize(Size(600, 200));
    s->setScale(2, 0.5f);
    auto pieces = drawAt(s, Vec2(0, 0));
    ASSERT_EQ(pieces.size(), 9u);
    // Layout happens first, at 600 x 200, with cuts 0, 32, 568 and 600, which are then doubled.
    // Had the scale entered the layout, the borders would have stayed 32 wide on screen.
    expectCuts(cuts(pieces, true), {0, 64, 1136, 1200});
    expectCuts(cuts(pieces, false), {0, 16, 84, 100});
    // Content size (and so layout) is unscaled; the bounding box is not.
    EXPECT_EQ(s->getContentSize(), Size(600, 200));
    EXPECT_EQ(s->getBoundingBox().size, Size(1200, 100));
}

TEST_F(Scale9Test, CapInsetsNameTheStretchableCentre) {
    // Centre from (10, 20), 50 x 40: borders left 10, right 36, top 20, bottom 36.
    Scale9Sprite* s = Scale9Sprite::create(_file, Rect(10, 20, 50, 40));
    s->setContentSize(Size(200, 100));
    auto pieces = drawAt(s, Vec2(0, 0));
    ASSERT_EQ(pieces.size(), 9u);
    expectCuts(cuts(pieces, true), {0, 10, 164, 200});
    expectCuts(cuts(pieces, false), {0, 36, 80, 100});
    const Piece* topLeft = pieceAt(pieces, 5, 90);
    ASSERT_NE(topLeft, nullptr);
    EXPECT_NEAR(topLeft->u1, 10.0f / 96, 1e-5);
    EXPECT_NEAR(topLeft->vTop, 0, 1e-5);
    EXPECT_NEAR(topLeft->vBottom, 20.0f / 96, 1e-5);
    const Piece* centre = pieceAt(pieces, 100, 50);
    ASSERT_NE(centre, nullptr);
    EXPECT_NEAR(centre->u0, 10.0f / 96, 1e-5);
    EXPECT_NEAR(centre->u1, 60.0f / 96, 1e-5);
    EXPECT_NEAR(centre->vTop, 20.0f / 96, 1e-5);
    EXPECT_NEAR(centre->vBottom, 60.0f / 96, 1e-5);

    // Insets reaching past the picture are clipped to it.
    s->setCapInsets(Rect(80, -5, 50, 200));
    // Horizontally 80 to 130 is cut at 96, leaving a width of 16. Vertically -5 to 195 becomes 0
    // to 96.
    EXPECT_EQ(s->getCapInsets(), Rect(80, 0, 16, 96));
}

TEST_F(Scale9Test, ColourAndOpacityReachTheVertices) {
    eng::Node* parent = eng::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    _scene->addChild(parent);
    Scale9Sprite* s = Scale9Sprite::create(_file);
    s->setContentSize(Size(300, 100));
    s->setColor(eng::Color3B(10, 20, 30));
    // The panel hangs below a plain node instead of the scene, so drawAt is not used. The parent
    // adds no vertices: 36 is nine quads of four.
    parent->addChild(s);
    stepFrames(1);
    const auto& v = device().lastFrameVertices();
    ASSERT_EQ(v.size(), 36u);
    for (const Vertex& x : v) {
        // The colour arrives as set, not multiplied by alpha: red stays 10 although alpha is 128,
        // which comes from the parent alone.
        EXPECT_EQ(x.r, 10);
        EXPECT_EQ(x.g, 20);
        EXPECT_EQ(x.b, 30);
        EXPECT_EQ(x.a, 128);
    }
}

TEST_F(Scale9Test, MissingPictureStillDraws) {
    // The texture cache stands in a checker for a missing file, so the panel shows up
    // as obviously wrong rather than not at all.
    testing::internal::CaptureStderr();
    Scale9Sprite* s = Scale9Sprite::create("ui/no-such-panel.png");
    // Ends the capture before the assertions, so an early return cannot leave stderr redirected.
    // Only what create prints is collected.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(err.find("no-such-panel.png"), std::string::npos) << err;
    s->setContentSize(Size(100, 100));
    auto pieces = drawAt(s, Vec2(0, 0));
    EXPECT_EQ(pieces.size(), 9u);
}

}  // namespace
