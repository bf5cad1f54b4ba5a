#pragma once

#include <cstdint>
#include <vector>

#include "render/GraphicsDevice.h"

namespace eng {

class Texture2D;

// Collects the quads of a frame in drawing order and hands runs that share a texture
// and its parameters to the device as one draw call.
class Renderer {
public:
    void setDevice(GraphicsDevice* device) { _device = device; }
    GraphicsDevice* device() const { return _device; }

    void beginFrame(const FrameView& view);
    void beginFrame(int width, int height) { beginFrame(FrameView::whole(width, height)); }
    // Four corners: bottom-left, bottom-right, top-left, top-right.
    void drawQuad(Texture2D* texture, const Vertex corners[4]);
    void endFrame();

    // Statistics of the last finished frame.
    size_t drawCalls() const { return _lastDrawCalls; }
    size_t quads() const { return _lastQuads; }

private:
    void flush();

    GraphicsDevice* _device = nullptr;
    Texture2D* _batchTexture = nullptr;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
    size_t _drawCalls = 0, _quads = 0;
    size_t _lastDrawCalls = 0, _lastQuads = 0;
};

}  // namespace eng
