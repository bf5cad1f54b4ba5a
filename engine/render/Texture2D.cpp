/*
 * Creates textures on the Director's current graphics device and remembers which device and epoch
 * each handle belongs to. Later use of the handle goes through deviceAlive(), so a texture may
 * outlive its device. Each texture also carries a version, which the renderer compares to tell
 * whether a frame changed.
 */
#include "render/Texture2D.h"

#include "base/Director.h"
#include "platform/Image.h"

namespace eng {

namespace {
// One counter for all textures, starting at 1, so no two share a version.
uint64_t nextTextureVersion() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

Texture2D* Texture2D::createWithImage(const Image& image, const std::string& debugName) {
    return createWithPixels(image.width, image.height, image.pixels.empty() ? nullptr : image.pixels.data(),
                            image.format, debugName);
}

Texture2D* Texture2D::createWithPixels(int width, int height, const uint8_t* rgba, const std::string& debugName) {
    return createWithPixels(width, height, rgba, PixelFormat::Rgba8, debugName);
}

Texture2D* Texture2D::createWithPixels(int width, int height, const uint8_t* pixels, PixelFormat format,
                                       const std::string& debugName) {
    auto* t = new Texture2D();
    t->_width = width;
    t->_height = height;
    t->_format = format;
    t->_name = debugName;
    t->_version = nextTextureVersion();
    t->_device = Director::instance().graphicsDevice();
    t->_deviceEpoch = Director::instance().deviceEpoch();
    if (t->_device) {
        t->_handle = t->_device->createTexture(width, height, pixels, format);
        t->_device->setTextureParams(t->_handle, t->_params);
    }
    t->autorelease();
    return t;
}

// The pointer is compared before anything is called on it; the epoch also rules out handles from
// an earlier epoch of the same device.
bool Texture2D::deviceAlive() const {
    return _device && _device == Director::instance().graphicsDevice() &&
           _deviceEpoch == Director::instance().deviceEpoch();
}

// A handle of 0 draws untextured.
unsigned Texture2D::handle() const { return deviceAlive() ? _handle : 0; }

Texture2D::~Texture2D() {
    if (_handle && deviceAlive()) _device->destroyTexture(_handle);
}

void Texture2D::setTexParameters(const TextureParams& params) {
    _params = params;
    _version = nextTextureVersion();
    if (_handle && deviceAlive()) _device->setTextureParams(_handle, params);
}

}  // namespace eng
