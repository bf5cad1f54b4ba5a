#pragma once

#include <map>
#include <set>
#include <string>

namespace eng {

class Texture2D;

// Pictures by asset name, loaded once. A picture that cannot be found or decoded is
// reported once, naming the file and the search paths, and shown as a checkered
// stand-in so the game keeps running.
class TextureCache {
public:
    static TextureCache& instance();
    Texture2D* addImage(const std::string& name);
    // True when the last addImage of this name found a real picture.
    bool isLoaded(const std::string& name) const;
    Texture2D* missingTexture();
    // Releases every cached texture (the device is going away, or tests start afresh).
    void clear();
    const std::set<std::string>& failedNames() const { return _failed; }

private:
    std::map<std::string, Texture2D*> _textures;
    std::set<std::string> _failed;
    Texture2D* _missing = nullptr;
};

}  // namespace eng
