#include "render/TextureCache.h"

#include <vector>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "render/Texture2D.h"

namespace eng {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = _textures.find(name);
    if (it != _textures.end()) return it->second;

    const std::string path = FileUtils::instance().fullPathForFilename(name);
    Image image;
    std::string error;
    if (path.empty()) {
        if (_failed.insert(name).second) log("%s", FileUtils::instance().describeMissing(name).c_str());
        return missingTexture();
    }
    // A device that never samples (headless) gets the size alone: decoding is most of a headless start.
    GraphicsDevice* device = Director::instance().graphicsDevice();
    const bool pixels = device && device->needsPixels();
    if (!(pixels ? image.loadFile(path, &error) : image.loadSize(path, &error))) {
        if (_failed.insert(name).second) log("cannot read picture '%s': %s", path.c_str(), error.c_str());
        return missingTexture();
    }
    Texture2D* texture = Texture2D::createWithImage(image, name);
    texture->retain();
    _textures[name] = texture;
    return texture;
}

bool TextureCache::isLoaded(const std::string& name) const { return _textures.count(name) != 0; }

Texture2D* TextureCache::missingTexture() {
    if (!_missing) {
        // 16x16 magenta and black checker: impossible to overlook on screen.
        std::vector<uint8_t> px(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &px[static_cast<size_t>((y * 16 + x) * 4)];
                bool on = ((x / 4) + (y / 4)) % 2 == 0;
                p[0] = on ? 255 : 0;
                p[1] = 0;
                p[2] = on ? 255 : 0;
                p[3] = 255;
            }
        _missing = Texture2D::createWithPixels(16, 16, px.data(), "<missing>");
        _missing->retain();
    }
    return _missing;
}

void TextureCache::clear() {
    for (auto& [name, texture] : _textures) texture->release();
    _textures.clear();
    _failed.clear();
    if (_missing) _missing->release();
    _missing = nullptr;
}

}  // namespace eng
