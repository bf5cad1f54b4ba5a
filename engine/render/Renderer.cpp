#include "render/Renderer.h"

#include "base/AppInfo.h"
#include "render/Texture2D.h"

namespace eng {

namespace {
// 16-bit indices: flush before the vertex count would overflow them.
constexpr size_t kMaxQuadsPerBatch = 65536 / 4;
}

void Renderer::beginFrame(const FrameView& view) {
    _drawCalls = 0;
    _quads = 0;
    _batchTexture = nullptr;
    _vertices.clear();
    _indices.clear();
    const AppInfo::Colour& clear = appInfo().clearColour;
    if (_device) _device->beginFrame(view, clear.r, clear.g, clear.b);
}

void Renderer::drawQuad(Texture2D* texture, const Vertex corners[4]) {
    if (!texture) return;
    // Same texture object means same parameters too: parameters live on the texture.
    if (texture != _batchTexture || _vertices.size() / 4 >= kMaxQuadsPerBatch) {
        flush();
        _batchTexture = texture;
        _batchTexture->retain();
    }
    const auto base = static_cast<uint16_t>(_vertices.size());
    _vertices.insert(_vertices.end(), corners, corners + 4);
    const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                              static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                              static_cast<uint16_t>(base + 3)};
    _indices.insert(_indices.end(), quad, quad + 6);
    ++_quads;
}

void Renderer::flush() {
    if (_batchTexture && !_vertices.empty()) {
        if (_device)
            _device->drawTriangles(_batchTexture->handle(), _vertices.data(), _vertices.size(), _indices.data(),
                                   _indices.size());
        ++_drawCalls;
    }
    if (_batchTexture) _batchTexture->release();
    _batchTexture = nullptr;
    _vertices.clear();
    _indices.clear();
}

void Renderer::endFrame() {
    flush();
    if (_device) _device->endFrame();
    _lastDrawCalls = _drawCalls;
    _lastQuads = _quads;
}

}  // namespace eng
