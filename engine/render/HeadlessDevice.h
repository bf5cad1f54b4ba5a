#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/GraphicsDevice.h"

namespace eng {

// Draws nothing. Keeps the textures' sizes and parameters and a copy of what the
// last frame drew, so tests can check where a quad went and what it sampled.
// Misuse the GL backend would only show as a wrong picture (an index past the
// vertices, a destroyed texture) stops here with an assertion.
class HeadlessDevice : public GraphicsDevice {
public:
    struct DrawRecord {
        unsigned texture;
        size_t vertexCount;
        size_t indexCount;
        size_t firstVertex;  // into lastFrameVertices()
        size_t firstIndex;   // into lastFrameIndices()
    };

    unsigned createTexture(int width, int height, const uint8_t* rgba) override;
    bool needsPixels() const override { return false; }
    void setTextureParams(unsigned texture, const TextureParams& params) override;
    void destroyTexture(unsigned texture) override;

    using GraphicsDevice::beginFrame;
    void beginFrame(const FrameView& view, float clearR, float clearG, float clearB) override;
    void setGeometry(const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                     size_t indexCount) override;
    // Texture 0 means untextured (white), as on the GL device. Draws of no
    // triangles are dropped there too, so they are not counted.
    void drawRange(unsigned texture, size_t firstIndex, size_t indexCount) override;
    void endFrame() override;

    bool readPixels(int width, int height, std::vector<uint8_t>& rgba) override;

    bool hasTexture(unsigned texture) const { return textures_.count(texture) != 0; }
    TextureParams paramsOf(unsigned texture) const;
    int textureWidth(unsigned texture) const;
    int textureHeight(unsigned texture) const;
    size_t liveTextures() const { return textures_.size(); }
    size_t texturesCreated() const { return nextHandle_ - 1; }
    // What the live textures would take as RGBA8 on a GPU.
    size_t liveTextureBytes() const;

    // Of the last finished frame.
    int drawCalls() const { return int(lastDraws_.size()); }
    // Draws whose texture differs from the draw before: what a GL backend binds.
    int textureBinds() const;
    size_t triangles() const { return lastTriangles_; }
    size_t quads() const { return lastTriangles_ / 2; }
    const std::vector<DrawRecord>& lastFrameDraws() const { return lastDraws_; }
    // Every draw's vertices in draw order; a record's indices count from its firstVertex.
    const std::vector<Vertex>& lastFrameVertices() const { return lastVertices_; }
    const std::vector<uint16_t>& lastFrameIndices() const { return lastIndices_; }
    int lastFrameWidth() const { return lastWidth_; }
    int lastFrameHeight() const { return lastHeight_; }
    const FrameView& lastFrameView() const { return lastView_; }
    const float* lastClearColor() const { return lastClear_; }

    // Geometry uploads of the last finished frame.
    int geometryUploads() const { return lastUploads_; }

    int64_t frames() const { return frames_; }
    bool inFrame() const { return inFrame_; }

private:
    struct TextureInfo {
        int width, height;
        TextureParams params;
    };
    const TextureInfo& info(unsigned texture) const;

    std::unordered_map<unsigned, TextureInfo> textures_;
    unsigned nextHandle_ = 1;

    bool inFrame_ = false;
    int width_ = 0, height_ = 0;
    float clear_[3] = {0, 0, 0};
    std::vector<DrawRecord> draws_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    size_t triangles_ = 0;
    std::vector<Vertex> geometryVertices_;
    std::vector<uint16_t> geometryIndices_;
    int uploads_ = 0, lastUploads_ = 0;

    std::vector<DrawRecord> lastDraws_;
    std::vector<Vertex> lastVertices_;
    std::vector<uint16_t> lastIndices_;
    size_t lastTriangles_ = 0;
    int lastWidth_ = 0, lastHeight_ = 0;
    FrameView view_, lastView_;
    float lastClear_[3] = {0, 0, 0};
    int64_t frames_ = 0;
};

}  // namespace eng
