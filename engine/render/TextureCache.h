#pragma once

#include <map>
#include <set>
#include <string>

#include "render/SpriteFrame.h"

namespace eng {

class Texture2D;

// Pictures by asset name, loaded once. A picture that cannot be found or decoded is
// reported once, naming the file and the search paths, and shown as a checkered
// stand-in so the game keeps running.
//
// Atlases: `atlases/index.txt`, when the assets have one, lists atlas pictures and the
// rectangle each packed picture takes in them:
//     atlas atlases/people.png
//     people/head1.png 2 2 96 96
// frame() then gives a picture's region of its atlas, so that sprites of different
// pictures share one texture and one draw call; addImage() still gives the picture's own
// texture (for repeating it, say).
class TextureCache {
public:
    static TextureCache& instance();
    Texture2D* addImage(const std::string& name);
    // The whole picture as a sprite shows it: from its atlas when it has one.
    SpriteFrame frame(const std::string& name);
    // Off: every frame is the picture's own texture (the pictures as drawn before atlases).
    void setAtlasesEnabled(bool enabled) { _atlasesEnabled = enabled; }
    bool atlasesEnabled() const { return _atlasesEnabled; }
    // The picture a frame at `origin` of `texture` shows: its own name, or the name of
    // the atlas's picture that starts there.
    std::string pictureName(const Texture2D* texture, const Vec2& origin) const;
    // Releases the textures no one but the cache holds (a screen has gone).
    void removeUnusedTextures();
    // True when the last addImage of this name found a real picture.
    bool isLoaded(const std::string& name) const;
    // How many pictures (atlases counted once) are loaded now.
    size_t loadedCount() const { return _textures.size(); }
    Texture2D* missingTexture();
    // Releases every cached texture (the device is going away, or tests start afresh).
    void clear();
    const std::set<std::string>& failedNames() const { return _failed; }

private:
    struct Region {
        std::string atlas;
        Rect rect;
    };
    void loadAtlasIndex();

    std::map<std::string, Texture2D*> _textures;
    std::map<std::string, Region> _regions;
    bool _indexLoaded = false;
    bool _atlasesEnabled = true;
    std::set<std::string> _failed;
    Texture2D* _missing = nullptr;
};

}  // namespace eng
