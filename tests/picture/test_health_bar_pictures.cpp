// The health bar must read without colour: the health left light, the health lost dark. A
// man's bar is drawn half empty by the real OpenGL backend and both parts are measured as
// they land on screen, under simulations of the three kinds of dichromacy (Machado, Oliveira
// and Fernandes 2009, full severity, applied in linear RGB) and by relative luminance as the
// web's contrast guidelines define it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PictureStage.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "render/ImageWriter.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
    const char* name;
    Matrix m;
};

const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double toLinear(uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance of a pixel as seen with the given vision.
double luminance(const uint8_t* px, const Matrix& m) {
    const double rgb[3] = {toLinear(px[0]), toLinear(px[1]), toLinear(px[2])};
    double seen[3];
    for (int i = 0; i < 3; ++i)
        seen[i] = std::clamp(m[size_t(i)][0] * rgb[0] + m[size_t(i)][1] * rgb[1] + m[size_t(i)][2] * rgb[2], 0.0, 1.0);
    return 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
}

double contrast(double lighter, double darker) { return (lighter + 0.05) / (darker + 0.05); }

// The q-quantile (0..1) of a sample.
double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * double(v.size())))];
}

// A rectangle of screen pixels, rows counted from the top.
struct Rect {
    int x0, x1, top0, top1;
    int width() const { return x1 - x0; }
    int height() const { return top1 - top0; }
};

// A sprite's content box on screen.
Rect screenBox(const eng::Node* node, int frameHeight) {
    const eng::Size s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return Rect{int(std::lround(std::min(a.x, b.x))), int(std::lround(std::max(a.x, b.x))),
                frameHeight - int(std::lround(std::max(a.y, b.y))), frameHeight - int(std::lround(std::min(a.y, b.y)))};
}

class HealthBarPictureTest : public GamePictureTest {};

TEST_F(HealthBarPictureTest, HealthLeftAndLostDifferInLuminanceForEveryKindOfColourBlindness) {
    srand48(5);  // the same man and swing every run
    eng::Director::instance().runWithScene(KrGame::scene(0));
    stage.render(30, "health_bar_full");
    HvHangedMan* man = KrGame::instance()->getHangedMen().front();
    const float sizeBefore = man->getRedBar()->getContentSize().width * man->getRedBar()->getScaleX();
    man->onHit(0.5f);
    const Frame f = stage.render(3, "health_bar_half");
    ASSERT_NE(man->getRedBar(), nullptr);
    ASSERT_NE(man->getGreenBar(), nullptr);
    // The bar keeps its size: only its colours changed.
    EXPECT_FLOAT_EQ(man->getRedBar()->getContentSize().width * man->getRedBar()->getScaleX(), sizeBefore);

    const Rect red = screenBox(man->getRedBar(), f.height);
    const Rect green = screenBox(man->getGreenBar(), f.height);
    ASSERT_GT(red.width(), 30) << "the bar is too small on screen to measure";
    ASSERT_GT(green.width(), 10);
    // Inside both parts, clear of the outlines and the rounded ends: the middle rows, the green
    // part from a little past its left end, the lost part from past the green end to short of
    // the bar's right end.
    const int rows0 = red.top0 + red.height() * 3 / 10, rows1 = red.top1 - red.height() * 3 / 10;
    const Rect left{green.x0 + green.width() / 8, green.x1 - 2, rows0, rows1};
    const Rect lost{green.x1 + 2, red.x1 - red.width() / 10, rows0, rows1};
    ASSERT_GT(left.width(), 4);
    ASSERT_GT(lost.width(), 4);
    ASSERT_GT(rows1 - rows0, 1);

    auto sample = [&](const Rect& r, const Matrix& m) {
        std::vector<double> v;
        for (int y = std::max(r.top0, 0); y < std::min(r.top1, f.height); ++y)
            for (int x = std::max(r.x0, 0); x < std::min(r.x1, f.width); ++x) v.push_back(luminance(f.at(x, y), m));
        return v;
    };
    for (const Vision& vision : kVisions) {
        // The darkest tenth of the health left against the lightest tenth of the health lost,
        // so neither a gradient nor a highlight can carry the figure alone.
        const double light = quantile(sample(left, vision.m), 0.1);
        const double dark = quantile(sample(lost, vision.m), 0.9);
        const double ratio = contrast(light, dark);
        std::printf("health bar, %s: left %.3f, lost %.3f, contrast %.2f:1\n", vision.name, light, dark, ratio);
        EXPECT_GE(ratio, 3.0) << vision.name << ": the health left (luminance " << light << ") and the health lost ("
                              << dark << ") are too alike";
    }

    // The bar eight times as large, for people to look at.
    const int zoom = 8, margin = 4;
    const int x0 = std::max(red.x0 - margin, 0), top0 = std::max(red.top0 - margin, 0);
    const int w = std::min(red.width() + 2 * margin, f.width - x0),
              h = std::min(red.height() + 2 * margin, f.height - top0);
    std::vector<uint8_t> zoomed(size_t(w * zoom) * size_t(h * zoom) * 4);
    for (int y = 0; y < h * zoom; ++y)
        for (int x = 0; x < w * zoom; ++x)
            std::copy_n(f.at(x0 + x / zoom, top0 + y / zoom), 4,
                        &zoomed[(size_t(y) * size_t(w * zoom) + size_t(x)) * 4]);
    std::string error;
    EXPECT_TRUE(eng::writePng(std::string(HANGETS_TEST_OUTPUT_DIR) + "/picture/health_bar_half_zoomed.png", w * zoom,
                              h * zoom, zoomed, &error))
        << error;
}

}  // namespace
