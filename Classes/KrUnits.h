#pragma once

#include <box2d/box2d.h>

#include "base/MathUtil.h"
#include "base/Types.h"

// The physics world measures in metres, the 640 x 480 design frame in pixels: 30 pixels
// a metre. Pixels become metres by a factor a hair below 1/30, the one the levels were
// tuned with; metres become pixels by 30 exactly.
constexpr float kPixelsPerMetre = 30.0f;
constexpr float kMetresPerPixel = 0.0333333f;
// The rope sensors' radius is reckoned in double with the same decimal.
constexpr double kMetresPerPixelInDouble = 0.0333333;

constexpr float ptm(float pixels) { return pixels * kMetresPerPixel; }
constexpr float mtp(float metres) { return metres * kPixelsPerMetre; }
inline b2Vec2 ptm(const eng::Vec2& pixels) { return b2Vec2(ptm(pixels.x), ptm(pixels.y)); }
inline eng::Vec2 mtp(const b2Vec2& metres) { return eng::Vec2(mtp(metres.x), mtp(metres.y)); }

using eng::degreesToRadians;
using eng::kDegreesPerRadian;
using eng::kPi;
using eng::radiansToDegrees;
