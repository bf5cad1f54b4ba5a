/*
 * Gathers a frame's quads into batches by texture, draws each batch with one device call, and can
 * leave out a frame equal to the last one drawn. beginFrame resets the state, and drawQuad stores
 * vertices in the order given while the batches hold only quad numbers. endFrame then either drops
 * the frame or has flush lay the vertices out batch by batch, upload them and draw a range for
 * each. The comparison needs the order given, so it runs before flush empties the lists.
 */
#include "render/Renderer.h"

#include <algorithm>
#include <cstring>

#include "base/AppInfo.h"
#include "render/Texture2D.h"

namespace eng {

namespace {
// 16-bit indices: a new upload before the vertex count would overflow them.
constexpr size_t kMaxQuadsPerUpload = 65536 / 4;
// How far back a quad may look for its texture's batch, so a frame stays linear in cost.
constexpr size_t kLookBackBatches = 8;
constexpr size_t kLookBackQuads = 256;
}  // namespace

void Renderer::beginFrame(const FrameView& view) {
    _drawCalls = 0;
    _quads = 0;
    discard();  // a frame left unfinished draws nothing more
    _quadTextures.clear();
    // Still open only if the abandoned frame was partly flushed by drawQuad, since endFrame closes
    // what it opens.
    if (_deviceFrameOpen) {
        _device->endFrame();
        _deviceFrameOpen = false;
        _lastFrameValid = false;  // that picture was never finished
    }
    _flushedMidFrame = false;
    _view = view;
    const AppInfo::Colour& clear = appInfo().clearColour;
    _clear[0] = clear.r;
    _clear[1] = clear.g;
    _clear[2] = clear.b;
}

void Renderer::openDeviceFrame() {
    if (!_device || _deviceFrameOpen) return;
    _device->beginFrame(_view, _clear[0], _clear[1], _clear[2]);
    _deviceFrameOpen = true;
}

// Compares the quads as given, before batching. The sizes are checked first so that memcmp stays
// inside both arrays. It compares bits, so 0.0 against -0.0 counts as a change, which merely costs
// a redraw.
bool Renderer::sameAsLastFrame() const {
    const auto sameView = [](const FrameView& a, const FrameView& b) {
        return a.framebufferWidth == b.framebufferWidth && a.framebufferHeight == b.framebufferHeight && a.x == b.x &&
               a.y == b.y && a.width == b.width && a.height == b.height && a.logicalWidth == b.logicalWidth &&
               a.logicalHeight == b.logicalHeight;
    };
    return _lastFrameValid && !_flushedMidFrame && sameView(_view, _lastView) &&
           std::equal(_clear, _clear + 3, _lastClear) && _quadTextures == _lastQuadTextures &&
           _vertices.size() == _lastVertices.size() &&
           std::memcmp(_vertices.data(), _lastVertices.data(), _vertices.size() * sizeof(Vertex)) == 0;
}

// Walks from the newest batch to older ones and may pass a batch only if the box touches none of
// its quads. With batches A, B and a new quad of A, the quad joins A, and so is drawn before B,
// only when it is clear of all of B. Null means a new batch is needed.
Renderer::Batch* Renderer::batchFor(Texture2D* texture, const Box& box) {
    if (_batches.empty()) return nullptr;
    if (_batches.back().texture == texture) return &_batches.back();
    if (!_reorder) return nullptr;
    size_t checked = 0;
    for (size_t back = 1; back <= kLookBackBatches && back < _batches.size() + 1; ++back) {
        Batch& later = _batches[_batches.size() - back];
        if (later.texture == texture) return &later;
        // Drawn before everything of `later` now: it must cover none of its pixels.
        if (!later.bounds.overlaps(box)) continue;
        for (uint32_t quad : later.quads) {
            // The count runs across all batches passed, so the 257th box comparison gives up even
            // without an overlap.
            if (++checked > kLookBackQuads || _boxes[quad].overlaps(box)) return nullptr;
        }
    }
    return nullptr;
}

void Renderer::drawQuad(Texture2D* texture, const Vertex corners[4]) {
    if (!texture) return;
    if (_vertices.size() / 4 >= kMaxQuadsPerUpload) {
        // A frame this large is drawn as it comes, never compared.
        _flushedMidFrame = true;
        // At 16,384 quads the indices 0 to 65,535 are used up; flushing restarts quad numbers and
        // indices at 0.
        flush();
    }
    // The version, unlike the pointer, also changes with the texture's parameters and differs for
    // a new texture at a reused address.
    _quadTextures.push_back(texture->version());
    Box box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (int i = 1; i < 4; ++i) {
        box.minX = std::min(box.minX, corners[i].x);
        box.maxX = std::max(box.maxX, corners[i].x);
        box.minY = std::min(box.minY, corners[i].y);
        box.maxY = std::max(box.maxY, corners[i].y);
    }
    // Same texture object means same parameters too: parameters live on the texture.
    Batch* batch = batchFor(texture, box);
    if (!batch) {
        // One reference per batch, not per quad; discard() gives it back. flush() reads the handle
        // later, so the texture must live until then.
        texture->retain();
        _batches.push_back(Batch{texture, {}, box});
        batch = &_batches.back();
    }
    batch->bounds = Box{std::min(batch->bounds.minX, box.minX), std::min(batch->bounds.minY, box.minY),
                        std::max(batch->bounds.maxX, box.maxX), std::max(batch->bounds.maxY, box.maxY)};
    // Takes the quad's number before its box is added; the same number times four finds its
    // vertices.
    batch->quads.push_back(static_cast<uint32_t>(_boxes.size()));
    _boxes.push_back(box);
    _vertices.insert(_vertices.end(), corners, corners + 4);
    ++_quads;
}

void Renderer::flush() {
    if (_device && !_batches.empty()) {
        openDeviceFrame();
        _sorted.clear();
        _indices.clear();
        for (const Batch& batch : _batches)
            for (uint32_t quad : batch.quads) {
                const auto base = static_cast<uint16_t>(_sorted.size());
                _sorted.insert(_sorted.end(), _vertices.begin() + quad * 4, _vertices.begin() + quad * 4 + 4);
                // Two triangles, 0-1-2 and 2-1-3, sharing the edge from bottom-right to top-left.
                const uint16_t corners[6] = {base,
                                             static_cast<uint16_t>(base + 1),
                                             static_cast<uint16_t>(base + 2),
                                             static_cast<uint16_t>(base + 2),
                                             static_cast<uint16_t>(base + 1),
                                             static_cast<uint16_t>(base + 3)};
                _indices.insert(_indices.end(), corners, corners + 6);
            }
        _device->setGeometry(_sorted.data(), _sorted.size(), _indices.data(), _indices.size());
        size_t first = 0;
        for (const Batch& batch : _batches) {
            // Batches of 2 and 3 quads draw 12 indices from 0, then 18 from 12.
            _device->drawRange(batch.texture->handle(), first, batch.quads.size() * 6);
            first += batch.quads.size() * 6;
        }
    }
    // Counted even without a device, and before discard() empties the batches.
    _drawCalls += _batches.size();
    discard();
}

void Renderer::discard() {
    for (const Batch& batch : _batches) batch.texture->release();
    _batches.clear();
    _vertices.clear();
    _boxes.clear();
}

void Renderer::endFrame() {
    _lastFrameDrawn = true;
    if (_device && _skipUnchanged && sameAsLastFrame()) {
        _lastFrameDrawn = false;
        _drawCalls += _batches.size();
        discard();
    } else {
        if (_device && _skipUnchanged && !_flushedMidFrame) {
            // Kept before flush() empties them, to compare the next frame with.
            _lastVertices = _vertices;
            _lastQuadTextures = _quadTextures;
            _lastView = _view;
            std::copy(_clear, _clear + 3, _lastClear);
            _lastFrameValid = true;
        } else {
            // After a flush in mid-frame the earlier vertices are gone, so the next frame has
            // nothing complete to compare with.
            _lastFrameValid = false;
        }
        openDeviceFrame();  // an empty frame still clears the screen
        flush();
        if (_deviceFrameOpen) _device->endFrame();
        _deviceFrameOpen = false;
    }
    if (_lastFrameDrawn)
        ++_framesDrawn;
    else
        ++_framesSkipped;
    _lastDrawCalls = _drawCalls;
    _lastQuads = _quads;
}

}  // namespace eng
