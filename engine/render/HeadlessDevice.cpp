/*
 * Records what a frame would draw without drawing it. Between beginFrame and endFrame, setGeometry
 * replaces the current geometry and drawRange copies the part it uses into the running frame's
 * lists; endFrame then moves those lists to the "last frame" side that the queries read. Textures
 * live in a map from handle to size, format and parameters, with no pixels kept. Calls out of
 * order, unknown handles and out-of-range indices stop at an assertion.
 */
#include "render/HeadlessDevice.h"

#include <algorithm>

#include "base/Log.h"

namespace eng {

// Handles count up from 1 and are not reused after destroyTexture, so a stale handle is recognised
// as unknown and 0 stays free to mean untextured.
unsigned HeadlessDevice::createTexture(int width, int height, const uint8_t* /*pixels*/, PixelFormat format) {
    ENG_ASSERT_MSG(width > 0 && height > 0, "texture size must be positive");
    unsigned handle = _nextHandle++;
    _textures[handle] = TextureInfo{width, height, format, TextureParams{}};
    return handle;
}

// Behind all the per-texture getters. The reference points into the map, so it holds only until
// that texture is destroyed.
const HeadlessDevice::TextureInfo& HeadlessDevice::info(unsigned texture) const {
    auto it = _textures.find(texture);
    ENG_ASSERT_MSG(it != _textures.end(), "unknown texture handle");
    return it->second;
}

void HeadlessDevice::setTextureParams(unsigned texture, const TextureParams& params) {
    auto it = _textures.find(texture);
    ENG_ASSERT_MSG(it != _textures.end(), "setTextureParams on an unknown texture");
    it->second.params = params;
}

void HeadlessDevice::destroyTexture(unsigned texture) {
    auto it = _textures.find(texture);
    ENG_ASSERT_MSG(it != _textures.end(), "destroyTexture on an unknown texture");
    _textures.erase(it);
}

// Each factor is widened to size_t before multiplying, so a large texture cannot overflow int. A
// 2x2 Rgb8 and a 2x2 Rgba8 texture give 12 + 16 = 28.
size_t HeadlessDevice::liveTextureBytes() const {
    size_t bytes = 0;
    for (const auto& entry : _textures)
        bytes += size_t(entry.second.width) * size_t(entry.second.height) * size_t(bytesPerPixel(entry.second.format));
    return bytes;
}

// The first draw counts as a bind. Draws with textures 5, 5, 7, 5 give 3, since returning to 5
// needs a new bind.
int HeadlessDevice::textureBinds() const {
    int binds = 0;
    for (size_t i = 0; i < _lastDraws.size(); ++i)
        binds += i == 0 || _lastDraws[i].texture != _lastDraws[i - 1].texture;
    return binds;
}

TextureParams HeadlessDevice::paramsOf(unsigned texture) const { return info(texture).params; }
int HeadlessDevice::textureWidth(unsigned texture) const { return info(texture).width; }
int HeadlessDevice::textureHeight(unsigned texture) const { return info(texture).height; }
PixelFormat HeadlessDevice::textureFormat(unsigned texture) const { return info(texture).format; }

void HeadlessDevice::beginFrame(const FrameView& view, float clearR, float clearG, float clearB) {
    ENG_ASSERT_MSG(!_inFrame, "beginFrame twice without endFrame");
    ENG_ASSERT_MSG(view.framebufferWidth > 0 && view.framebufferHeight > 0, "frame size must be positive");
    ENG_ASSERT_MSG(view.width > 0 && view.height > 0 && view.logicalWidth > 0 && view.logicalHeight > 0,
                   "frame view must be positive");
    _inFrame = true;
    _width = view.framebufferWidth;
    _height = view.framebufferHeight;
    _view = view;
    _clear[0] = clearR;
    _clear[1] = clearG;
    _clear[2] = clearB;
    // Only the running frame's lists are emptied; the last finished frame stays readable until
    // endFrame. Geometry is dropped too, so each frame must upload its own before drawing.
    _draws.clear();
    _vertices.clear();
    _indices.clear();
    _triangles = 0;
    _uploads = 0;
    _geometryVertices.clear();
    _geometryIndices.clear();
}

void HeadlessDevice::setGeometry(const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                                 size_t indexCount) {
    ENG_ASSERT_MSG(_inFrame, "setGeometry outside beginFrame/endFrame");
    // 65536 vertices are allowed because the highest 16-bit index, 65535, names the last of them.
    ENG_ASSERT_MSG(vertexCount <= 65536, "16-bit indices reach 65536 vertices at most");
    for (size_t i = 0; i < indexCount; ++i)
        ENG_ASSERT_MSG(indices[i] < vertexCount, "drawTriangles index past the vertices");
    // Copied, so the caller may reuse its buffers at once. Draws already recorded hold their own
    // copies and are not changed by a second upload.
    _geometryVertices.assign(vertices, vertices + vertexCount);
    _geometryIndices.assign(indices, indices + indexCount);
    ++_uploads;
}

void HeadlessDevice::drawRange(unsigned texture, size_t firstIndex, size_t indexCount) {
    ENG_ASSERT_MSG(_inFrame, "drawTriangles outside beginFrame/endFrame");
    ENG_ASSERT_MSG(indexCount % 3 == 0, "drawTriangles needs whole triangles");
    ENG_ASSERT_MSG(texture == 0 || _textures.count(texture), "drawTriangles with an unknown texture");
    ENG_ASSERT_MSG(firstIndex + indexCount <= _geometryIndices.size(), "drawRange past the uploaded indices");
    // The checks above run even for an empty draw. Past this point the range has at least one
    // index, which the reads of range[0] rely on.
    if (indexCount == 0 || _geometryVertices.empty()) return;
    // Recorded with the vertices the range uses and its indices counted from the first of them.
    const uint16_t* range = _geometryIndices.data() + firstIndex;
    // Indices 4,5,6,6,5,7 give low 4 and high 7: four vertices are copied and the indices are
    // stored as 0,1,2,2,1,3. Vertices between low and high are copied even if no index names them.
    uint16_t low = range[0], high = range[0];
    for (size_t i = 0; i < indexCount; ++i) {
        low = std::min(low, range[i]);
        high = std::max(high, range[i]);
    }
    // Must come before the two appends below: the list sizes at this moment are where this draw's
    // vertices and indices will start.
    _draws.push_back(DrawRecord{texture, size_t(high - low) + 1, indexCount, _vertices.size(), _indices.size()});
    _vertices.insert(_vertices.end(), _geometryVertices.begin() + low, _geometryVertices.begin() + high + 1);
    for (size_t i = 0; i < indexCount; ++i) _indices.push_back(static_cast<uint16_t>(range[i] - low));
    _triangles += indexCount / 3;
}

void HeadlessDevice::endFrame() {
    ENG_ASSERT_MSG(_inFrame, "endFrame without beginFrame");
    _inFrame = false;
    // Swapping avoids copying. The older frame's lists land in the running ones, where the next
    // beginFrame clears them.
    _lastDraws.swap(_draws);
    _lastVertices.swap(_vertices);
    _lastIndices.swap(_indices);
    _lastTriangles = _triangles;
    _lastUploads = _uploads;
    _uploads = 0;
    _lastWidth = _width;
    _lastHeight = _height;
    _lastView = _view;
    for (int i = 0; i < 3; ++i) _lastClear[i] = _clear[i];
    ++_frames;
}

// There is no picture to read, so the buffer is left as it was.
bool HeadlessDevice::readPixels(int /*width*/, int /*height*/, std::vector<uint8_t>& /*rgba*/) { return false; }

}  // namespace eng
