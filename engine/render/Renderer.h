#pragma once

#include <cstdint>
#include <vector>

#include "render/GraphicsDevice.h"

namespace eng {

class Texture2D;

// Collects the quads of a frame in drawing order and hands runs that share a texture
// and its parameters to the device as one draw call. A quad joins an earlier run of its
// texture when it overlaps none of the quads drawn since: quads that do not overlap
// cover different pixels, so the picture is the same in fewer draws. The frame's
// geometry goes up in one upload (one per 65,536 vertices, as far as 16-bit indices
// reach) and each draw names its range of it.
class Renderer {
public:
    void setDevice(GraphicsDevice* device) { _device = device; }
    GraphicsDevice* device() const { return _device; }

    void beginFrame(const FrameView& view);
    void beginFrame(int width, int height) { beginFrame(FrameView::whole(width, height)); }
    // Four corners: bottom-left, bottom-right, top-left, top-right.
    void drawQuad(Texture2D* texture, const Vertex corners[4]);
    void endFrame();

    // Off: quads are drawn strictly in the order given (for comparing pictures).
    void setReordering(bool on) { _reorder = on; }
    bool reordering() const { return _reorder; }

    // On a screen that keeps showing the last picture until a new one comes (a window,
    // the page's canvas), a frame that would draw exactly what the last one drew (the
    // same view, clear colour, quads and texture versions) is not sent to the device at
    // all: a still screen (a menu, a paused level) then costs the GPU and the CPU behind
    // it nothing. Off by default: whoever reads frames back (pictures, tests) wants every
    // frame drawn. invalidate() makes the next frame draw whatever it holds, for when the
    // screen lost its picture (a window uncovered, a context restored).
    void setSkipUnchangedFrames(bool on) { _skipUnchanged = on; }
    void invalidate() { _lastFrameValid = false; }
    // Whether the last finished frame went to the device (then it is to be presented).
    bool lastFrameDrawn() const { return _lastFrameDrawn; }
    // Frames sent to the device since the start, and frames left out as unchanged.
    uint64_t framesDrawn() const { return _framesDrawn; }
    uint64_t framesSkipped() const { return _framesSkipped; }

    // Statistics of the last finished frame (what it takes to draw it, drawn or not).
    size_t drawCalls() const { return _lastDrawCalls; }
    size_t quads() const { return _lastQuads; }

private:
    struct Box {
        float minX, minY, maxX, maxY;
        bool overlaps(const Box& o) const {
            return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
        }
    };
    struct Batch {
        Texture2D* texture;           // retained until drawn
        std::vector<uint32_t> quads;  // into _vertices, four vertices a quad
        Box bounds;                   // of all its quads
    };
    // The batch a quad of this texture and box can join without changing the picture.
    Batch* batchFor(Texture2D* texture, const Box& box);
    // Uploads the geometry gathered so far and draws its batches.
    void flush();
    void discard();
    // The device's frame starts with the first geometry that is really drawn.
    void openDeviceFrame();
    // Whether the quads gathered now are those of the last frame drawn.
    bool sameAsLastFrame() const;

    GraphicsDevice* _device = nullptr;
    bool _reorder = true;
    bool _skipUnchanged = false;
    FrameView _view;
    float _clear[3] = {0, 0, 0};
    bool _deviceFrameOpen = false;
    bool _flushedMidFrame = false;        // part of this frame is drawn already
    std::vector<uint64_t> _quadTextures;  // each quad's texture version, in the order given
    // The last frame drawn, to compare the next one with.
    bool _lastFrameValid = false;
    FrameView _lastView;
    float _lastClear[3] = {0, 0, 0};
    std::vector<Vertex> _lastVertices;
    std::vector<uint64_t> _lastQuadTextures;
    bool _lastFrameDrawn = false;
    uint64_t _framesDrawn = 0, _framesSkipped = 0;
    std::vector<Vertex> _vertices;  // in the order given
    std::vector<Box> _boxes;        // one a quad
    std::vector<Batch> _batches;
    std::vector<Vertex> _sorted;  // in drawing order, as uploaded
    std::vector<uint16_t> _indices;
    size_t _drawCalls = 0, _quads = 0;
    size_t _lastDrawCalls = 0, _lastQuads = 0;
};

}  // namespace eng
