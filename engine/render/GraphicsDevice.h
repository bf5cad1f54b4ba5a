#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Types.h"

namespace eng {

// GL enum values, so callers can name texture parameters the usual way without GL headers.
enum : int {
    kGlNearest = 0x2600,
    kGlLinear = 0x2601,
    kGlRepeat = 0x2901,
    kGlClampToEdge = 0x812F,
};

struct TextureParams {
    int minFilter = kGlLinear;
    int magFilter = kGlLinear;
    int wrapS = kGlClampToEdge;
    int wrapT = kGlClampToEdge;
    bool operator==(const TextureParams& o) const {
        return minFilter == o.minFilter && magFilter == o.magFilter && wrapS == o.wrapS && wrapT == o.wrapT;
    }
};

// One textured, coloured vertex in screen pixels (origin bottom-left, y up).
// Colour is straight (not premultiplied) alpha and modulates the texel.
struct Vertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

// Where a frame's picture goes: the scene is drawn in logical units (logicalWidth x
// logicalHeight, origin bottom-left) into the rectangle (x, y, width, height) of a
// framebuffer of framebufferWidth x framebufferHeight pixels; the rest of the
// framebuffer is a black border.
struct FrameView {
    int framebufferWidth = 0, framebufferHeight = 0;
    int x = 0, y = 0, width = 0, height = 0;
    float logicalWidth = 0, logicalHeight = 0;
    // The whole framebuffer, one unit a pixel.
    static FrameView whole(int width, int height) {
        return FrameView{width, height, 0, 0, width, height, float(width), float(height)};
    }
};

// What the renderer needs of a GPU. The real backend is OpenGL (ES 2 compatible
// subset); the headless one draws nothing and only counts.
class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;

    // Uploads pixels of the given format (rows top to bottom, no padding; null leaves them
    // undefined). An Rgb8 texture samples with alpha 1. Returns a non-zero handle.
    virtual unsigned createTexture(int width, int height, const uint8_t* pixels, PixelFormat format) = 0;
    unsigned createTexture(int width, int height, const uint8_t* rgba) {
        return createTexture(width, height, rgba, PixelFormat::Rgba8);
    }
    // False when the device never samples textures: callers may then pass no pixels
    // and skip decoding pictures altogether.
    virtual bool needsPixels() const { return true; }
    virtual void setTextureParams(unsigned texture, const TextureParams& params) = 0;
    virtual void destroyTexture(unsigned texture) = 0;

    virtual void beginFrame(const FrameView& view, float clearR, float clearG, float clearB) = 0;
    void beginFrame(int width, int height, float clearR, float clearG, float clearB) {
        beginFrame(FrameView::whole(width, height), clearR, clearG, clearB);
    }
    // The geometry the following drawRange calls draw from, uploaded once (a frame's worth,
    // or as much as 16-bit indices reach). Every index must name one of the vertices.
    virtual void setGeometry(const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                             size_t indexCount) = 0;
    // Triangles (3 indices each) from the current geometry, with one texture, alpha blended.
    virtual void drawRange(unsigned texture, size_t firstIndex, size_t indexCount) = 0;
    // Geometry of its own, drawn at once.
    void drawTriangles(unsigned texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount) {
        setGeometry(vertices, vertexCount, indices, indexCount);
        drawRange(texture, 0, indexCount);
    }
    virtual void endFrame() = 0;

    // The last drawn frame as RGBA8 rows top to bottom; false when nothing can be read.
    virtual bool readPixels(int width, int height, std::vector<uint8_t>& rgba) = 0;
};

}  // namespace eng
