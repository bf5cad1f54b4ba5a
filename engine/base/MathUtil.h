#pragma once

namespace eng {

// In double, as every angle conversion is computed before it is rounded to float.
constexpr double kPi = 3.141592653589793;
// Single precision, for angles that are only drawn.
constexpr float kDegreesPerRadian = 57.29578f;

constexpr double degreesToRadians(double degrees) { return degrees * kPi / 180.0; }
constexpr double radiansToDegrees(double radians) { return radians * 180.0 / kPi; }

}  // namespace eng
