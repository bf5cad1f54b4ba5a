// The OpenGL device drawing into a real window (Mesa: Xvfb or the offscreen EGL
// driver), checked pixel by pixel; the frames are saved as PNGs for people to see.
#include "base/Director.h"
#include "platform/sdl/SdlPlatform.h"
#include "render/ImageWriter.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/gl/GlDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::GlProfile;
using eng::SdlPlatform;
using eng::TextureParams;
using eng::Vertex;

constexpr int kWidth = 256, kHeight = 128;

struct Rgb {
    int r, g, b;
};

// Red, green / blue, white: rows top to bottom, so red must land top-left.
const uint8_t kChecker[2 * 2 * 4] = {
    255, 0, 0,   255, 0,   255, 0,   255,  //
    0,   0, 255, 255, 255, 255, 255, 255,  //
};
// One black and one white texel for the filtering check.
const uint8_t kRamp[2 * 1 * 4] = {0, 0, 0, 255, 255, 255, 255, 255};

const float kClear[3] = {0.2f, 0.3f, 0.4f};

struct Batch {
    std::vector<Vertex> v;
    std::vector<uint16_t> i;
    // x0,y0 bottom-left in pixels; u/v at the quad's top-left and bottom-right corners.
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint8_t r = 255,
              uint8_t g = 255, uint8_t b = 255, uint8_t a = 255) {
        uint16_t base = uint16_t(v.size());
        v.push_back({x0, y0, u0, v1, r, g, b, a});  // bottom-left samples the bottom of the image
        v.push_back({x1, y0, u1, v1, r, g, b, a});
        v.push_back({x1, y1, u1, v0, r, g, b, a});  // top-right
        v.push_back({x0, y1, u0, v0, r, g, b, a});
        for (uint16_t k : {0, 1, 2, 0, 2, 3}) i.push_back(uint16_t(base + k));
    }
    void drawOn(eng::GraphicsDevice& d, unsigned texture) {
        d.drawTriangles(texture, v.data(), v.size(), i.data(), i.size());
    }
};

std::string outputPath(const std::string& name) {
    std::string dir = std::string(HANGETS_TEST_OUTPUT_DIR) + "/picture";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

const char* profileName(GlProfile p) { return p == GlProfile::Es ? "es2" : "gl21"; }

}  // namespace

namespace eng {
// A failing case names its profile.
void PrintTo(GlProfile p, std::ostream* os) { *os << (p == GlProfile::Es ? "es2" : "gl21"); }
}  // namespace eng

namespace {

class GlDevicePicture : public ::testing::TestWithParam<GlProfile> {
protected:
    void SetUp() override {
        // No display: draw through EGL without a window system. An explicit choice wins.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::PlatformOptions opts;
        opts.width = kWidth;
        opts.height = kHeight;
        opts.vsync = false;
        opts.title = "hangets picture test";
        std::string error;
        platform = SdlPlatform::create(opts, &error, GetParam());
        ASSERT_NE(platform, nullptr) << error;
        ASSERT_EQ(platform->isGles(), GetParam() == GlProfile::Es) << platform->glDevice().versionString();
        eng::Size size = platform->drawableSize();
        ASSERT_EQ(size, eng::Size(kWidth, kHeight)) << "the window came out another size";
        std::printf("[ context  ] %s | %s | SDL video driver %s\n", platform->glDevice().versionString().c_str(),
                    platform->glDevice().rendererString().c_str(), SDL_GetCurrentVideoDriver());
    }

    // Pixel at x, y counted from the bottom-left, like the vertices.
    Rgb at(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    void expectColor(int x, int y, Rgb want, int tolerance, const char* what) const {
        Rgb got = at(x, y);
        EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
    }
    void readAndSave(const std::string& name) {
        ASSERT_TRUE(platform->graphics().readPixels(kWidth, kHeight, pixels));
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4);
        std::string error;
        std::string path = outputPath(name + "_" + profileName(GetParam()) + ".png");
        EXPECT_TRUE(eng::writePng(path, kWidth, kHeight, pixels, &error)) << error;
        for (size_t k = 3; k < pixels.size(); k += 4) ASSERT_EQ(pixels[k], 255) << "the frame must stay opaque";
    }

    std::unique_ptr<SdlPlatform> platform;
    std::vector<uint8_t> pixels;
};

TEST_P(GlDevicePicture, QuadsLandWhereTheVerticesSayWithTheRightTexels) {
    eng::GlDevice& d = platform->glDevice();
    TextureParams nearest;
    nearest.minFilter = nearest.magFilter = eng::kGlNearest;
    TextureParams tiled = nearest;
    tiled.wrapS = tiled.wrapT = eng::kGlRepeat;

    unsigned checker = d.createTexture(2, 2, kChecker);
    unsigned tiles = d.createTexture(2, 2, kChecker);
    unsigned clamped = d.createTexture(2, 2, kChecker);
    unsigned ramp = d.createTexture(2, 1, kRamp);  // default parameters: linear, clamped
    d.setTextureParams(checker, nearest);
    d.setTextureParams(tiles, tiled);
    d.setTextureParams(clamped, nearest);

    d.beginFrame(kWidth, kHeight, kClear[0], kClear[1], kClear[2]);
    Batch top;  // two quads in one call: indices must count from each quad's own vertices
    top.quad(0, 64, 64, 128, 0, 0, 1, 1);
    top.quad(64, 64, 128, 128, 0, 0, 1, 1, 255, 128, 0, 255);  // colour modulates the texel
    top.drawOn(d, checker);
    Batch translucent;
    translucent.quad(128, 64, 192, 128, 0, 0, 1, 1, 255, 0, 0, 128);
    translucent.drawOn(d, 0);  // texture 0: plain white
    Batch gradient;
    gradient.quad(192, 64, 256, 128, 0, 0, 1, 1);
    gradient.drawOn(d, ramp);
    Batch repeated;
    repeated.quad(0, 0, 192, 64, 0, 0, 3, 1);
    repeated.drawOn(d, tiles);
    Batch clampedQuad;
    clampedQuad.quad(192, 0, 256, 64, 0, 0, 3, 1);
    clampedQuad.drawOn(d, clamped);
    d.endFrame();
    EXPECT_EQ(d.drawCalls(), 5);
    EXPECT_EQ(d.triangles(), 12u);

    readAndSave("gl_device_quads");
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

    // Texture orientation: the image's first row is at the top of the quad.
    expectColor(16, 112, red, 2, "checker top-left");
    expectColor(48, 112, green, 2, "checker top-right");
    expectColor(16, 80, blue, 2, "checker bottom-left");
    expectColor(48, 80, white, 2, "checker bottom-right");

    expectColor(80, 112, {255, 0, 0}, 2, "modulated red");
    expectColor(112, 112, {0, 128, 0}, 2, "modulated green");
    expectColor(80, 80, {0, 0, 0}, 2, "modulated blue");
    expectColor(112, 80, {255, 128, 0}, 2, "modulated white");

    // Straight alpha over the clear colour: src * a + dst * (1 - a).
    const float a = 128 / 255.0f;
    expectColor(160, 96,
                {int(255 * a + kClear[0] * 255 * (1 - a) + 0.5f), int(kClear[1] * 255 * (1 - a) + 0.5f),
                 int(kClear[2] * 255 * (1 - a) + 0.5f)},
                3, "half-transparent red");
    expectColor(100, 40, green, 2, "tiled quad");  // sanity: the bottom row is drawn

    // Linear filtering between a black and a white texel, clamped at the ends.
    expectColor(200, 96, {0, 0, 0}, 3, "ramp left end");
    expectColor(250, 96, white, 3, "ramp right end");
    expectColor(216, 96, {68, 68, 68}, 8, "ramp a quarter in");
    expectColor(232, 96, {195, 195, 195}, 8, "ramp three quarters in");
    for (int x = 193; x < 256; ++x) ASSERT_LE(at(x - 1, 96).r, at(x, 96).r) << "ramp not rising at " << x;

    // GL_REPEAT: u 0..3 over 192 pixels is three whole checkers, 32-pixel texels.
    for (int tile = 0; tile < 3; ++tile) {
        expectColor(tile * 64 + 16, 48, red, 2, "repeat: red column");
        expectColor(tile * 64 + 48, 48, green, 2, "repeat: green column");
        expectColor(tile * 64 + 16, 16, blue, 2, "repeat: blue column");
        expectColor(tile * 64 + 48, 16, white, 2, "repeat: white column");
    }
    // Clamped, the same u range shows the checker once, squeezed, then its right
    // column stretched: where repeating would start a new red column, it is green.
    expectColor(196, 48, red, 2, "clamp: squeezed red");
    expectColor(215, 48, green, 2, "clamp: no second red column");
    expectColor(250, 16, white, 2, "clamp: last column to the edge");

    d.destroyTexture(checker);
    d.destroyTexture(tiles);
    d.destroyTexture(clamped);
    d.destroyTexture(ramp);
    EXPECT_EQ(d.liveTextures(), 0u);
}

// An RGB texture of rows that are no multiple of 4 bytes (3 pixels, 9 bytes) keeps every texel in
// place, samples opaque, and counts 3 bytes a pixel.
TEST_P(GlDevicePicture, RgbTexturesOfOddRowsShowEveryTexelOpaque) {
    eng::GlDevice& d = platform->glDevice();
    const uint8_t rgb[3 * 2 * 3] = {
        255, 0,   0, 0, 255, 0,   0,  0,  255,  // top row
        255, 255, 0, 0, 255, 255, 90, 60, 30,   // bottom row
    };
    const size_t before = d.liveTextureBytes();
    unsigned texture = d.createTexture(3, 2, rgb, eng::PixelFormat::Rgb8);
    EXPECT_EQ(d.liveTextureBytes() - before, 18u);
    TextureParams nearest;
    nearest.minFilter = nearest.magFilter = eng::kGlNearest;
    d.setTextureParams(texture, nearest);
    d.beginFrame(kWidth, kHeight, 0, 0, 0);
    Batch b;
    b.quad(0, 0, 192, 128, 0, 0, 1, 1);
    b.drawOn(d, texture);
    d.endFrame();
    readAndSave("gl_device_rgb");
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const uint8_t* p = &rgb[(row * 3 + col) * 3];
            expectColor(col * 64 + 32, (1 - row) * 64 + 32, {p[0], p[1], p[2]}, 1, "RGB texel");
        }
    expectColor(224, 64, {0, 0, 0}, 1, "outside the quad");
    d.destroyTexture(texture);
    EXPECT_EQ(d.liveTextureBytes(), before);
}

TEST_P(GlDevicePicture, EachFrameStartsClearAndCountsAfresh) {
    eng::GlDevice& d = platform->glDevice();
    unsigned checker = d.createTexture(2, 2, kChecker);
    Batch b;
    b.quad(0, 0, 128, 128, 0, 0, 1, 1);
    d.beginFrame(kWidth, kHeight, 1, 0, 0);
    b.drawOn(d, checker);
    b.drawOn(d, checker);
    d.endFrame();
    EXPECT_EQ(d.drawCalls(), 2);
    EXPECT_EQ(d.triangles(), 4u);
    platform->present();

    d.beginFrame(kWidth, kHeight, 0, 0, 1);
    d.endFrame();
    EXPECT_EQ(d.drawCalls(), 0);
    EXPECT_EQ(d.triangles(), 0u);
    readAndSave("gl_device_clear");
    expectColor(10, 10, {0, 0, 255}, 1, "cleared");
    expectColor(250, 120, {0, 0, 255}, 1, "cleared");

    // A smaller read is the top-left corner of the frame; a larger one cannot be.
    d.beginFrame(kWidth, kHeight, 0, 0, 0);
    Batch corner;
    corner.quad(0, 120, 8, 128, 0, 0, 1, 1, 0, 255, 0, 255);
    corner.drawOn(d, 0);
    d.endFrame();
    std::vector<uint8_t> small;
    ASSERT_TRUE(d.readPixels(16, 16, small));
    ASSERT_EQ(small.size(), 16u * 16 * 4);
    EXPECT_EQ(small[1], 255) << "top-left pixel is the green corner";
    EXPECT_EQ(small[(15 * 16 + 15) * 4 + 1], 0) << "bottom-right of the crop is outside it";
    EXPECT_FALSE(d.readPixels(kWidth * 2, kHeight, small));
    d.destroyTexture(checker);
}

TEST_P(GlDevicePicture, WindowEventsArriveAsTouchesFromTheBottomLeft) {
    eng::Size win = platform->windowSize();
    eng::Size px = platform->drawableSize();
    const float scale = px.width / win.width;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    e.button.windowID = SDL_GetWindowID(platform->window());
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();

    std::vector<eng::PlatformEvent> out;
    platform->pollEvents(out);
    std::vector<eng::PlatformEvent> mine;
    for (const auto& ev : out)  // the window system adds its own (shown, focus, ...)
        if (ev.type == eng::PlatformEvent::Type::TouchBegan || ev.type == eng::PlatformEvent::Type::Quit)
            mine.push_back(ev);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].touchId, 0);
    EXPECT_FLOAT_EQ(mine[0].location.x, 10 * scale);
    EXPECT_FLOAT_EQ(mine[0].location.y, px.height - 20 * scale);
    EXPECT_EQ(int(mine[1].type), int(eng::PlatformEvent::Type::Quit));

    double t0 = platform->now();
    SDL_Delay(20);
    EXPECT_GT(platform->now() - t0, 0.015);
}

// Every pixel of the window a quad of its own colour: 32,768 quads, 131,072 vertices, more
// than 16-bit indices reach, so the renderer uploads the frame in parts and draws each from
// its own offset; the two halves of the window use two textures, so an upload holds
// several draws, all but the first from the middle of its indices. Each pixel must show its own quad's
// colour, the last ones included.
TEST_P(GlDevicePicture, AFrameOfMoreVerticesThanSixteenBitIndicesReachIsDrawnWhole) {
    eng::Director::instance().setPlatform(platform.get());  // textures are made on its device
    const uint8_t white[4] = {255, 255, 255, 255};
    eng::Texture2D* left = eng::Texture2D::createWithPixels(1, 1, white);
    eng::Texture2D* right = eng::Texture2D::createWithPixels(1, 1, white);
    left->retain();
    right->retain();
    eng::Renderer renderer;
    renderer.setDevice(&platform->graphics());
    renderer.beginFrame(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto r = uint8_t(x), g = uint8_t(y * 2), b = uint8_t((x + y) % 2 ? 200 : 40);
            const float x0 = float(x), y0 = float(y), x1 = x0 + 1, y1 = y0 + 1;
            const Vertex corners[4] = {{x0, y0, 0, 1, r, g, b, 255},
                                       {x1, y0, 1, 1, r, g, b, 255},
                                       {x0, y1, 0, 0, r, g, b, 255},
                                       {x1, y1, 1, 0, r, g, b, 255}};
            renderer.drawQuad(x < kWidth / 2 ? left : right, corners);
        }
    renderer.endFrame();
    EXPECT_EQ(renderer.quads(), size_t(kWidth) * kHeight);
    EXPECT_EQ(platform->glDevice().geometryUploads(), 2);
    EXPECT_GT(platform->glDevice().drawCalls(), 2) << "an upload holds draws at offsets past 0";
    readAndSave("many_vertices");
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb got = at(x, y);
            wrong += got.r != x || got.g != y * 2 || got.b != ((x + y) % 2 ? 200 : 40);
        }
    EXPECT_EQ(wrong, 0);
    left->release();
    right->release();
    eng::Director::instance().reset();
    eng::Director::instance().setPlatform(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Profiles, GlDevicePicture, ::testing::Values(GlProfile::Desktop, GlProfile::Es),
                         [](const ::testing::TestParamInfo<GlProfile>& info) {
                             return std::string(profileName(info.param));
                         });

}  // namespace
