/*
 * Tests text from decoding to drawn quads, for TrueType labels and for bitmap font labels. A
 * TrueType label is rendered into a texture of its own and drawn as one quad, while a bitmap label
 * draws one quad per visible glyph from a shared page. Labels are put on a headless device, a
 * frame is stepped, and the recorded quads, textures and draw calls are compared with the label's
 * size. TrueType checks mostly compare measurements, because the face differs between machines;
 * bitmap checks use a small font written by the fixture and can expect exact numbers. The parser
 * and the UTF-8 decoder are also tested directly, without a stage.
 */
#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/HeadlessDevice.h"
#include "render/ImageWriter.h"
#include "scene/Scene.h"
#include "support/StageTest.h"
#include "text/BMFont.h"
#include "text/Label.h"
#include "text/TTFontCache.h"
#include "text/TextRender.h"
#include "text/Utf8.h"

namespace {

using eng::Label;
using eng::Size;
using eng::Vec2;
using eng::Vertex;

namespace fs = std::filesystem;

const char* const kGameFont = "fonts/w12_p.ttf";

// A Latin face to measure with: the game's font when the assets have it, else a system one.
std::string latinFont() {
    // The relative name is returned as it is, for the label to resolve through the same search;
    // the system faces below are absolute paths.
    if (eng::FileUtils::instance().isFileExist(kGameFont)) return kGameFont;
    for (const char* f :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"})
        if (fs::exists(f)) return f;
    return "";
}

// GTEST_SKIP returns from the function it stands in, so this must be used in the test body itself;
// in a helper it would leave only the helper. It also declares the variable, and is therefore no
// single statement.
#define REQUIRE_FONT(var)                \
    const std::string var = latinFont(); \
    if (var.empty()) GTEST_SKIP() << "no TrueType font on this machine"

class LabelTest : public StageTest {
protected:
    // Puts the label's bottom-left at `at` and draws a frame.
    std::vector<Quad> drawAlone(Label* label, Vec2 at = Vec2(100, 50)) {
        // Labels are anchored at their centre by default; with the anchor at zero the position is
        // the bottom-left corner.
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(at);
        // A label that already has a parent stays where it is, so the function can be called again
        // for it.
        if (!label->getParent()) scene()->addChild(label);
        stepFrames(1);
        // These are the quads of the whole frame, so other visible nodes must be gone before the
        // call.
        return drawnQuads();
    }
};

// --- TrueType

TEST_F(LabelTest, TrueTypeSizeFollowsTextAndFontSize) {
    REQUIRE_FONT(font);
    const Size a12 = Label::createWithTTF("A", font, 12)->getContentSize();
    const Size aaaa12 = Label::createWithTTF("AAAA", font, 12)->getContentSize();
    const Size a24 = Label::createWithTTF("A", font, 24)->getContentSize();
    const Size aaaa24 = Label::createWithTTF("AAAA", font, 24)->getContentSize();
    EXPECT_GT(a12.width, 0);
    EXPECT_GT(a12.height, 0);
    // Compares with three widths rather than four, because spacing and rounding keep the width
    // from being an exact multiple.
    EXPECT_GT(aaaa12.width, 3 * a12.width);
    EXPECT_EQ(aaaa12.height, a12.height);
    EXPECT_GT(a24.width, a12.width);
    EXPECT_GT(a24.height, a12.height);
    EXPECT_GT(aaaa24.width, aaaa12.width);
}

TEST_F(LabelTest, TrueTypeDrawsOneQuadTheSizeOfItsTexture) {
    REQUIRE_FONT(font);
    Label* label = Label::createWithTTF("Level 12", font, 20);
    const Size size = label->getContentSize();
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    auto quads = drawAlone(label);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(device().lastFrameDraws().size(), 1u);
    const unsigned texture = device().lastFrameDraws()[0].texture;
    // Texture and content size agree, so one texel covers one layout unit and the text is not
    // resampled.
    EXPECT_EQ(device().textureWidth(texture), static_cast<int>(size.width));
    EXPECT_EQ(device().textureHeight(texture), static_cast<int>(size.height));
    const Quad& q = quads[0];
    EXPECT_FLOAT_EQ(q.bl.x, 100);
    EXPECT_FLOAT_EQ(q.bl.y, 50);
    EXPECT_FLOAT_EQ(q.tr.x, 100 + size.width);
    EXPECT_FLOAT_EQ(q.tr.y, 50 + size.height);
    // Texture rows run top to bottom: the top of the quad samples v = 0.
    EXPECT_FLOAT_EQ(q.tl.v, 0);
    EXPECT_FLOAT_EQ(q.bl.v, 1);
    EXPECT_FLOAT_EQ(q.bl.u, 0);
    EXPECT_FLOAT_EQ(q.br.u, 1);
}

TEST_F(LabelTest, CentredTextLandsOnWholePixels) {
    REQUIRE_FONT(font);
    // The texts differ in width so that odd and even widths are likely to occur. An odd width puts
    // the left edge on a half pixel: 5 px centred on 640 would start at 637.5.
    for (const char* text : {"i", "ii", "iii", "Wi"}) {
        SCOPED_TRACE(text);
        scene()->removeAllChildren();
        Label* label = Label::createWithTTF(text, font, 17);
        // The half in y is deliberate: here an even height needs the rounding.
        label->setPosition(640, 360.5f);
        scene()->addChild(label);
        stepFrames(1);
        auto quads = drawnQuads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].bl.x, std::round(quads[0].bl.x));
        EXPECT_EQ(quads[0].bl.y, std::round(quads[0].bl.y));
        // Rounding may move the text by half a pixel at most; the next check shows that it moves
        // the quad without stretching it.
        EXPECT_NEAR(quads[0].bl.x, 640 - label->getContentSize().width / 2, 0.5f);
        EXPECT_FLOAT_EQ(quads[0].tr.x - quads[0].bl.x, label->getContentSize().width);
    }
}

TEST_F(LabelTest, OutlineGrowsTheLabelByTwiceItsWidth) {
    REQUIRE_FONT(font);
    // The second text has two lines, to show that the rim is added once around the whole block and
    // not per line. A width of 2 adds 4 to both sides of the size in either case.
    for (const char* text : {"Go!", "两行\n文字"}) {
        const Size plain = Label::createWithTTF(text, font, 24)->getContentSize();
        for (int width : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << text << " outline " << width);
            Label* outlined = Label::createWithTTF(text, font, 24);
            outlined->enableOutline(eng::Color4B(0, 0, 0, 255), width);
            EXPECT_EQ(outlined->getContentSize(), Size(plain.width + 2 * width, plain.height + 2 * width));
            EXPECT_EQ(outlined->getOutlineWidth(), width);
            // The outline leaves no trace in the measured size once it is off.
            outlined->disableOutline();
            EXPECT_EQ(outlined->getContentSize(), plain);
        }
    }
}

// Opaque-ish pixels of a rendered text, by colour.
struct PixelCount {
    // The last counter takes solid pixels that match neither colour, such as a blend of the two.
    int text = 0, outline = 0, other = 0;
};

// Walks the buffer in steps of four bytes, one pixel each. A pixel close to both colours counts as
// text, since that is tested first, so the two colours must be clearly different.
PixelCount countPixels(const eng::TextBitmap& b, eng::Color4B textColour, eng::Color4B outlineColour) {
    PixelCount n;
    for (size_t i = 0; i + 3 < b.rgba.size(); i += 4) {
        // Skips the soft edges of the glyphs, whose partial alpha says little about the colour
        // underneath.
        if (b.rgba[i + 3] < 250) continue;
        // Allows a difference of up to 7 per channel, so that rounding in the blending does not
        // turn a pixel into another colour.
        auto near = [&](eng::Color4B c) {
            return std::abs(b.rgba[i] - c.r) < 8 && std::abs(b.rgba[i + 1] - c.g) < 8 &&
                   std::abs(b.rgba[i + 2] - c.b) < 8;
        };
        if (near(textColour))
            ++n.text;
        else if (near(outlineColour))
            ++n.outline;
        else
            ++n.other;
    }
    return n;
}

TEST_F(LabelTest, ColourAndOutlineAreBakedIntoThePixels) {
    REQUIRE_FONT(font);
    eng::TTFontCache& fonts = eng::TTFontCache::instance();
    TTF_Font* plain = fonts.get(font, 32);
    // The outline width is part of the request: the same file and size give a separate face whose
    // glyphs are 3 px fatter.
    TTF_Font* rim = fonts.get(font, 32, 3);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(rim, nullptr);
    const eng::Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);

    eng::TextBitmap bitmap;
    eng::TextLayout layout = eng::layoutText(plain, "Hi", 0);
    // Without a rim face the outline colour must not appear, which the zero count of blue pixels
    // below confirms.
    ASSERT_TRUE(eng::renderText(plain, nullptr, layout, red, blue, bitmap));
    EXPECT_EQ(bitmap.width, layout.width);
    EXPECT_EQ(bitmap.height, layout.height);
    PixelCount n = countPixels(bitmap, red, blue);
    EXPECT_GT(n.text, 20);
    EXPECT_EQ(n.outline, 0);
    EXPECT_EQ(n.other, 0);

    // The layout has to be made for the same outline width as the rim face, or the bitmap would
    // lack the extra border.
    layout = eng::layoutText(plain, "Hi", 3);
    ASSERT_TRUE(eng::renderText(plain, rim, layout, red, blue, bitmap));
    const PixelCount o = countPixels(bitmap, red, blue);
    EXPECT_GT(o.outline, 20);
    // The plain glyphs sit on top of the rim, so the inside stays red.
    EXPECT_GT(o.text, n.text / 2);
    // Outlined, the plain glyphs move 3 px right and the rim reaches 3 px left of
    // them, so the ink starts where the unoutlined text's ink does.
    auto leftmostInk = [](const eng::TextBitmap& b) {
        // A bitmap without ink returns its width, one past the last column.
        int left = b.width;
        // Looks at the alpha byte, the fourth of each pixel, so ink of any colour and strength
        // counts.
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.rgba[static_cast<size_t>(y * b.width + x) * 4 + 3] > 0) left = std::min(left, x);
        return left;
    };
    eng::TextBitmap plainBitmap;
    ASSERT_TRUE(eng::renderText(plain, nullptr, eng::layoutText(plain, "Hi", 0), red, blue, plainBitmap));
    EXPECT_NEAR(leftmostInk(bitmap), leftmostInk(plainBitmap), 1);
}

TEST_F(LabelTest, LinesStackAndCentre) {
    REQUIRE_FONT(font);
    eng::TTFontCache& fonts = eng::TTFontCache::instance();
    TTF_Font* face = fonts.get(font, 20);
    ASSERT_NE(face, nullptr);
    const Size narrow = Label::createWithTTF("i", font, 20)->getContentSize();
    const Size wide = Label::createWithTTF("WWWWWW", font, 20)->getContentSize();
    const Size both = Label::createWithTTF("i\nWWWWWW", font, 20)->getContentSize();
    EXPECT_EQ(both.width, wide.width);
    // The first line contributes the face's line skip and the last one its full height, so two
    // lines are not simply twice one line.
    EXPECT_EQ(both.height, TTF_FontLineSkip(face) + wide.height);

    // The narrow line's ink sits in the middle of the picture.
    eng::TextBitmap bitmap;
    const eng::TextLayout layout = eng::layoutText(face, "i\nWWWWWW", 0);
    ASSERT_TRUE(eng::renderText(face, nullptr, layout, eng::Color4B(), eng::Color4B(), bitmap));
    // An empty range to begin with: if no ink is found, the maximum stays below the minimum and
    // the assertion after the loop stops the test.
    int minX = bitmap.width, maxX = -1;
    // Scans one line's height from the top, where the narrow line is.
    for (int y = 0; y < static_cast<int>(narrow.height); ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.rgba[static_cast<size_t>(y * bitmap.width + x) * 4 + 3] > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, minX);
    // The middle of the ink is not quite the middle of the advance, hence a tolerance of one
    // narrow line's width.
    EXPECT_NEAR((minX + maxX) / 2.0, bitmap.width / 2.0, narrow.width);
}

TEST_F(LabelTest, ChineseTextRendersInTheGameFont) {
    std::string font = kGameFont;
    if (!eng::FileUtils::instance().isFileExist(font)) {
        font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
        if (!fs::exists(font)) GTEST_SKIP() << "neither the game font nor a CJK system font is here";
    }
    Label* label = Label::createWithTTF("剩余弹药: ∞", font, 24);
    EXPECT_TRUE(label->hasFont());
    // Four Chinese characters of about 24 px each already make 96, and the rest of the text adds
    // to that.
    EXPECT_GT(label->getContentSize().width, 24 * 4);
    EXPECT_GT(label->getContentSize().height, 0);
    auto quads = drawAlone(label);
    EXPECT_EQ(quads.size(), 1u);

    // The face has the glyphs: distinct characters draw distinct ink.
    TTF_Font* face = eng::TTFontCache::instance().get(font, 24);
    ASSERT_NE(face, nullptr);
    // Size and quad count cannot show this, because a face without the glyph can still draw a
    // placeholder box of some width.
    for (char32_t cp : eng::decodeUtf8("剩余弹药∞")) EXPECT_TRUE(TTF_GlyphIsProvided32(face, cp)) << unsigned(cp);
}

TEST_F(LabelTest, SetStringResizesAndRendersOncePerFrame) {
    REQUIRE_FONT(font);
    Label* label = Label::createWithTTF("1", font, 20);
    const float one = label->getContentSize().width;
    drawAlone(label);
    // The first drawing has made its texture by now, so from here each increase is a new
    // rendering.
    const size_t created = device().texturesCreated();

    // Unchanged text: no new rendering.
    label->setString("1");
    stepFrames(1);
    EXPECT_EQ(device().texturesCreated(), created);

    // Size is right at once; the pixels come once, at the next draw.
    label->setString("100");
    EXPECT_EQ(label->getString(), "100");
    EXPECT_GT(label->getContentSize().width, 2 * one);
    label->setString("1000");
    // The text colour is part of the pixels, so this change needs a rendering too. Together with
    // the two new strings it still costs one texture.
    label->setTextColor(eng::Color4B(255, 255, 0, 255));
    const Size size = label->getContentSize();
    // The size was measured without rendering, so nothing has reached the device yet.
    EXPECT_EQ(device().texturesCreated(), created);
    stepFrames(1);
    EXPECT_EQ(device().texturesCreated(), created + 1);
    const unsigned texture = device().lastFrameDraws()[0].texture;
    EXPECT_EQ(device().textureWidth(texture), static_cast<int>(size.width));
    // The old texture is gone, not leaked on the device.
    EXPECT_EQ(device().liveTextures(), 1u);

    label->setString("");
    // Empty text has no height either, not even that of a line.
    EXPECT_EQ(label->getContentSize(), Size());
    stepFrames(1);
    EXPECT_EQ(device().quads(), 0u);
}

TEST_F(LabelTest, ColourAndOpacityModulateTheQuad) {
    REQUIRE_FONT(font);
    eng::Node* parent = eng::Node::create();
    // Without this the parent's opacity would stay its own and the label's alpha would be 128.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(102);
    scene()->addChild(parent);
    Label* label = Label::createWithTTF("fade", font, 20);
    label->setColor(eng::Color3B(255, 128, 0));
    label->setOpacity(128);
    parent->addChild(label);
    stepFrames(1);
    auto quads = drawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    for (const Vertex& v : {quads[0].bl, quads[0].tr}) {
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.g, 128);
        EXPECT_EQ(v.b, 0);
        // 128 * 102 / 255 is 51.2, cut to 51 by the integer division.
        EXPECT_EQ(v.a, 128 * 102 / 255);
    }
}

TEST_F(LabelTest, BadFontsOrSizesGiveAnEmptyLabel) {
    REQUIRE_FONT(font);
    // This file can be found but not opened as a font, so it gets past the lookup and fails a step
    // later than the missing one.
    const fs::path notAFont = dataDir() / "fake.ttf";
    std::ofstream(notAFont) << "this is not a font";
    struct Case {
        std::string text, file;
        float size;
        // With null the log is not checked, nor whether the label has a font.
        const char* complaint;  // expected in the log, or null
    };
    const Case cases[] = {
        {"hello", "fonts/no-such-font.ttf", 20, "no-such-font.ttf"},
        {"hello", notAFont.string(), 20, "fake.ttf"},
        {"hello", font, 0, nullptr},
        {"hello", font, -5, nullptr},
        {"", font, 20, nullptr},
        {"\n\n", font, 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' in " << c.file << " at " << c.size);
        // Capturing starts before the label is made, because the font is loaded and complained
        // about during creation.
        testing::internal::CaptureStderr();
        Label* label = Label::createWithTTF(c.text, c.file, c.size);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), Size());
        if (c.complaint) {
            EXPECT_NE(err.find(c.complaint), std::string::npos) << err;
            EXPECT_FALSE(label->hasFont());
        }
        // Drawing the empty label is part of the test: it must get through a frame and leave no
        // quad.
        auto quads = drawAlone(label);
        EXPECT_TRUE(quads.empty());
        // Takes the label off the stage, so that the next case is drawn alone.
        label->removeFromParent();
    }
    // The missing font's message names where it looked.
    testing::internal::CaptureStderr();
    Label::createWithTTF("x", "fonts/another-missing.ttf", 20);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("another-missing.ttf"), std::string::npos);
    EXPECT_NE(err.find("assets"), std::string::npos) << err;
}

// --- bitmap fonts

// A tiny font the test controls, so every number below is exact: 20 px lines on a
// 64 x 32 page next to the .fnt.
const char* const kFixtureFnt =
    "info face=\"Fixture Digits\" size=16 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"digits page.png\"\n"
    "chars count=6\n"
    "char id=32   x=0  y=0  width=0  height=0  xoffset=0  yoffset=0 xadvance=5  page=0 chnl=15\n"
    "char id=49   x=0  y=0  width=6  height=14 xoffset=1  yoffset=3 xadvance=8  page=0 chnl=15\n"
    "char id=50   x=8  y=0  width=8  height=14 xoffset=0  yoffset=2 xadvance=9  page=0 chnl=15\n"
    "char id=51   x=16 y=0  width=8  height=15 xoffset=1  yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=65   x=24 y=0  width=12 height=16 xoffset=-1 yoffset=1 xadvance=10 page=0 chnl=15\n"
    "char id=21097 x=40 y=8 width=16 height=16 xoffset=0 yoffset=2 xadvance=17 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=49 second=65 amount=-2\n";

// Writes the small font and a blank page of 64 x 32 into the data folder, where labels find it as
// "fonts/digits.fnt". The page is plain white, since the tests look at geometry and vertex colours
// and not at the glyphs' shapes. The space in the page's file name also puts the quoting in the
// font file to use.
class BitmapLabelTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        fs::create_directories(dataDir() / "fonts");
        std::ofstream(dataDir() / "fonts" / "digits.fnt") << kFixtureFnt;
        std::vector<uint8_t> px(64 * 32 * 4, 255);
        std::string error;
        ASSERT_TRUE(eng::writePng((dataDir() / "fonts" / "digits page.png").string(), 64, 32, px, &error)) << error;
        eng::FileUtils::instance().addSearchPath(dataDir().string());
    }
    void TearDown() override {
        // The cache lives longer than a test. Each test writes its own file under the same name,
        // so a font kept from the last one could be served in its place.
        eng::BMFontCache::instance().clear();
        LabelTest::TearDown();
    }
};

TEST_F(BitmapLabelTest, GlyphsFollowTheFontFile) {
    Label* label = Label::createWithBMFont("fonts/digits.fnt", "123");
    ASSERT_TRUE(label->hasFont());
    EXPECT_TRUE(label->isBitmapFont());
    // Pens at 0, 8, 17; the line ends at 27 with the last advance.
    EXPECT_EQ(label->getContentSize(), Size(27, 20));
    auto quads = drawAlone(label, Vec2(100, 50));
    ASSERT_EQ(quads.size(), 3u);
    // All three glyphs lie on one page, so they go out in one draw call.
    EXPECT_EQ(device().drawCalls(), 1);
    struct Expect {
        float x0, x1, top, bottom;  // on screen
        float u0, u1, vTop, vBottom;
    };
    // top = line top (50 + 20) - yoffset; v counts down from the page's top.
    const Expect want[] = {
        {101, 107, 67, 53, 0, 6.f / 64, 0, 14.f / 32},
        {108, 116, 68, 54, 8.f / 64, 16.f / 64, 0, 14.f / 32},
        {118, 126, 68, 53, 16.f / 64, 24.f / 64, 0, 15.f / 32},
    };
    // Worked out for the "3": its pen is at 8 + 9 = 17 and its offset 1, so it starts at 100 + 17
    // + 1 = 118 and is 8 wide. Its top is 70 - 2 = 68 and its bottom 68 - 15 = 53.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "glyph " << i);
        const Quad& q = quads[i];
        EXPECT_FLOAT_EQ(q.bl.x, want[i].x0);
        EXPECT_FLOAT_EQ(q.tr.x, want[i].x1);
        EXPECT_FLOAT_EQ(q.tl.y, want[i].top);
        EXPECT_FLOAT_EQ(q.bl.y, want[i].bottom);
        EXPECT_FLOAT_EQ(q.bl.u, want[i].u0);
        EXPECT_FLOAT_EQ(q.br.u, want[i].u1);
        EXPECT_FLOAT_EQ(q.tl.v, want[i].vTop);
        EXPECT_FLOAT_EQ(q.bl.v, want[i].vBottom);
    }
}

TEST_F(BitmapLabelTest, LineWidthsKerningAndLines) {
    struct Case {
        const char* text;
        Size size;
        size_t quads;
        float firstX;  // left of the first glyph, label at the origin
    };
    // A line is as wide as its last advance or its furthest glyph, whichever is more. "A" advances
    // 10 but reaches -1 + 12 = 11. In "1A" the pen is at 8 - 2 = 6, so the A ends at 6 - 1 + 12 =
    // 17. In "1\n22" the first line is 8 wide against 18, so it starts at 5 and its glyph at 5 + 1
    // = 6.
    const Case cases[] = {
        {"3", Size(10, 20), 1, 1},     {"A", Size(11, 20), 1, -1},  // the glyph reaches past its advance
        {"1A", Size(17, 20), 2, 1},                                 // kerning pulls the A in by 2
        {"A1", Size(18, 20), 2, -1},                                // the pair is ordered: no kerning this way
        {"1 1", Size(21, 20), 2, 1},                                // a space advances but draws nothing
        {"1\n22", Size(18, 40), 3, 6},                              // second line wider: the first is centred
        {"剩", Size(17, 20), 1, 0},                                 // a code point past ASCII
        {"", Size(0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        scene()->removeAllChildren();
        Label* label = Label::createWithBMFont("fonts/digits.fnt", c.text);
        EXPECT_EQ(label->getContentSize(), c.size);
        auto quads = drawAlone(label, Vec2(0, 0));
        ASSERT_EQ(quads.size(), c.quads);
        // The empty text has no first quad to look at.
        if (!quads.empty()) {
            EXPECT_FLOAT_EQ(quads[0].bl.x, c.firstX);
        }
    }
    // Two lines: the first line's glyphs hang from the label's top.
    scene()->removeAllChildren();
    auto quads = drawAlone(Label::createWithBMFont("fonts/digits.fnt", "1\n22"), Vec2(0, 0));
    ASSERT_EQ(quads.size(), 3u);
    // The label is 40 high and lines fill it from the top: the first line hangs from 40, the
    // second from 20, each glyph lowered by its own yoffset.
    EXPECT_FLOAT_EQ(quads[0].tl.y, 40 - 3);
    EXPECT_FLOAT_EQ(quads[1].tl.y, 20 - 2);
    // The second "2" follows one advance of 9; the wider line is not shifted.
    EXPECT_FLOAT_EQ(quads[2].bl.x, 9);
}

TEST_F(BitmapLabelTest, UnknownCharactersAreSkippedAndReportedOnce) {
    testing::internal::CaptureStderr();
    Label* label = Label::createWithBMFont("fonts/digits.fnt", "1x2x");
    // The same unknown character in a later string must stay quiet as well, so the report is
    // remembered beyond one setString.
    label->setString("x3");
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the "3" counts, with its advance of 10.
    EXPECT_EQ(label->getContentSize(), Size(10, 20));
    // The code point of "x" as the message writes it.
    const std::string mark = "U+0078";
    const size_t first = err.find(mark);
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(mark, first + 1), std::string::npos) << err;
    EXPECT_NE(err.find("digits.fnt"), std::string::npos) << err;

    label->setString("1x2");
    auto quads = drawAlone(label, Vec2(0, 0));
    ASSERT_EQ(quads.size(), 2u);
    // The skipped character takes no room: the "2" follows directly after the advance of 8.
    EXPECT_FLOAT_EQ(quads[1].bl.x, 8);
}

TEST_F(BitmapLabelTest, LabelsOfOneFontBatchAndTakeTheirColour) {
    eng::Node* row = eng::Node::create();
    row->setCascadeOpacityEnabled(true);
    row->setOpacity(128);
    scene()->addChild(row);
    // Two, one and three glyphs make the six quads expected below, and one draw call shows that
    // labels share a batch.
    for (const char* text : {"12", "3", "123"}) {
        Label* label = Label::createWithBMFont("fonts/digits.fnt", text);
        label->setColor(eng::Color3B(255, 0, 100));
        row->addChild(label);
    }
    stepFrames(1);
    EXPECT_EQ(device().quads(), 6u);
    EXPECT_EQ(device().drawCalls(), 1);
    for (const Vertex& v : device().lastFrameVertices()) {
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.g, 0);
        EXPECT_EQ(v.b, 100);
        // The labels are fully opaque themselves, so the row's 128 arrives unchanged.
        EXPECT_EQ(v.a, 128);
    }
    // setString keeps the size in step.
    auto* label = static_cast<Label*>(row->getChildren()[1]);
    label->setString("33");
    EXPECT_EQ(label->getContentSize(), Size(20, 20));
}

TEST_F(BitmapLabelTest, MissingOrBrokenFontFilesGiveAnEmptyLabel) {
    // The line that gives the line height and the number of pages is left out, and the error has
    // to name it.
    std::ofstream(dataDir() / "fonts" / "broken.fnt") << "info face=\"x\"\nchar id=49 x=0\n";
    struct Case {
        const char* file;
        const char* complaint;
    };
    for (Case c : {Case{"fonts/no-such.fnt", "no-such.fnt"}, Case{"fonts/broken.fnt", "common"}}) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        Label* label = Label::createWithBMFont(c.file, "123");
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->hasFont());
        EXPECT_EQ(label->getContentSize(), Size());
        EXPECT_NE(err.find(c.complaint), std::string::npos) << err;
        // A label without a font still takes new text but stays empty, so callers need no check
        // before they set it.
        label->setString("321");
        EXPECT_EQ(label->getContentSize(), Size());
        EXPECT_TRUE(drawAlone(label).empty());
        label->removeFromParent();
    }
}

TEST(BMFontParser, RejectsBadFilesNamingTheFault) {
    // These two lines are valid together. Most cases add one bad line to them, so the fault they
    // name is that line's alone.
    const std::string common = "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n";
    const std::string page = "page id=0 file=\"p.png\"\n";
    struct Case {
        std::string text, complaint;
    };
    const Case cases[] = {
        {"", "common"},
        {std::string("BMF\x03\x01", 5), "binary"},
        {"<?xml version=\"1.0\"?><font/>", "XML"},
        {"common lineHeight=0 pages=1\n" + page, "lineHeight"},
        {"common base=3\n" + page, "lineHeight"},
        {common, "page"},
        {common + "page id=0\n", "no file"},
        {common + page + "char id=49 x=zero\n", "line 3"},
        {common + page + "char id=49 width=-4\n", "negative"},
        {common + page + "char id=49 page=2\n", "page 2"},
        {common + page + "page id=1 file=\"q.png\"\n", "past the 1 pages"},
        {common + page + "kerning first=49 amount=2\n", "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        eng::BMFont font;
        std::string error;
        EXPECT_FALSE(eng::parseBMFont(c.text, "/fonts/", font, &error));
        EXPECT_NE(error.find(c.complaint), std::string::npos) << error;
    }
}

TEST(BMFontParser, ReadsQuotedNamesCrLfAndKernings) {
    // Each line ends in a carriage return and a line feed. A parser that splits at the line feed
    // alone would leave the carriage return on the last value, such as the kerning amount.
    const std::string text =
        "info face=\"Two Words\" size=10\r\n"
        "common lineHeight=12 base=9 scaleW=32 scaleH=16 pages=2\r\n"
        "page id=0 file=\"first page.png\"\r\n"
        "page id=1 file=\"sub\\second.png\"\r\n"
        "char id=65 x=1 y=2 width=3 height=4 xoffset=-1 yoffset=5 xadvance=6 page=1 chnl=15\r\n"
        "kerning first=65 second=65 amount=-3\r\n";
    eng::BMFont font;
    std::string error;
    ASSERT_TRUE(eng::parseBMFont(text, "/game/fonts/", font, &error)) << error;
    EXPECT_EQ(font.lineHeight, 12);
    EXPECT_EQ(font.base, 9);
    ASSERT_EQ(font.pages.size(), 2u);
    EXPECT_EQ(font.pages[0], "/game/fonts/first page.png");
    // The backslash in the file becomes a slash, and the name is joined to the folder passed in.
    EXPECT_EQ(font.pages[1], "/game/fonts/sub/second.png");
    const eng::BMGlyph* a = font.glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 1);
    EXPECT_EQ(a->y, 2);
    EXPECT_EQ(a->width, 3);
    EXPECT_EQ(a->height, 4);
    EXPECT_EQ(a->xoffset, -1);
    EXPECT_EQ(a->yoffset, 5);
    EXPECT_EQ(a->xadvance, 6);
    EXPECT_EQ(a->page, 1);
    // A character the font does not list gives null, so callers must test the pointer; a pair
    // without kerning just gives 0.
    EXPECT_EQ(font.glyph('B'), nullptr);
    EXPECT_EQ(font.kerning('A', 'A'), -3);
    EXPECT_EQ(font.kerning('A', 'B'), 0);
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
    // Covers sequences of one, three and four bytes; the last code point does not fit in 16 bits.
    EXPECT_EQ(eng::decodeUtf8("a剩∞😀"), (std::vector<char32_t>{'a', 0x5269, 0x221E, 0x1F600}));
    // The first two of a character's three bytes: each of them is replaced on its own.
    EXPECT_EQ(eng::decodeUtf8("\xE5\x89"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));  // cut short
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it; the "c" below is set apart for the same reason.
    EXPECT_EQ(eng::decodeUtf8("\xC0\xAF"
                              "b"),
              (std::vector<char32_t>{0xFFFD, 0xFFFD, 'b'}));                         // overlong
    EXPECT_EQ(eng::decodeUtf8("\xED\xA0\x80"), (std::vector<char32_t>(3, 0xFFFD)));  // a surrogate
    EXPECT_EQ(eng::decodeUtf8("\xFF"
                              "c"),
              (std::vector<char32_t>{0xFFFD, 'c'}));
}

// The game's own bitmap fonts, when the assets are in place.
TEST_F(LabelTest, GameBitmapFontsLoad) {
    bool any = false;
    for (const char* fnt : {"fonts/font.fnt", "fonts/venus25.fnt", "fonts/venus50.fnt"}) {
        // A font that is not there is passed over; the test is skipped as a whole only when none
        // was found.
        if (!eng::FileUtils::instance().isFileExist(fnt)) continue;
        any = true;
        SCOPED_TRACE(fnt);
        scene()->removeAllChildren();
        Label* label = Label::createWithBMFont(fnt, "Level 30: 0123456789");
        ASSERT_TRUE(label->hasFont());
        EXPECT_GT(label->getContentSize().width, 0);
        auto quads = drawAlone(label);
        // Twenty characters less two spaces: five letters, "30:" and ten digits.
        EXPECT_EQ(quads.size(), 18u);  // spaces draw nothing
        EXPECT_EQ(device().drawCalls(), 1);
    }
    if (!any) GTEST_SKIP() << "no bitmap fonts in assets/fonts yet";
}

}  // namespace
