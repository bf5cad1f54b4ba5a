#include "render/Texture2D.h"

#include "base/Director.h"
#include "platform/Image.h"

namespace eng {

Texture2D* Texture2D::createWithImage(const Image& image, const std::string& debugName) {
    return createWithPixels(image.width, image.height, image.pixels.data(), debugName);
}

Texture2D* Texture2D::createWithPixels(int width, int height, const uint8_t* rgba, const std::string& debugName) {
    auto* t = new Texture2D();
    t->_width = width;
    t->_height = height;
    t->_name = debugName;
    t->_device = Director::instance().graphicsDevice();
    if (t->_device) {
        t->_handle = t->_device->createTexture(width, height, rgba);
        t->_device->setTextureParams(t->_handle, t->_params);
    }
    t->autorelease();
    return t;
}

Texture2D::~Texture2D() {
    if (_device && _handle) _device->destroyTexture(_handle);
}

void Texture2D::setTexParameters(const TextureParams& params) {
    _params = params;
    if (_device && _handle) _device->setTextureParams(_handle, params);
}

}  // namespace eng
