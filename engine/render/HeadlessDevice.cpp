#include "render/HeadlessDevice.h"

#include <algorithm>

#include "base/Log.h"

namespace eng {

unsigned HeadlessDevice::createTexture(int width, int height, const uint8_t* /*rgba*/) {
    ENG_ASSERT_MSG(width > 0 && height > 0, "texture size must be positive");
    unsigned handle = nextHandle_++;
    textures_[handle] = TextureInfo{width, height, TextureParams{}};
    return handle;
}

const HeadlessDevice::TextureInfo& HeadlessDevice::info(unsigned texture) const {
    auto it = textures_.find(texture);
    ENG_ASSERT_MSG(it != textures_.end(), "unknown texture handle");
    return it->second;
}

void HeadlessDevice::setTextureParams(unsigned texture, const TextureParams& params) {
    auto it = textures_.find(texture);
    ENG_ASSERT_MSG(it != textures_.end(), "setTextureParams on an unknown texture");
    it->second.params = params;
}

void HeadlessDevice::destroyTexture(unsigned texture) {
    auto it = textures_.find(texture);
    ENG_ASSERT_MSG(it != textures_.end(), "destroyTexture on an unknown texture");
    textures_.erase(it);
}

size_t HeadlessDevice::liveTextureBytes() const {
    size_t bytes = 0;
    for (const auto& entry : textures_) bytes += size_t(entry.second.width) * size_t(entry.second.height) * 4;
    return bytes;
}

int HeadlessDevice::textureBinds() const {
    int binds = 0;
    for (size_t i = 0; i < lastDraws_.size(); ++i)
        binds += i == 0 || lastDraws_[i].texture != lastDraws_[i - 1].texture;
    return binds;
}

TextureParams HeadlessDevice::paramsOf(unsigned texture) const { return info(texture).params; }
int HeadlessDevice::textureWidth(unsigned texture) const { return info(texture).width; }
int HeadlessDevice::textureHeight(unsigned texture) const { return info(texture).height; }

void HeadlessDevice::beginFrame(const FrameView& view, float clearR, float clearG, float clearB) {
    ENG_ASSERT_MSG(!inFrame_, "beginFrame twice without endFrame");
    ENG_ASSERT_MSG(view.framebufferWidth > 0 && view.framebufferHeight > 0, "frame size must be positive");
    ENG_ASSERT_MSG(view.width > 0 && view.height > 0 && view.logicalWidth > 0 && view.logicalHeight > 0,
                   "frame view must be positive");
    inFrame_ = true;
    width_ = view.framebufferWidth;
    height_ = view.framebufferHeight;
    view_ = view;
    clear_[0] = clearR;
    clear_[1] = clearG;
    clear_[2] = clearB;
    draws_.clear();
    vertices_.clear();
    indices_.clear();
    triangles_ = 0;
    uploads_ = 0;
    geometryVertices_.clear();
    geometryIndices_.clear();
}

void HeadlessDevice::setGeometry(const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                                 size_t indexCount) {
    ENG_ASSERT_MSG(inFrame_, "setGeometry outside beginFrame/endFrame");
    ENG_ASSERT_MSG(vertexCount <= 65536, "16-bit indices reach 65536 vertices at most");
    for (size_t i = 0; i < indexCount; ++i)
        ENG_ASSERT_MSG(indices[i] < vertexCount, "drawTriangles index past the vertices");
    geometryVertices_.assign(vertices, vertices + vertexCount);
    geometryIndices_.assign(indices, indices + indexCount);
    ++uploads_;
}

void HeadlessDevice::drawRange(unsigned texture, size_t firstIndex, size_t indexCount) {
    ENG_ASSERT_MSG(inFrame_, "drawTriangles outside beginFrame/endFrame");
    ENG_ASSERT_MSG(indexCount % 3 == 0, "drawTriangles needs whole triangles");
    ENG_ASSERT_MSG(texture == 0 || textures_.count(texture), "drawTriangles with an unknown texture");
    ENG_ASSERT_MSG(firstIndex + indexCount <= geometryIndices_.size(), "drawRange past the uploaded indices");
    if (indexCount == 0 || geometryVertices_.empty()) return;
    // Recorded with the vertices the range uses and its indices counted from the first of them.
    const uint16_t* range = geometryIndices_.data() + firstIndex;
    uint16_t low = range[0], high = range[0];
    for (size_t i = 0; i < indexCount; ++i) {
        low = std::min(low, range[i]);
        high = std::max(high, range[i]);
    }
    draws_.push_back(DrawRecord{texture, size_t(high - low) + 1, indexCount, vertices_.size(), indices_.size()});
    vertices_.insert(vertices_.end(), geometryVertices_.begin() + low, geometryVertices_.begin() + high + 1);
    for (size_t i = 0; i < indexCount; ++i) indices_.push_back(static_cast<uint16_t>(range[i] - low));
    triangles_ += indexCount / 3;
}

void HeadlessDevice::endFrame() {
    ENG_ASSERT_MSG(inFrame_, "endFrame without beginFrame");
    inFrame_ = false;
    lastDraws_.swap(draws_);
    lastVertices_.swap(vertices_);
    lastIndices_.swap(indices_);
    lastTriangles_ = triangles_;
    lastUploads_ = uploads_;
    uploads_ = 0;
    lastWidth_ = width_;
    lastHeight_ = height_;
    lastView_ = view_;
    for (int i = 0; i < 3; ++i) lastClear_[i] = clear_[i];
    ++frames_;
}

bool HeadlessDevice::readPixels(int /*width*/, int /*height*/, std::vector<uint8_t>& /*rgba*/) { return false; }

}  // namespace eng
