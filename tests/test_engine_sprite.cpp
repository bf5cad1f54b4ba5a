/*
 * Draws sprites through a headless device and checks what arrives there: corner positions, texture
 * coordinates, vertex colours, texture memory, and how quads are gathered into draw calls and
 * uploads. A drawing test builds its sprites, adds them to the scene and steps a frame; only then
 * do the recorded quads and device counters describe them. The atlas tests add an index and
 * pictures to the data folder, so that a region of a sheet can stand in for a separate picture.
 * The texture cache and the renderer outlive a test, so changed settings are put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "actions/Action.h"
#include "platform/FileUtils.h"
#include "render/HeadlessDevice.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "support/StageTest.h"
#include "ui/Scale9Sprite.h"

namespace {

using eng::Rect;
using eng::Size;
using eng::Sprite;
using eng::Texture2D;
using eng::Vec2;
using eng::Vertex;

// drawAlone hands back the quads of the whole frame, not just those of its sprite, so a test that
// calls it in a loop has to empty the scene before each sprite.
class SpriteTest : public StageTest {
protected:
    // Adds the sprite with its bottom-left corner at `at` and draws one frame.
    std::vector<Quad> drawAlone(Sprite* sprite, Vec2 at = Vec2(100, 50)) {
        // With anchor (0, 0) the position is the bottom-left corner itself. Under the default
        // centre anchor a 16 x 8 sprite at (100, 50) would start at (92, 46) and the expected
        // corners would be off.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(at);
        scene()->addChild(sprite);
        stepFrames(1);
        return drawnQuads();
    }
};

TEST_F(SpriteTest, TextureRectSetsContentSizeAndUvs) {
    // Expected UVs are the rect's edges divided by the picture's size. Rect(8, 4, 16, 8) spans
    // 8..24 of 32 pixels across and 4..12 of 16 down, giving 0.25..0.75 both ways; a width of 96
    // ends at 96 / 32 = 3.
    struct Case {
        Rect rect;
        float u0, u1, vTop, vBottom;
    };
    // A 32 x 16 picture. Rects wider than it repeat it (the texture wraps), so UVs pass 1.
    const Case cases[] = {
        {Rect(0, 0, 32, 16), 0, 1, 0, 1},
        {Rect(8, 4, 16, 8), 0.25f, 0.75f, 0.25f, 0.75f},  // v counts down from the top row
        {Rect(0, 0, 96, 16), 0, 3, 0, 1},
        {Rect(0, 0, 64, 48), 0, 2, 0, 3},
        {Rect(0, 12, 32, 4), 0, 1, 0.75f, 1},  // the bottom rows of the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.origin.x << "," << c.rect.origin.y << " " << c.rect.size.width << "x"
                                        << c.rect.size.height);
        // The sprite of the previous case would otherwise be drawn again and make two quads.
        scene()->removeAllChildren();
        Sprite* s = Sprite::createWithTexture(makeTexture(32, 16), c.rect);
        EXPECT_EQ(s->getContentSize(), c.rect.size);
        auto quads = drawAlone(s);
        // ASSERT, because the next line reads quads[0].
        ASSERT_EQ(quads.size(), 1u);
        const Quad& q = quads[0];
        EXPECT_FLOAT_EQ(q.bl.x, 100);
        EXPECT_FLOAT_EQ(q.bl.y, 50);
        EXPECT_FLOAT_EQ(q.tr.x, 100 + c.rect.size.width);
        EXPECT_FLOAT_EQ(q.tr.y, 50 + c.rect.size.height);
        EXPECT_FLOAT_EQ(q.bl.u, c.u0);
        EXPECT_FLOAT_EQ(q.br.u, c.u1);
        EXPECT_FLOAT_EQ(q.tl.u, c.u0);
        EXPECT_FLOAT_EQ(q.tr.u, c.u1);
        EXPECT_FLOAT_EQ(q.tl.v, c.vTop);
        EXPECT_FLOAT_EQ(q.tr.v, c.vTop);
        EXPECT_FLOAT_EQ(q.bl.v, c.vBottom);
        EXPECT_FLOAT_EQ(q.br.v, c.vBottom);
    }
}

// The rect gives 0.25 and 0.75 on both axes, so a flip shows as the two values trading places. The
// corners must stay at x 100 and 116 in all four cases: a flip mirrors the picture inside the quad
// and does not move the quad.
TEST_F(SpriteTest, FlippingSwapsUvsNotPositions) {
    struct Case {
        bool x, y;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.x << " flipY " << c.y);
        scene()->removeAllChildren();
        Sprite* s = Sprite::createWithTexture(makeTexture(32, 16), Rect(8, 4, 16, 8));
        s->setFlippedX(c.x);
        s->setFlippedY(c.y);
        auto quads = drawAlone(s);
        ASSERT_EQ(quads.size(), 1u);
        const Quad& q = quads[0];
        EXPECT_FLOAT_EQ(q.bl.x, 100);
        EXPECT_FLOAT_EQ(q.tr.x, 116);
        EXPECT_FLOAT_EQ(q.bl.u, c.x ? 0.75f : 0.25f);
        EXPECT_FLOAT_EQ(q.br.u, c.x ? 0.25f : 0.75f);
        EXPECT_FLOAT_EQ(q.tl.v, c.y ? 0.75f : 0.25f);
        EXPECT_FLOAT_EQ(q.bl.v, c.y ? 0.25f : 0.75f);
    }
}

TEST_F(SpriteTest, ColourAndOpacityReachTheVertices) {
    // The parent cascades from the start but keeps its default look for the first frame, so the
    // vertices must carry exactly the sprite's own colour and opacity.
    eng::Node* parent = eng::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    scene()->addChild(parent);
    Sprite* s = Sprite::createWithTexture(makeTexture(8, 8));
    parent->addChild(s);
    s->setColor(eng::Color3B(200, 100, 50));
    s->setOpacity(128);
    stepFrames(1);
    auto quads = drawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // Colour is stored per vertex, so a corner that was missed would show as a gradient; hence all
    // four are checked.
    for (const Vertex& v : {quads[0].bl, quads[0].br, quads[0].tl, quads[0].tr}) {
        EXPECT_EQ(v.r, 200);
        EXPECT_EQ(v.g, 100);
        EXPECT_EQ(v.b, 50);
        EXPECT_EQ(v.a, 128);
    }
    // The parent's look multiplies in once cascading is on.
    parent->setOpacity(128);
    // Each channel is multiplied by the parent's and divided by 255: red 200 * 255 / 255 stays
    // 200, green 100 * 0 becomes 0, blue stays 50.
    parent->setColor(eng::Color3B(255, 0, 255));
    stepFrames(1);
    quads = drawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // Integer division drops the fraction: 16384 / 255 gives 64.
    EXPECT_EQ(quads[0].tr.a, 128 * 128 / 255);
    EXPECT_EQ(quads[0].tr.r, 200);
    EXPECT_EQ(quads[0].tr.g, 0);
    EXPECT_EQ(quads[0].tr.b, 50);
}

TEST_F(SpriteTest, AnchorScaleAndRotationPlaceTheCorners) {
    Sprite* s = Sprite::createWithTexture(makeTexture(40, 20));
    s->setPosition(200, 100);  // centre anchor by default
    s->setScale(2);
    scene()->addChild(s);
    stepFrames(1);
    auto quads = drawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // The 40 x 20 picture at scale 2 covers 80 x 40 around (200, 100), so it reaches 40 to each
    // side and 20 up and down.
    EXPECT_FLOAT_EQ(quads[0].bl.x, 160);
    EXPECT_FLOAT_EQ(quads[0].bl.y, 80);
    EXPECT_FLOAT_EQ(quads[0].tr.x, 240);
    EXPECT_FLOAT_EQ(quads[0].tr.y, 120);

    // Clockwise 90 degrees: the top-left corner swings to the top-right.
    s->setScale(1);
    // Positive angles turn clockwise with y pointing up, so an offset (x, y) from the centre
    // becomes (y, -x). The top-left corner at (-20, 10) goes to (10, 20), which is (210, 120) on
    // the stage.
    s->setRotation(90);
    stepFrames(1);
    quads = drawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // The rotated corners go through sine and cosine, which are not exact for 90 degrees in
    // floating point, hence the tolerance.
    EXPECT_NEAR(quads[0].tl.x, 210, 1e-3);
    EXPECT_NEAR(quads[0].tl.y, 120, 1e-3);
    EXPECT_NEAR(quads[0].br.x, 190, 1e-3);
    EXPECT_NEAR(quads[0].br.y, 80, 1e-3);
}

TEST_F(SpriteTest, SpritesOfOneTextureShareADrawCall) {
    Texture2D* shared = makeTexture(16, 16);
    // None of these sprites is given a position, so they all lie on one another. The last one
    // therefore cannot move in front of the sprite with the other texture, and the draws are five
    // quads, then one, then one.
    for (int i = 0; i < 5; ++i) scene()->addChild(Sprite::createWithTexture(shared));
    scene()->addChild(Sprite::createWithTexture(makeTexture(16, 16)));
    scene()->addChild(Sprite::createWithTexture(shared));
    stepFrames(1);
    EXPECT_EQ(device().quads(), 7u);
    EXPECT_EQ(device().drawCalls(), 3);
    EXPECT_EQ(device().geometryUploads(), 1) << "the frame's vertices go up once; draws name their range";
}

// 16-bit indices reach 65,536 vertices: a frame with more goes up in parts, and every
// quad still lands where it was put, with the texture it was drawn with.
TEST_F(SpriteTest, AFrameOfMoreVerticesThanSixteenBitIndicesReachIsSplitAndDrawnWhole) {
    Texture2D* a = makeTexture(4, 4);
    Texture2D* b = makeTexture(4, 4);
    const int count = 20000;  // 80,000 vertices
    for (int i = 0; i < count; ++i) {
        // The texture changes at 15,000, before the upload limit of 65,536 / 4 = 16,384 quads. The
        // first upload thus carries 15,000 quads of a and 1,384 of b, the second the remaining
        // 3,616 of b.
        Sprite* s = Sprite::createWithTexture(i < 15000 ? a : b);
        s->setAnchorPoint(Vec2(0, 0));
        // A grid of 200 columns by 100 rows of touching 4 x 4 tiles, so each index has its own
        // place. Tile 997 is in column 197 of row 4, at (788, 16).
        s->setPosition(static_cast<float>(i % 200) * 4, static_cast<float>(i / 200) * 4);
        scene()->addChild(s);
    }
    stepFrames(1);
    EXPECT_EQ(device().quads(), static_cast<size_t>(count));
    EXPECT_EQ(device().geometryUploads(), 2);
    // the first upload holds 16,384 quads: all of a and the start of b; the second b's rest
    EXPECT_EQ(drawnTextures(), (std::vector<unsigned>{a->handle(), b->handle(), b->handle()}));
    const std::vector<Quad> quads = drawnQuads();
    ASSERT_EQ(quads.size(), static_cast<size_t>(count));
    // Samples 21 quads on both sides of the split; from 16,949 on they belong to the second
    // upload.
    for (int i = 0; i < count; i += 997) {
        EXPECT_FLOAT_EQ(quads[static_cast<size_t>(i)].bl.x, static_cast<float>(i % 200) * 4) << i;
        EXPECT_FLOAT_EQ(quads[static_cast<size_t>(i)].bl.y, static_cast<float>(i / 200) * 4) << i;
    }
    // The last tile, 19,999, is in row 99, so its top edge is at 99 * 4 + 4 = 400.
    EXPECT_FLOAT_EQ(quads.back().tr.y, static_cast<float>((count - 1) / 200) * 4 + 4);
}

TEST_F(SpriteTest, EmptyOrTexturelessSpritesDrawNothing) {
    scene()->addChild(Sprite::create());
    // This one has a texture but a rect of zero width, so it covers no pixels.
    scene()->addChild(Sprite::createWithTexture(makeTexture(16, 16), Rect(0, 0, 0, 16)));
    Sprite* hidden = Sprite::createWithTexture(makeTexture(16, 16));
    hidden->setVisible(false);
    scene()->addChild(hidden);
    stepFrames(1);
    EXPECT_EQ(device().quads(), 0u);
    // Counted apart from the quads, since a draw call with nothing in it would still cost a state
    // change.
    EXPECT_EQ(device().drawCalls(), 0);
}

}  // namespace

namespace {

// --- atlases: a picture from an atlas looks and measures as its own texture did

class AtlasTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // Leaves the data folder as the only search path, so that one.png and two.png resolve to
        // the files written below.
        eng::FileUtils::instance().clearSearchPaths();
        eng::FileUtils::instance().addSearchPath(dataDir().string());
        std::filesystem::create_directories(dataDir() / "atlases");
        // The loose pictures have the very sizes the index gives them, while the sheet is 200 x
        // 100. A width of 40 or 200 therefore tells which of the two a sprite was loaded from.
        writePicture("atlases/sheet.png", 200, 100);
        writePicture("one.png", 40, 20);
        writePicture("two.png", 30, 30);
    }
    void writeIndex(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the index is complete on
        // disk before the cache is emptied. Without the clear, pictures loaded earlier could hide
        // the new index.
        std::ofstream(dataDir() / "atlases" / "index.txt") << text;
        eng::TextureCache::instance().clear();
    }
    // After the atlas line, each line gives a picture's place in the sheet, counted from the
    // top-left corner: one.png fills 10..50 x 20..40 and two.png 60..90 x 4..34.
    static constexpr const char* kIndex =
        "# picture x y w h\natlas atlases/sheet.png\none.png 10 20 40 20\ntwo.png 60 4 30 30\n";
};

TEST_F(AtlasTest, ASpriteOfAPackedPictureShowsItsRegionAndMeasuresAsThePicture) {
    writeIndex(kIndex);
    Sprite* one = Sprite::create("one.png");
    Sprite* two = Sprite::create("two.png");
    EXPECT_EQ(one->getTexture(), two->getTexture()) << "both from the one atlas";
    EXPECT_EQ(one->getContentSize(), Size(40, 20));
    EXPECT_EQ(one->getTextureRect(), Rect(0, 0, 40, 20)) << "rectangles stay in the picture's own pixels";
    EXPECT_EQ(one->pictureName(), "one.png");
    EXPECT_EQ(two->pictureName(), "two.png");
    // a part of the picture, as the icon sheet is cut: 10..30 x 5..15 of one.png
    one->setTextureRect(Rect(10, 5, 20, 10));
    const std::vector<Quad> quads = drawAlone(one);
    ASSERT_EQ(quads.size(), 1u);
    // The rect is moved by the region's origin and divided by the sheet's size: (10, 20) + (10, 5)
    // gives the top-left pixel (20, 25), and 20 x 10 more gives (40, 35).
    EXPECT_FLOAT_EQ(quads[0].tl.u, 20.0f / 200);
    EXPECT_FLOAT_EQ(quads[0].tl.v, 25.0f / 100);
    EXPECT_FLOAT_EQ(quads[0].br.u, 40.0f / 200);
    EXPECT_FLOAT_EQ(quads[0].br.v, 35.0f / 100);
    // the picture's own texture is still there for what must repeat
    EXPECT_EQ(eng::TextureCache::instance().addImage("one.png")->getPixelsWide(), 40);
}

TEST_F(AtlasTest, NineSlicesAndAnimationFramesComeFromTheRegionToo) {
    writeIndex(kIndex);
    eng::Scale9Sprite* panel = eng::Scale9Sprite::create("two.png");
    EXPECT_EQ(panel->getOriginalSize(), Size(30, 30));
    panel->setContentSize(Size(90, 90));
    panel->setAnchorPoint(Vec2(0, 0));
    scene()->addChild(panel);
    stepFrames(1);
    // The minimum starts high and the maximum low so that the first vertex replaces both. Taking
    // the extremes over all quads keeps the check independent of how many slices there are, yet
    // catches one that samples a neighbour in the sheet.
    float minU = 1, maxU = 0, minV = 1, maxV = 0;
    for (const Quad& q : drawnQuads())
        for (const Vertex& v : {q.bl, q.br, q.tl, q.tr}) {
            minU = std::min(minU, v.u), maxU = std::max(maxU, v.u);
            minV = std::min(minV, v.v), maxV = std::max(maxV, v.v);
        }
    EXPECT_FLOAT_EQ(minU, 60.0f / 200);
    EXPECT_FLOAT_EQ(maxU, 90.0f / 200);
    EXPECT_FLOAT_EQ(minV, 4.0f / 100);
    EXPECT_FLOAT_EQ(maxV, 34.0f / 100);

    eng::Animation* animation = eng::Animation::createWithFiles({"one.png", "two.png"}, 0.1f);
    ASSERT_EQ(animation->frames().size(), 2u);
    // A frame keeps the region's origin apart from its rect, which stays in the picture's own
    // pixels.
    EXPECT_EQ(animation->frames()[1].origin, Vec2(60, 4));
    EXPECT_EQ(animation->frames()[1].rect, Rect(0, 0, 30, 30));
}

TEST_F(AtlasTest, WithAtlasesOffOrABrokenIndexEveryPictureIsItsOwnTexture) {
    for (const char* index : {kIndex, "atlas atlases/sheet.png\none.png 10 20 forty 20\n"}) {
        writeIndex(index);
        const bool broken = std::string(index) != kIndex;
        // Each case has a single reason to fall back: the good index runs with atlases off, and
        // the broken one, with a word for a width, runs with them on.
        eng::TextureCache::instance().setAtlasesEnabled(broken);
        Sprite* one = Sprite::create("one.png");
        EXPECT_EQ(one->getTexture()->getPixelsWide(), 40) << index;
        EXPECT_EQ(one->getFrameOrigin(), Vec2()) << index;
        EXPECT_EQ(one->pictureName(), "one.png");
    }
    // The cache is shared, so later tests would otherwise run without atlases.
    eng::TextureCache::instance().setAtlasesEnabled(true);
}

// --- pictures without transparency live as RGB: three bytes a pixel on the GPU, not four

TEST_F(SpriteTest, OpaquePicturesTakeThreeBytesAPixelAndTransparentOnesFour) {
    eng::TextureCache& cache = eng::TextureCache::instance();
    // A picture that is already cached would not be uploaded again, and the difference in live
    // bytes below would be 0.
    cache.clear();
    struct Case {
        const char* picture;
        size_t bytesPerPixel;
    };
    // the sky (an RGB PNG), the brick wall (RGB), the nets (RGBA), the GUI atlas (RGBA)
    for (const Case& c : {Case{"bg/bg.png", 3}, Case{"elements/brick_wall.png", 3}, Case{"elements/net.png", 4},
                          Case{"atlases/gui.png", 4}}) {
        const size_t before = device().liveTextureBytes();
        Texture2D* texture = cache.addImage(c.picture);
        ASSERT_TRUE(cache.isLoaded(c.picture)) << c.picture;
        const size_t pixels = size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh());
        EXPECT_EQ(texture->byteSize(), pixels * c.bytesPerPixel) << c.picture;
        // The texture's own figure and the device's count are checked separately, so padding or a
        // second copy on the device would show.
        EXPECT_EQ(device().liveTextureBytes() - before, pixels * c.bytesPerPixel) << c.picture;
        EXPECT_EQ(device().textureFormat(texture->handle()),
                  c.bytesPerPixel == 3 ? eng::PixelFormat::Rgb8 : eng::PixelFormat::Rgba8);
    }
    // Comes to 9,437,184 bytes; with four bytes a pixel it would be 12,582,912.
    EXPECT_EQ(cache.addImage("bg/bg.png")->byteSize(), size_t(2048) * 1536 * 3);
    cache.clear();
}

// --- the renderer joins a quad to an earlier draw of its texture only where that cannot show

TEST_F(SpriteTest, QuadsJoinAnEarlierDrawOfTheirTextureOnlyWhenTheyOverlapNothingBetween) {
    Texture2D* tiles = makeTexture(8, 8);
    Texture2D* labels = makeTexture(8, 8);
    auto add = [&](Texture2D* t, float x, float y) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, y);
        scene()->addChild(s);
    };
    // three tiles each with its label on top, side by side: two draws
    for (int i = 0; i < 3; ++i) {
        // Each 8 x 8 tile is covered by its label, shifted by 2, but the pairs are 100 apart. The
        // second tile, at 100..108, does not touch the first label, at 2..10, so it can join the
        // first draw.
        add(tiles, 100.0f * static_cast<float>(i), 0);
        add(labels, 100.0f * static_cast<float>(i) + 2, 2);
    }
    stepFrames(1);
    EXPECT_EQ(drawnTextures(), (std::vector<unsigned>{tiles->handle(), labels->handle()}));
    // a tile over the first label must come after it
    add(tiles, 4, 4);
    // The new tile covers 4..12 and so overlaps the first label at 2..10; joining the first draw
    // would put it underneath.
    stepFrames(1);
    EXPECT_EQ(drawnTextures(), (std::vector<unsigned>{tiles->handle(), labels->handle(), tiles->handle()}));
    // strictly in order when asked
    eng::Director::instance().getRenderer().setReordering(false);
    stepFrames(1);
    // The seven sprites alternate between the two textures, so in strict order no two neighbours
    // can share a draw.
    EXPECT_EQ(device().drawCalls(), 7);
    // The renderer belongs to the Director and outlives the test, so the default is restored for
    // the tests that follow.
    eng::Director::instance().getRenderer().setReordering(true);
}

}  // namespace
