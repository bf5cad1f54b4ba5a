#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

// SDL_ttf's font, declared only (as SDL_ttf.h does): the engine's users need no SDL headers.
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace eng {

// Open TrueType faces by (file, size, outline), kept for the run: opening a face
// parses the whole file, and an outlined face is a separate handle so that
// switching the outline does not flush the plain face's glyph cache.
class TTFontCache {
public:
    static TTFontCache& instance();
    // Null (reported once per file) when the file is missing, unreadable or not a
    // font, or when the size is not positive.
    TTF_Font* get(const std::string& fontName, int pointSize, int outline = 0);
    // Closes every face.
    void clear();

private:
    TTFontCache() = default;
    ~TTFontCache();

    std::map<std::tuple<std::string, int, int>, TTF_Font*> _fonts;  // by full path
    std::set<std::string> _reported;
};

}  // namespace eng
