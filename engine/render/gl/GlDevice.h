#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "render/GraphicsDevice.h"

namespace eng {

// The OpenGL backend: only what OpenGL ES 2 and desktop GL 2.1 have in common
// (shaders, buffer objects, glDrawElements), so the same code runs on either kind
// of context; the shading language dialect is picked from the context's version
// string. Needs a current context for its whole life; the owner (SdlPlatform)
// destroys it before the context.
//
// Conventions:
// - Vertex x, y are the frame view's logical units, origin bottom-left, y up;
//   beginFrame's view sets the projection and the viewport (the border around the
//   view is cleared black).
// - Texture coordinates: (0, 0) is the TOP-LEFT of the image as uploaded (its first
//   row), u grows right, v grows down; (1, 1) is the bottom-right corner. Sprite
//   rectangles in top-left pixel coordinates map to u = x / w, v = y / h directly.
// - Texture handle 0 draws as opaque white, so untextured shapes need no texture.
// - Blending is straight alpha: colour = src * a + dst * (1 - a); the frame's alpha
//   stays opaque so screenshots come out as shown.
// - readPixels reads the back buffer: call it after endFrame and before the
//   platform's present(), which leaves the back buffer undefined.
class GlDevice : public GraphicsDevice {
public:
    // Looks up a GL entry point by name (SDL_GL_GetProcAddress, eglGetProcAddress, ...).
    using ProcLoader = void* (*)(const char* name);

    GlDevice();
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Loads the entry points and builds the shader. False with a message when
    // the context lacks a function or the shader does not build.
    bool init(ProcLoader loader, std::string* error);
    // Frees every GL object; needs the context still current. The destructor calls it.
    void shutdown();

    bool isGles() const { return _gles; }
    // The context's GL_VERSION and GL_RENDERER strings, for the start-up log.
    const std::string& versionString() const { return _version; }
    const std::string& rendererString() const { return _renderer; }
    int maxTextureSize() const { return _maxTextureSize; }

    using GraphicsDevice::createTexture;
    unsigned createTexture(int width, int height, const uint8_t* pixels, PixelFormat format) override;
    void setTextureParams(unsigned texture, const TextureParams& params) override;
    void destroyTexture(unsigned texture) override;

    using GraphicsDevice::beginFrame;
    void beginFrame(const FrameView& view, float clearR, float clearG, float clearB) override;
    void setGeometry(const Vertex* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount) override;
    void drawRange(unsigned texture, size_t firstIndex, size_t indexCount) override;
    void endFrame() override;

    bool readPixels(int width, int height, std::vector<uint8_t>& rgba) override;

    // Of the last finished frame.
    int drawCalls() const { return _lastDrawCalls; }
    size_t triangles() const { return _lastTriangles; }
    size_t liveTextures() const { return _textures.size(); }
    // What the live textures' pixels take as uploaded: 3 bytes a pixel for RGB, 4 for RGBA.
    // (A driver may keep RGB with a padding byte; GL ES 2 cannot tell.)
    size_t liveTextureBytes() const;
    // Of the last finished frame: glBindTexture calls and geometry uploads.
    int textureBinds() const { return _lastBinds; }
    int geometryUploads() const { return _lastUploads; }

private:
    struct Gl;
    struct TextureInfo {
        unsigned name;
        int width, height;
        PixelFormat format;
        TextureParams params;
    };

    bool buildProgram(std::string* error);
    void applyParams(const TextureInfo& info);
    void checkError(const char* where);

    std::unique_ptr<Gl> _gl;
    bool _gles = false;
    bool _ready = false;
    std::string _version, _renderer;
    int _maxTextureSize = 0;

    unsigned _program = 0;
    int _transformLocation = -1;
    unsigned _vertexBuffer = 0, _indexBuffer = 0;
    size_t _vertexBufferBytes = 0, _indexBufferBytes = 0;
    unsigned _whiteTexture = 0;

    std::unordered_map<unsigned, TextureInfo> _textures;
    unsigned _boundTexture = 0;

    int _frameWidth = 0, _frameHeight = 0;
    bool _inFrame = false;
    int _drawCalls = 0, _lastDrawCalls = 0;
    size_t _triangles = 0, _lastTriangles = 0;
    int _binds = 0, _lastBinds = 0, _uploads = 0, _lastUploads = 0;
    size_t _geometryVertices = 0, _geometryIndices = 0;
};

}  // namespace eng
