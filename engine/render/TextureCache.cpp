/*
 * Hands out one shared texture for each picture name and translates names into atlas regions for
 * sprites. A sprite's request goes through frame(), which reads the index on first use, then
 * fetches either the atlas or the picture's own file through addImage(). The cache holds one
 * reference on each texture it stores, and both removeUnusedTextures() and clear() rely on that
 * count. Failed names are remembered only to keep the log quiet; the lookup itself is tried again
 * on the next call.
 */
#include "render/TextureCache.h"

#include <fstream>
#include <sstream>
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

// Failures are not stored in _textures, so isLoaded() stays false for them and a file that appears
// later is picked up.
Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = _textures.find(name);
    if (it != _textures.end()) return it->second;

    const std::string path = FileUtils::instance().fullPathForFilename(name);
    Image image;
    std::string error;
    if (path.empty()) {
        // insert().second is true only the first time a name goes in, so repeated requests for it
        // log once.
        if (_failed.insert(name).second) log("%s", FileUtils::instance().describeMissing(name).c_str());
        return missingTexture();
    }
    // A device that never samples (headless) gets the size alone: decoding is most of a headless start.
    GraphicsDevice* device = Director::instance().graphicsDevice();
    const bool pixels = device && device->needsPixels();
    if (!(pixels ? image.loadFile(path, &error, true) : image.loadSize(path, &error))) {
        if (_failed.insert(name).second) log("cannot read picture '%s': %s", path.c_str(), error.c_str());
        return missingTexture();
    }
    Texture2D* texture = Texture2D::createWithImage(image, name);
    // The cache's own reference; removeUnusedTextures() and clear() give it back.
    texture->retain();
    _textures[name] = texture;
    return texture;
}

void TextureCache::loadAtlasIndex() {
    // Set before the search, so that assets without an index are not searched again on each
    // frame() call.
    _indexLoaded = true;
    const std::string path = FileUtils::instance().fullPathForFilename("atlases/index.txt");
    if (path.empty()) return;  // assets without atlases
    std::ifstream in(path);
    std::string line, atlas;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first) || first[0] == '#') continue;
        if (first == "atlas") {
            fields >> atlas;
            continue;
        }
        float x = 0, y = 0, w = 0, h = 0;
        if (atlas.empty() || !(fields >> x >> y >> w >> h) || w <= 0 || h <= 0) {
            log("%s line %d: expected 'atlas FILE' or 'PICTURE X Y W H'; the atlases are not used", path.c_str(),
                lineNumber);
            // Regions read before the bad line go too: either the whole index is used or none of
            // it.
            _regions.clear();
            return;
        }
        _regions[first] = Region{atlas, Rect(x, y, w, h)};
    }
}

SpriteFrame TextureCache::frame(const std::string& name) {
    if (!_indexLoaded) loadAtlasIndex();
    if (_atlasesEnabled) {
        auto region = _regions.find(name);
        if (region != _regions.end()) {
            Texture2D* atlas = addImage(region->second.atlas);
            if (atlas != _missing) {
                const Rect& r = region->second.rect;
                return SpriteFrame{atlas, Rect(0, 0, r.size.width, r.size.height), r.origin, r.size};
            }
        }
    }
    Texture2D* texture = addImage(name);
    const Size size = texture->getContentSize();
    return SpriteFrame{texture, Rect(0, 0, size.width, size.height), Vec2(), size};
}

std::string TextureCache::pictureName(const Texture2D* texture, const Vec2& origin) const {
    if (!texture) return {};
    // Origins compare exactly because frame() passes them on unchanged. The texture's debug name
    // is the name addImage() loaded it under, which is what Region::atlas holds.
    for (const auto& [name, region] : _regions)
        if (region.atlas == texture->debugName() && region.rect.origin == origin) return name;
    return texture->debugName();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so release() drops the last one.
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

bool TextureCache::isLoaded(const std::string& name) const { return _textures.count(name) != 0; }

Texture2D* TextureCache::missingTexture() {
    if (!_missing) {
        // 16x16 magenta and black checker: impossible to overlook on screen.
        std::vector<uint8_t> px(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &px[static_cast<size_t>((y * 16 + x) * 4)];
                // Squares of 4 pixels: x = 5, y = 0 gives 1 + 0, odd, so black; x = 5, y = 5 gives
                // 2, so magenta.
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
    _regions.clear();
    _indexLoaded = false;  // the search paths may differ next time
    if (_missing) _missing->release();
    // Null makes missingTexture() build a new one, on whatever device is current by then.
    _missing = nullptr;
}

}  // namespace eng
