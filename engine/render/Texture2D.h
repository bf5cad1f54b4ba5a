#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "render/GraphicsDevice.h"

namespace eng {

struct Image;

// A picture on the GPU. Sizes are in pixels (one pixel is one point).
class Texture2D : public Ref {
public:
    // Uploads the pixels to the current graphics device (none in pure unit tests:
    // the texture then only knows its size).
    static Texture2D* createWithImage(const Image& image, const std::string& debugName = "");
    static Texture2D* createWithPixels(int width, int height, const uint8_t* rgba, const std::string& debugName = "");
    static Texture2D* createWithPixels(int width, int height, const uint8_t* pixels, PixelFormat format,
                                       const std::string& debugName);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    PixelFormat pixelFormat() const { return _format; }
    // What its pixels take on the GPU.
    size_t byteSize() const { return size_t(_width) * size_t(_height) * size_t(bytesPerPixel(_format)); }
    // 0 once the device it was made on has gone.
    unsigned handle() const;
    const std::string& debugName() const { return _name; }

    void setTexParameters(const TextureParams& params);
    const TextureParams& getTexParameters() const { return _params; }

    // Changes whenever what the texture samples may have changed (a new texture, new
    // parameters) and is never reused: a frame that names the same versions in the same
    // places looks the same, even when a freed GL name was handed out again.
    uint64_t version() const { return _version; }

protected:
    ~Texture2D() override;

private:
    bool deviceAlive() const;

    int _width = 0, _height = 0;
    PixelFormat _format = PixelFormat::Rgba8;
    unsigned _handle = 0;
    GraphicsDevice* _device = nullptr;
    unsigned long _deviceEpoch = 0;  // the device's lifetime this texture was made in
    TextureParams _params;
    uint64_t _version = 0;
    std::string _name;
};

}  // namespace eng
