#pragma once

#include <cstdint>
#include <vector>

#include "render/GraphicsDevice.h"

namespace eng {

class Texture2D;

// Collects the quads of a frame in drawing order and hands runs that share a texture
// and its parameters to the device as one draw call. The frame's geometry goes up in
// one upload (one per 65,536 vertices, as far as 16-bit indices reach) and each draw
// names its range of it.
class Renderer {
public:
    void setDevice(GraphicsDevice* device) { _device = device; }
    GraphicsDevice* device() const { return _device; }

    void beginFrame(int width, int height);
    // Four corners: bottom-left, bottom-right, top-left, top-right.
    void drawQuad(Texture2D* texture, const Vertex corners[4]);
    void endFrame();

    // Statistics of the last finished frame.
    size_t drawCalls() const { return _lastDrawCalls; }
    size_t quads() const { return _lastQuads; }

private:
    struct Batch {
        Texture2D* texture;  // retained until drawn
        size_t firstIndex, indexCount;
    };
    // Uploads the geometry gathered so far and draws its batches.
    void flush();

    GraphicsDevice* _device = nullptr;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
    std::vector<Batch> _batches;
    size_t _drawCalls = 0, _quads = 0;
    size_t _lastDrawCalls = 0, _lastQuads = 0;
};

}  // namespace eng
