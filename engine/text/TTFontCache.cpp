/*
 * Opens TrueType fonts on demand and keeps one handle for each file path, point size and outline
 * width, starting SDL_ttf at the first need; failures are logged once but tried again on each
 * call.
 */
#include "text/TTFontCache.h"

#include <SDL_ttf.h>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace eng {

TTFontCache& TTFontCache::instance() {
    static TTFontCache cache;
    return cache;
}

TTFontCache::~TTFontCache() { clear(); }

TTF_Font* TTFontCache::get(const std::string& fontName, int pointSize, int outline) {
    if (pointSize <= 0) return nullptr;
    FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(fontName);
    if (path.empty()) {
        if (_reported.insert(fontName).second) log("%s", files.describeMissing(fontName).c_str());
        return nullptr;
    }
    // Keyed by the resolved path, so names that lead to the same path share a handle.
    const auto key = std::make_tuple(path, pointSize, outline);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second;

    // Needs no window or video subsystem; safe to start on first use.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (_reported.insert("<init>").second) log("cannot start the font renderer: %s", TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pointSize);
    if (!font) {
        if (_reported.insert(path).second) log("cannot open font '%s': %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    // The outline is a setting of the handle itself, so plain and outlined text cannot share one.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    _fonts[key] = font;
    return font;
}

// Closes the handles, so pointers from get() must not be used afterwards; past failures may be
// logged again.
void TTFontCache::clear() {
    // A face outliving TTF_Quit is already gone with the library.
    if (TTF_WasInit())
        for (auto& [key, font] : _fonts) TTF_CloseFont(font);
    _fonts.clear();
    _reported.clear();
}

}  // namespace eng
