/*
 * Turns the text form of a bitmap font description into glyph, kerning and page tables, and keeps
 * one shared copy per resolved path. A cache lookup resolves the name, reads the file and hands
 * its text to the parser, which splits it line by line and checks numbers as it goes. Checks that
 * need the whole file, such as glyphs pointing at known pages, wait until the last line is in. A
 * font enters the cache only after all of that passes; failures are remembered so that they are
 * logged once.
 */
#include "text/BMFont.h"

#include "base/Log.h"
#include "base/Parse.h"
#include "platform/FileUtils.h"

namespace eng {

// The result points into the font's own table, so it must not outlive the font; nullptr means the
// font has no such character.
const BMGlyph* BMFont::glyph(char32_t cp) const {
    auto it = glyphs.find(cp);
    return it == glyphs.end() ? nullptr : &it->second;
}

int BMFont::kerning(char32_t first, char32_t second) const {
    if (kernings.empty()) return 0;
    // The key must be packed exactly as parseBMFont packs it: first in the high 32 bits, second in
    // the low. The pair 65, 86 gives 65 * 2^32 + 86 = 279172874326, while 86, 65 is a different
    // entry.
    auto it = kernings.find((static_cast<uint64_t>(first) << 32) | second);
    return it == kernings.end() ? 0 : it->second;
}

namespace {

// One line of the file: a tag followed by key=value pairs; values may be quoted.
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;
};

// Each pass of the loop consumes at least one character, even for a stray '=', so it ends on any
// input. A key without '=' is stored with an empty value, and a repeated key keeps its last value.
// For example, char id=65 x=3 gives the tag char and the values id and x.
FntLine splitLine(const std::string& line) {
    FntLine out;
    size_t i = 0;
    const size_t n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') out.tag += line[i++];
    while (true) {
        skipSpace();
        if (i >= n) break;
        std::string key;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') key += line[i++];
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            // Quotes let a value hold spaces. There are no escapes inside them, and a missing
            // closing quote takes the rest of the line.
            if (i < n && line[i] == '"') {
                ++i;
                while (i < n && line[i] != '"') value += line[i++];
                if (i < n) ++i;
            } else {
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value += line[i++];
            }
        }
        if (!key.empty()) out.values[key] = value;
    }
    return out;
}

// Typed access to one split line. Failures return false and put the line number in front of the
// reason, so callers can return the result directly. It keeps a reference to the line, which must
// outlive it.
class LineReader {
public:
    LineReader(const FntLine& line, int number, std::string* error) : _line(line), _number(number), _error(error) {}

    // Reads an integer key; a missing key keeps `fallback` unless the key is required.
    bool integer(const char* key, int& out, bool required, int fallback = 0) {
        auto it = _line.values.find(key);
        if (it == _line.values.end()) {
            if (required) return fail(std::string("'") + _line.tag + "' has no " + key + "=");
            // Overwrites whatever out held, so an optional key left out becomes 0 unless the
            // caller passes another fallback.
            out = fallback;
            return true;
        }
        const std::string& text = it->second;
        if (!eng::parseInt(text, out)) return fail(std::string(key) + "=" + text + " is not a whole number");
        return true;
    }
    bool has(const char* key) const { return _line.values.count(key) != 0; }
    const std::string& text(const char* key) const {
        // Static, so the reference returned for a missing key stays valid after the call.
        static const std::string empty;
        auto it = _line.values.find(key);
        return it == _line.values.end() ? empty : it->second;
    }
    bool fail(const std::string& why) {
        if (_error) *_error = "line " + std::to_string(_number) + ": " + why;
        return false;
    }

private:
    const FntLine& _line;
    int _number;
    std::string* _error;
};

}  // namespace

// Pass an out without pages: pageSeen starts empty and is grown only together with out.pages.
// After a failure, out may hold part of the font and should be dropped.
bool parseBMFont(const std::string& text, const std::string& folder, BMFont& out, std::string* error) {
    auto failWith = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (text.compare(0, 3, "BMF") == 0) return failWith("binary font files are not read; export the text format");
    if (text.compare(0, 1, "<") == 0) return failWith("XML font files are not read; export the text format");

    bool haveCommon = false;
    int declaredPages = 0;
    std::vector<bool> pageSeen;
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(pos, end - pos);
        // For a last line without a newline this goes one past the size, which ends the loop.
        pos = end + 1;
        ++lineNumber;
        const FntLine line = splitLine(raw);
        LineReader r(line, lineNumber, error);
        if (line.tag == "common") {
            // The order matters: base falls back to the lineHeight read just before it, and ||
            // stops at the first failure so its message is the one kept.
            if (!r.integer("lineHeight", out.lineHeight, true) || !r.integer("base", out.base, false, out.lineHeight) ||
                !r.integer("scaleW", out.scaleW, false) || !r.integer("scaleH", out.scaleH, false) ||
                !r.integer("pages", declaredPages, false, 1))
                return false;
            if (out.lineHeight <= 0) return r.fail("lineHeight must be above 0");
            if (declaredPages < 0 || declaredPages > 256)
                return r.fail("pages=" + std::to_string(declaredPages) + " is out of range");
            haveCommon = true;
        } else if (line.tag == "page") {
            int id = 0;
            if (!r.integer("id", id, true)) return false;
            // Checked before the resize below, which therefore never makes more than 256 slots.
            if (id < 0 || id > 255) return r.fail("page id " + std::to_string(id) + " is out of range");
            std::string file = r.text("file");
            if (file.empty()) return r.fail("page " + std::to_string(id) + " names no file");
            for (char& c : file)
                if (c == '\\') c = '/';
            // Pages may come in any order. If id 2 comes first, three slots are made, and 0 and 1
            // stay unseen until their own lines arrive.
            if (out.pages.size() <= static_cast<size_t>(id)) {
                out.pages.resize(static_cast<size_t>(id) + 1);
                pageSeen.resize(static_cast<size_t>(id) + 1, false);
            }
            // A relative name is taken from the font's folder, which has to end in '/': "fonts/"
            // and "a.png" give "fonts/a.png".
            out.pages[static_cast<size_t>(id)] = file[0] == '/' ? file : folder + file;
            pageSeen[static_cast<size_t>(id)] = true;
        } else if (line.tag == "char") {
            int id = 0;
            BMGlyph g;
            if (!r.integer("id", id, true) || !r.integer("x", g.x, false) || !r.integer("y", g.y, false) ||
                !r.integer("width", g.width, false) || !r.integer("height", g.height, false) ||
                !r.integer("xoffset", g.xoffset, false) || !r.integer("yoffset", g.yoffset, false) ||
                !r.integer("xadvance", g.xadvance, false) || !r.integer("page", g.page, false))
                return false;
            if (id < 0 || id > 0x10FFFF) return r.fail("char id " + std::to_string(id) + " is not a code point");
            if (g.width < 0 || g.height < 0) return r.fail("char " + std::to_string(id) + " has a negative size");
            // Only the lower bound can be checked here, because page lines may still follow; the
            // upper one is checked after the loop.
            if (g.page < 0) return r.fail("char " + std::to_string(id) + " is on page " + std::to_string(g.page));
            out.glyphs[static_cast<char32_t>(id)] = g;
        } else if (line.tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!r.integer("first", first, true) || !r.integer("second", second, true) ||
                !r.integer("amount", amount, true))
                return false;
            if (first < 0 || second < 0) return r.fail("kerning between negative code points");
            out.kernings[(static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(second)] = amount;
        }
        // info, chars, kernings and unknown tags carry nothing the layout needs.
    }
    if (!haveCommon) return failWith("no 'common' line (lineHeight, pages)");
    if (out.pages.empty()) return failWith("no 'page' line naming a picture");
    // Ids count from 0, so with pages=2 a page with id 2 makes three slots and is refused. pages=0
    // turns this check off.
    if (declaredPages > 0 && out.pages.size() > static_cast<size_t>(declaredPages))
        return failWith("page " + std::to_string(out.pages.size() - 1) + " is past the " +
                        std::to_string(declaredPages) + " pages declared");
    for (size_t i = 0; i < pageSeen.size(); ++i)
        if (!pageSeen[i]) return failWith("page " + std::to_string(i) + " is missing");
    // The cast is sound because negative pages were refused when the glyph was read.
    for (const auto& [cp, g] : out.glyphs)
        if (static_cast<size_t>(g.page) >= out.pages.size())
            return failWith("char " + std::to_string(static_cast<uint32_t>(cp)) + " is on page " +
                            std::to_string(g.page) + ", which is not declared");
    return true;
}

BMFontCache& BMFontCache::instance() {
    static BMFontCache cache;
    return cache;
}

std::shared_ptr<const BMFont> BMFontCache::get(const std::string& fntName) {
    FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(fntName);
    if (path.empty()) {
        // Unresolved names are recorded to log them once, yet are looked up again on every call,
        // so a file that turns up later is still found. Failures further down are recorded by path
        // and are not retried until clear().
        if (_failed.insert(fntName).second) log("%s", files.describeMissing(fntName).c_str());
        return nullptr;
    }
    auto it = _fonts.find(path);
    if (it != _fonts.end()) return it->second;
    if (_failed.count(path)) return nullptr;

    std::string text, error;
    if (!files.readFile(path, text)) {
        _failed.insert(path);
        log("cannot read bitmap font '%s'", path.c_str());
        return nullptr;
    }
    auto font = std::make_shared<BMFont>();
    font->path = path;
    const size_t slash = path.find_last_of('/');
    // Keeps the trailing slash that parseBMFont relies on; a path without any slash gives an empty
    // folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (!parseBMFont(text, folder, *font, &error)) {
        _failed.insert(path);
        log("bad bitmap font '%s': %s", path.c_str(), error.c_str());
        return nullptr;
    }
    _fonts[path] = font;
    return font;
}

// Fonts still held by callers live on through their shared_ptr. Forgetting the failures as well
// lets a corrected file load, and a bad one be logged again.
void BMFontCache::clear() {
    _fonts.clear();
    _failed.clear();
}

}  // namespace eng
