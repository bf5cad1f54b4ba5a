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

    using GraphicsDevice::createTexture;
    unsigned createTexture(int width, int height, const uint8_t* pixels, PixelFormat format) override;
    bool needsPixels() const override { return false; }
    void setTextureParams(unsigned texture, const TextureParams& params) override;
    void destroyTexture(unsigned texture) override;

    using GraphicsDevice::beginFrame;
    void beginFrame(const FrameView& view, float clearR, float clearG, float clearB) override;
    void setGeometry(const Vertex* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount) override;
    // Texture 0 means untextured (white), as on the GL device. Draws of no
    // triangles are dropped there too, so they are not counted.
    void drawRange(unsigned texture, size_t firstIndex, size_t indexCount) override;
    void endFrame() override;

    bool readPixels(int width, int height, std::vector<uint8_t>& rgba) override;

    bool hasTexture(unsigned texture) const { return _textures.count(texture) != 0; }
    TextureParams paramsOf(unsigned texture) const;
    int textureWidth(unsigned texture) const;
    int textureHeight(unsigned texture) const;
    PixelFormat textureFormat(unsigned texture) const;
    size_t liveTextures() const { return _textures.size(); }
    size_t texturesCreated() const { return _nextHandle - 1; }
    // What the live textures' pixels take in their formats (3 bytes a pixel for Rgb8, 4 for Rgba8).
    size_t liveTextureBytes() const;

    // Of the last finished frame.
    int drawCalls() const { return int(_lastDraws.size()); }
    // Draws whose texture differs from the draw before: what a GL backend binds.
    int textureBinds() const;
    size_t triangles() const { return _lastTriangles; }
    size_t quads() const { return _lastTriangles / 2; }
    const std::vector<DrawRecord>& lastFrameDraws() const { return _lastDraws; }
    // Every draw's vertices in draw order; a record's indices count from its firstVertex.
    const std::vector<Vertex>& lastFrameVertices() const { return _lastVertices; }
    const std::vector<uint16_t>& lastFrameIndices() const { return _lastIndices; }
    int lastFrameWidth() const { return _lastWidth; }
    int lastFrameHeight() const { return _lastHeight; }
    const FrameView& lastFrameView() const { return _lastView; }
    const float* lastClearColor() const { return _lastClear; }

    // Geometry uploads of the last finished frame.
    int geometryUploads() const { return _lastUploads; }

    int64_t frames() const { return _frames; }
    bool inFrame() const { return _inFrame; }

private:
    struct TextureInfo {
        int width, height;
        PixelFormat format;
        TextureParams params;
    };
    const TextureInfo& info(unsigned texture) const;

    std::unordered_map<unsigned, TextureInfo> _textures;
    unsigned _nextHandle = 1;

    bool _inFrame = false;
    int _width = 0, _height = 0;
    float _clear[3] = {0, 0, 0};
    std::vector<DrawRecord> _draws;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
    size_t _triangles = 0;
    std::vector<Vertex> _geometryVertices;
    std::vector<uint16_t> _geometryIndices;
    int _uploads = 0, _lastUploads = 0;

    std::vector<DrawRecord> _lastDraws;
    std::vector<Vertex> _lastVertices;
    std::vector<uint16_t> _lastIndices;
    size_t _lastTriangles = 0;
    int _lastWidth = 0, _lastHeight = 0;
    FrameView _view, _lastView;
    float _lastClear[3] = {0, 0, 0};
    int64_t _frames = 0;
};

}  // namespace eng
