/*
 * Small value types for 2D geometry, colour and pixel layout, passed between input, layout and
 * rendering. They own no memory and copy freely. Comparisons are exact, field by field, with no
 * tolerance for float rounding. Defaults are usable values: zero for points and sizes, opaque
 * white for colours, identity for transforms.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <ostream>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float _x, float _y) : x(_x), y(_y) {}
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Radians from the positive x axis towards positive y, between -pi and pi: (0, 1) gives about
    // 1.571.
    float angle() const { return std::atan2(y, x); }
    // (3, 4) has length 5 and gives (0.6, 0.8). A zero vector stays zero; dividing by its length
    // would give NaN.
    Vec2 normalized() const {
        float l = length();
        return l > 0 ? Vec2(x / l, y / l) : Vec2();
    }
    static Vec2 midpoint(const Vec2& a, const Vec2& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
};

// "1280x720", as logs and test messages show a size.
inline std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.width << "x" << s.height; }

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    // All four edges count as inside, so Rect(10, 20, 30, 40) contains (40, 60), and two
    // rectangles sharing an edge both contain the points on it. A negative width or height
    // contains nothing.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t _r, uint8_t _g, uint8_t _b) : r(_r), g(_g), b(_b) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE;
    static const Color3B BLACK;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t _r, uint8_t _g, uint8_t _b, uint8_t _a) : r(_r), g(_g), b(_b), a(_a) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Defined out here because a class is still incomplete inside its own body and cannot hold a
// constexpr member of its own type. `inline` lets every source file include the definition without
// duplicate symbols.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

// How a picture's pixels lie in memory and on the GPU (8 bits a channel, rows without padding).
enum class PixelFormat {
    Rgba8,
    Rgb8,  // no transparency: a quarter less memory than RGBA8
};
// Whatever is not Rgb8 counts as 4 bytes, so a new format needs its own case. An Rgb8 row 101
// pixels wide takes 303 bytes, so rows need not start on a 4-byte boundary.
constexpr int bytesPerPixel(PixelFormat format) { return format == PixelFormat::Rgb8 ? 3 : 4; }

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    // (a, b) is where the x axis unit vector goes and (c, d) where the y axis one goes; (tx, ty)
    // is where the origin lands.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this after other: (this * other)(p) == this(other(p))
    Affine operator*(const Affine& o) const {
        // Order matters. Moving by 10 in x times scaling by 2 takes x = 3 to 16, because the
        // right-hand side acts first; swapped, it gives 26.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse. Identity is returned instead, which
        // a caller cannot tell from a real result; check the determinant first where that matters.
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is carried back through the inverted axes. For scale 2 and tx 10, ia is
        // 0.5 and the new tx is -5, so 16 returns to 3.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static Affine identity() { return {}; }
};

}  // namespace eng
