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

    // Statistics of the last finished frame.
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

    GraphicsDevice* _device = nullptr;
    bool _reorder = true;
    std::vector<Vertex> _vertices;  // in the order given
    std::vector<Box> _boxes;        // one a quad
    std::vector<Batch> _batches;
    std::vector<Vertex> _sorted;  // in drawing order, as uploaded
    std::vector<uint16_t> _indices;
    size_t _drawCalls = 0, _quads = 0;
    size_t _lastDrawCalls = 0, _lastQuads = 0;
};

}  // namespace eng
