#include "render/Renderer.h"

#include "render/Texture2D.h"

namespace eng {

namespace {
// 16-bit indices: a new upload before the vertex count would overflow them.
constexpr size_t kMaxQuadsPerUpload = 65536 / 4;
}

void Renderer::beginFrame(int width, int height) {
    _drawCalls = 0;
    _quads = 0;
    // A frame left unfinished draws nothing more.
    for (const Batch& batch : _batches) batch.texture->release();
    _batches.clear();
    _vertices.clear();
    _indices.clear();
    if (_device) _device->beginFrame(width, height, 0.42f, 0.70f, 0.92f);
}

void Renderer::drawQuad(Texture2D* texture, const Vertex corners[4]) {
    if (!texture) return;
    if (_vertices.size() / 4 >= kMaxQuadsPerUpload) flush();
    // Same texture object means same parameters too: parameters live on the texture.
    if (_batches.empty() || _batches.back().texture != texture) {
        texture->retain();
        _batches.push_back(Batch{texture, _indices.size(), 0});
        ++_drawCalls;
    }
    const auto base = static_cast<uint16_t>(_vertices.size());
    _vertices.insert(_vertices.end(), corners, corners + 4);
    const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                              static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                              static_cast<uint16_t>(base + 3)};
    _indices.insert(_indices.end(), quad, quad + 6);
    _batches.back().indexCount += 6;
    ++_quads;
}

void Renderer::flush() {
    if (_device && !_batches.empty()) {
        _device->setGeometry(_vertices.data(), _vertices.size(), _indices.data(), _indices.size());
        for (const Batch& batch : _batches)
            _device->drawRange(batch.texture->handle(), batch.firstIndex, batch.indexCount);
    }
    for (const Batch& batch : _batches) batch.texture->release();
    _batches.clear();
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
