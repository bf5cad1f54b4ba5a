#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

// One glyph of an AngelCode bitmap font: its rectangle on the page (pixels, origin
// at the page's top-left) and how it sits on the line.
struct BMGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0;  // from the pen to the glyph's left / from the line's top down to its top
    int xadvance = 0;
    int page = 0;
};

// A parsed bitmap font (the text .fnt form). Pure data: the pages are file paths,
// turned into textures by whoever draws with the font.
struct BMFont {
    std::string path;  // the .fnt it came from
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::vector<std::string> pages;  // by page id
    std::unordered_map<char32_t, BMGlyph> glyphs;
    std::unordered_map<uint64_t, int> kernings;  // (first << 32 | second) -> amount

    const BMGlyph* glyph(char32_t cp) const;
    int kerning(char32_t first, char32_t second) const;
    // True the first time a code point the font lacks is noted, so it is reported once.
    bool noteMissing(char32_t cp) const { return _missing.insert(cp).second; }

private:
    mutable std::set<char32_t> _missing;
};

// Parses the text form of a .fnt. Page files are taken relative to `folder` (which
// ends in '/', or is empty). False with a reason naming the line on bad input.
bool parseBMFont(const std::string& text, const std::string& folder, BMFont& out, std::string* error);

// Parsed fonts by asset name, for the run. A font that cannot be found or parsed is
// reported once and yields null.
class BMFontCache {
public:
    static BMFontCache& instance();
    std::shared_ptr<const BMFont> get(const std::string& fntName);
    void clear();

private:
    std::map<std::string, std::shared_ptr<const BMFont>> _fonts;  // by full path
    std::set<std::string> _failed;
};

}  // namespace eng
