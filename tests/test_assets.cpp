// Every asset file the game names exists and loads, and has the properties the game relies on:
// tiling textures are powers of two and seamless, the icon sheet has its icons in the cells the
// menus cut out, bitmap fonts have their pages and glyphs, the TrueType subset covers every text,
// no sound reaches full scale on its own, effects are short and the music loops seamlessly.
//
// The loaders are SDL_image, SDL_mixer and SDL_ttf for now; when the engine's own texture and
// bitmap-font loaders take over, only loadPicture/checkBitmapFont below need to change.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KrTexts.h"

namespace {

// Ends in a slash so that the relative paths of the table and of the atlas index can be appended
// directly.
const std::string kAssets = std::string(HANGETS_SOURCE_DIR) + "/assets/";

enum class Kind {
    Picture,     // any picture
    Tiled,       // repeats with GL_REPEAT: power-of-two sides
    IconSheet,   // 96 px cells, at least 6 x 4
    Opaque,      // must not be see-through anywhere
    BitmapFont,  // AngelCode text .fnt
    TrueType,    // the game's text font
    Effect,      // sound effect, under 2 s
    Music,       // loop, 20..60 s, its end running into its start with no silence and no click
};

struct Asset {
    const char* path;  // relative to assets/
    Kind kind;
};
void PrintTo(const Asset& c, std::ostream* os) { *os << c.path; }

// The one table: every asset path the game loads.
const Asset kAssetTable[] = {
    {"gui/icons_96.png", Kind::IconSheet},
    {"gui/button.png", Kind::Picture},
    {"gui/button_orange.png", Kind::Picture},
    {"gui/play.png", Kind::Picture},
    {"bg/bg.png", Kind::Opaque},
    {"bg/blurred_bg2.png", Kind::Opaque},
    {"bg/logo.png", Kind::Picture},
    {"bg/sun.png", Kind::Picture},
    {"bg/cloud1.png", Kind::Picture},
    {"bg/cloud2.png", Kind::Picture},
    {"elements/ground.png", Kind::Tiled},
    {"elements/brick_wall.png", Kind::Tiled},
    {"elements/wooden_crate.png", Kind::Picture},
    {"elements/hangetsTop.png", Kind::Picture},
    {"elements/hangetsBottom.png", Kind::Picture},
    {"elements/top_mast_mount.png", Kind::Picture},
    {"elements/mast_body.png", Kind::Picture},
    {"elements/net.png", Kind::Picture},
    {"elements/wall.png", Kind::Picture},
    {"elements/cannon.png", Kind::Picture},
    {"elements/bullet.png", Kind::Picture},
    {"elements/auto_arrow.png", Kind::Picture},
    {"elements/arrow_pack_bg.png", Kind::Picture},
    {"elements/hangedmen/head1.png", Kind::Picture},
    {"elements/hangedmen/head2.png", Kind::Picture},
    {"elements/hangedmen/upper_body1.png", Kind::Picture},
    {"elements/hangedmen/upper_body2.png", Kind::Picture},
    {"elements/hangedmen/middle_body1.png", Kind::Picture},
    {"elements/hangedmen/middle_body2.png", Kind::Picture},
    {"elements/hangedmen/lower_body1.png", Kind::Picture},
    {"elements/hangedmen/lower_body2.png", Kind::Picture},
    {"elements/hangedmen/upper_hand1.png", Kind::Picture},
    {"elements/hangedmen/upper_hand2.png", Kind::Picture},
    {"elements/hangedmen/lower_hand1.png", Kind::Picture},
    {"elements/hangedmen/lower_hand2.png", Kind::Picture},
    {"elements/hangedmen/upper_leg1.png", Kind::Picture},
    {"elements/hangedmen/upper_leg2.png", Kind::Picture},
    {"elements/hangedmen/lower_leg1.png", Kind::Picture},
    {"elements/hangedmen/lower_leg2.png", Kind::Picture},
    {"elements/hangedmen/hb_red3.png", Kind::Picture},
    {"elements/hangedmen/hb_green3.png", Kind::Picture},
    {"vrope/rope.png", Kind::Tiled},
    {"shot_anim/1.png", Kind::Picture},
    {"shot_anim/2.png", Kind::Picture},
    {"shot_anim/3.png", Kind::Picture},
    {"shot_anim/4.png", Kind::Picture},
    {"shot_anim/5.png", Kind::Picture},
    {"a_1.png", Kind::Picture},
    {"a_2.png", Kind::Picture},
    {"a_3.png", Kind::Picture},
    {"explode4.png", Kind::Picture},
    {"pixel.png", Kind::Opaque},
    {"fonts/font.fnt", Kind::BitmapFont},
    {"fonts/venus25.fnt", Kind::BitmapFont},
    {"fonts/venus50.fnt", Kind::BitmapFont},
    {"fonts/w12_p.ttf", Kind::TrueType},
    {"sounds/button.mp3", Kind::Effect},
    {"sounds/cannon.mp3", Kind::Effect},
    {"sounds/pirate_saved_0.mp3", Kind::Effect},
    {"sounds/pirate_saved_1.mp3", Kind::Effect},
    {"sounds/pirate_saved_2.mp3", Kind::Effect},
    {"sounds/pirate_saved_3.mp3", Kind::Effect},
    {"sounds/pirate_saved_4.mp3", Kind::Effect},
    {"sounds/pirate_saved_5.mp3", Kind::Effect},
    {"sounds/bonus.mp3", Kind::Effect},
    {"sounds/win.mp3", Kind::Effect},
    {"sounds/loose.mp3", Kind::Effect},
    {"sounds/pirate_died_0.mp3", Kind::Effect},
    {"sounds/pirate_died_1.mp3", Kind::Effect},
    {"sounds/pirate_died_2.mp3", Kind::Effect},
    {"sounds/menu.mp3", Kind::Music},
    {"sounds/level.mp3", Kind::Music},
};

// ---------------------------------------------------------------- SDL set-up for this suite only
// (other suites of the binary open and close audio themselves, so nothing stays open after us)
struct SdlForAssets {
    // Set only after every step of open() has succeeded. A failed ASSERT returns early and leaves
    // it false, so close() does not close a device that was never opened and checkSound fails at
    // once.
    static bool audioOpen;
    static void open() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // keep a caller's choice
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        Mix_Init(MIX_INIT_MP3);
        // SDL_mixer converts loaded chunks to the format of the open device, which is why
        // checkSound can read its samples as 16-bit integers whatever the file holds.
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        audioOpen = true;
    }
    // Undoes open() from the top down: the device and the mixer go before the SDL audio subsystem
    // they run on.
    static void close() {
        if (audioOpen) Mix_CloseAudio();
        audioOpen = false;
        Mix_Quit();
        TTF_Quit();
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};
bool SdlForAssets::audioOpen = false;

// ---------------------------------------------------------------- helpers
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads a picture as 32-bit RGBA so pixels can be read the same way whatever the file holds.
Surface loadPicture(const std::string& path) {
    // The loaded surface is released on return and the caller owns only the converted copy. The
    // result is null when either loading or converting fails, so callers test it before use.
    Surface raw(IMG_Load(path.c_str()));
    if (!raw) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Plain ints rather than bytes, so that runDifference can subtract channels and multiply them by
// alpha, up to 255 * 255 = 65025, without wrapping.
struct Rgba {
    int r, g, b, a;
};

// The surface must be in the RGBA32 layout from loadPicture, where the bytes lie as r, g, b, a on
// any platform. Rows are stepped by pitch because they may be padded beyond w * 4 bytes.
// Coordinates are not checked, so callers keep them inside the picture.
Rgba pixel(const SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
// 64. The first test excludes zero and negatives.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Mean colour difference (alpha-weighted RGB plus alpha) between two pixel runs.
double runDifference(const SDL_Surface* s, int x0, int y0, int x1, int y1, int dx, int dy, int n) {
    // Both runs have n pixels, start at (x0, y0) and (x1, y1) and advance by (dx, dy); n must be
    // positive for the final division.
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        Rgba a = pixel(s, x0 + dx * i, y0 + dy * i), b = pixel(s, x1 + dx * i, y1 + dy * i);
        // Weighting by alpha makes the hidden colour of fully transparent pixels irrelevant.
        // Opaque white against opaque black scores 3 * 255 = 765, and against a fully transparent
        // pixel 1020, because alpha then differs as well.
        sum += std::abs(a.r * a.a - b.r * b.a) / 255.0 + std::abs(a.g * a.a - b.g * b.a) / 255.0 +
               std::abs(a.b * a.a - b.b * b.a) / 255.0 + std::abs(a.a - b.a);
    }
    return sum / n;
}

// A picture tiles seamlessly along an axis when its last and first lines differ no more than
// neighbouring lines inside it usually do.
struct Seam {
    double seam;    // difference across the wrap-around
    double inside;  // mean difference between neighbouring lines
    // The factor scales with how busy the picture is, and the constant leaves room for a nearly
    // flat one: with an inside difference of 0, a seam of up to 12 still passes.
    bool tiles() const { return seam <= 2.5 * inside + 12.0; }
};

// For a horizontal check the lines are columns, len of them with n pixels each; for a vertical one
// they are rows. The axis needs at least two lines, since the mean is taken over len - 1
// neighbouring pairs.
Seam measureSeam(const SDL_Surface* s, bool horizontal) {
    const int len = horizontal ? s->w : s->h;
    const int n = horizontal ? s->h : s->w;
    auto line = [&](int i, int j) {
        return horizontal ? runDifference(s, i, 0, j, 0, 0, 1, n) : runDifference(s, 0, i, 0, j, 1, 0, n);
    };
    double inside = 0;
    for (int i = 0; i + 1 < len; ++i) inside += line(i, i + 1);
    // The last and first lines are the ones that touch when the picture repeats.
    return {line(len - 1, 0), inside / (len - 1)};
}

void expectSeamless(const SDL_Surface* s, bool horizontal, const std::string& path) {
    const Seam m = measureSeam(s, horizontal);
    EXPECT_TRUE(m.tiles()) << path << " does not tile " << (horizontal ? "horizontally" : "vertically")
                           << ": seam difference " << m.seam << ", typical neighbour difference " << m.inside;
}

// UTF-8 to code points; malformed input is reported, never skipped silently.
bool decodeUtf8(const std::string& s, std::vector<uint32_t>& out, std::string& error) {
    // The loop header has no step because i advances by the length of each sequence, 1 to 4 bytes,
    // at the end of the body.
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The leading bits give the length: 110 means two bytes, 1110 three, 11110 four. Anything
        // else above 0x7F, such as a stray continuation byte, gets 0 and is rejected.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The second test catches a sequence cut off by the end of the string and keeps the reads
        // of s[i + k] below in range.
        if (len == 0 || i + len > s.size()) {
            error = "bad UTF-8 lead byte at offset " + std::to_string(i);
            return false;
        }
        // The mask keeps the payload bits of the lead byte, 0x0F for three bytes. Each
        // continuation byte then adds six bits: E2 88 9E goes from 0x2 to 0x88 to 0x221E.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                error = "bad UTF-8 continuation byte at offset " + std::to_string(i + k);
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Code points are appended and out is never cleared, so after a failure it still holds
        // those decoded before the bad byte. Callers that reuse the vector clear it themselves.
        out.push_back(cp);
        i += len;
    }
    return true;
}

std::string codePointName(uint32_t cp) {
    // Large enough for any 32-bit value: "U+", eight hex digits and the terminator take 11
    // characters.
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    std::string name = buf;
    // Control characters are named by number only, so they cannot garble the test output.
    if (cp >= 0x20) {
        std::string utf8;
        if (cp < 0x80) {
            utf8 = static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else if (cp < 0x10000) {
            utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        }
        name += " '" + utf8 + "'";
    }
    return name;
}

// ---------------------------------------------------------------- per-kind checks
void checkPicture(const Asset& a, const std::string& full) {
    Surface s = loadPicture(full);
    ASSERT_TRUE(s) << a.path << ": " << IMG_GetError();
    EXPECT_GT(s->w, 0);
    EXPECT_GT(s->h, 0);
    // A fully transparent picture loads without error but would draw nothing. Both loops end at
    // the first visible pixel.
    bool anyVisible = false;
    for (int y = 0; y < s->h && !anyVisible; ++y)
        for (int x = 0; x < s->w && !anyVisible; ++x) anyVisible = pixel(s.get(), x, y).a > 0;
    EXPECT_TRUE(anyVisible) << a.path << " is fully transparent";

    if (a.kind == Kind::Tiled) {
        EXPECT_TRUE(isPowerOfTwo(s->w) && isPowerOfTwo(s->h))
            << a.path << " repeats with GL_REPEAT and must have power-of-two sides, has " << s->w << "x" << s->h;
    }
    const std::string p = a.path;
    // The direction follows the file: ground and rope are checked for repeating sideways, the
    // brick wall for repeating upwards.
    if (p == "elements/ground.png" || p == "vrope/rope.png") expectSeamless(s.get(), true, p);
    if (p == "elements/brick_wall.png") expectSeamless(s.get(), false, p);

    if (a.kind == Kind::Opaque) {
        // Each comparison adds 0 or 1, so a failure reports how many pixels are see-through
        // instead of just the first.
        int seeThrough = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) seeThrough += pixel(s.get(), x, y).a < 255;
        EXPECT_EQ(seeThrough, 0) << a.path << " must be opaque everywhere";
    }
    if (p == "pixel.png") {
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Rgba c = pixel(s.get(), x, y);
                ASSERT_TRUE(c.r == 255 && c.g == 255 && c.b == 255)
                    << "pixel.png is tinted at runtime and must be white";
            }
        EXPECT_EQ(s->w, s->h) << "pixel.png is used as a square";
    }

    if (a.kind == Kind::IconSheet) {
        // These stop the check instead of just recording a failure, because the samples below
        // reach x = 480 + 48 and y = 288 + 48 and would read outside a smaller sheet.
        ASSERT_GE(s->w, 576);
        ASSERT_GE(s->h, 384);
        // the cells the menus and the HUD cut out (x, y from the top-left)
        const struct {
            int x, y;
            const char* what;
        } used[] = {{384, 0, "sound off"}, {480, 0, "sound on"}, {0, 192, "music off"}, {0, 288, "music on"},
                    {480, 96, "options"},  {288, 192, "pause"},  {384, 192, "close"},   {192, 192, "arrow right"}};
        for (const auto& c : used) {
            // The offset of 48 is the middle of a 96 px cell, so each listed icon has to be fully
            // opaque at its centre.
            EXPECT_EQ(pixel(s.get(), c.x + 48, c.y + 48).a, 255)
                << "no icon (" << c.what << ") in the cell at " << c.x << "," << c.y;
        }
        // a clear edge round every cell, so linear filtering never bleeds a neighbour in
        for (int cy = 0; cy + 96 <= s->h; cy += 96)
            for (int cx = 0; cx + 96 <= s->w; cx += 96)
                for (int i = 0; i < 96; ++i) {
                    // For each i this gives one pixel on the top, bottom, left and right edge of
                    // the cell. The loops visit whole cells only, so a leftover strip at the right
                    // or bottom of the sheet is not examined.
                    const int edge[4][2] = {{cx + i, cy}, {cx + i, cy + 95}, {cx, cy + i}, {cx + 95, cy + i}};
                    for (const auto& e : edge)
                        ASSERT_EQ(pixel(s.get(), e[0], e[1]).a, 0)
                            << "icon cell at " << cx << "," << cy << " is not transparent at its edge pixel " << e[0]
                            << "," << e[1];
                }
    }
}

// Splits the rest of a .fnt line into its key=value pairs. Quotes are dropped and may enclose
// spaces: id=0 file="a b.png" gives id as 0 and file as a b.png. A repeated key keeps its last
// value.
std::map<std::string, std::string> keyValues(const std::string& rest) {
    std::map<std::string, std::string> kv;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        const size_t eq = rest.find('=', i);
        // Text with no further equals sign ends the parse and is ignored.
        if (eq == std::string::npos) break;
        const std::string key = rest.substr(i, eq - i);
        size_t end;
        std::string value;
        if (eq + 1 < rest.size() && rest[eq + 1] == '"') {
            end = rest.find('"', eq + 2);
            // With the closing quote missing, the value runs to the end of the line. The increment
            // below then puts i one past the size, which simply ends the loop.
            if (end == std::string::npos) end = rest.size();
            value = rest.substr(eq + 2, end - eq - 2);
            ++end;
        } else {
            end = rest.find(' ', eq + 1);
            if (end == std::string::npos) end = rest.size();
            value = rest.substr(eq + 1, end - eq - 1);
        }
        kv[key] = value;
        i = end;
    }
    return kv;
}

// Reads the whole file into maps first and checks afterwards, so the order of its lines does not
// matter. The pages are loaded before the glyphs are checked, because each glyph's box is tested
// against the real size of its page.
void checkBitmapFont(const Asset& a, const std::string& full) {
    std::ifstream in(full);
    ASSERT_TRUE(in) << "cannot read " << a.path;
    std::map<std::string, std::string> common;
    std::map<int, std::string> pages;
    struct Glyph {
        int x, y, w, h, page;
    };
    std::map<int, Glyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        // On a line without a space sp is npos, so substr returns the whole line as the tag and
        // the pairs are empty.
        const std::string tag = line.substr(0, sp);
        const auto kv = keyValues(sp == std::string::npos ? "" : line.substr(sp + 1));
        if (tag == "common") {
            common = kv;
        } else if (tag == "page") {
            // at() and std::stoi throw when a field is missing or not a number, which GoogleTest
            // by default reports as a failure of this test.
            pages[std::stoi(kv.at("id"))] = kv.at("file");
        } else if (tag == "char") {
            glyphs[std::stoi(kv.at("id"))] = {std::stoi(kv.at("x")), std::stoi(kv.at("y")), std::stoi(kv.at("width")),
                                              std::stoi(kv.at("height")), std::stoi(kv.at("page"))};
        }
    }
    // Checked before the lookups below, since operator[] would insert an empty string for a
    // missing key and std::stoi would throw on it.
    ASSERT_TRUE(common.count("lineHeight") && common.count("base") && common.count("pages"))
        << a.path << ": no complete 'common' line";
    EXPECT_GT(std::stoi(common["lineHeight"]), 0);
    ASSERT_EQ(static_cast<int>(pages.size()), std::stoi(common["pages"])) << a.path;

    // Page names in a .fnt file are relative to that file, so the directory part is kept with its
    // slash.
    const std::string dir = full.substr(0, full.rfind('/') + 1);
    std::map<int, Surface> pageSurfaces;
    for (const auto& [id, file] : pages) {
        Surface s = loadPicture(dir + file);
        ASSERT_TRUE(s) << a.path << ": page " << id << " \"" << file << "\" does not load: " << IMG_GetError();
        if (common.count("scaleW")) {
            EXPECT_EQ(s->w, std::stoi(common["scaleW"])) << a.path << " page " << file;
        }
        if (common.count("scaleH")) {
            EXPECT_EQ(s->h, std::stoi(common["scaleH"])) << a.path << " page " << file;
        }
        pageSurfaces[id] = std::move(s);
    }
    // the level numbers need the digits; the text buttons need printable ASCII
    for (int cp = 32; cp <= 126; ++cp) {
        auto it = glyphs.find(cp);
        // Has to stop here, as the iterator is dereferenced on the next line.
        ASSERT_NE(it, glyphs.end()) << a.path << " lacks " << codePointName(cp);
        const Glyph& g = it->second;
        // Testing with count() first matters: operator[] on an unknown page would insert a null
        // surface, which the size check would then dereference.
        ASSERT_TRUE(pageSurfaces.count(g.page)) << a.path << ": " << codePointName(cp) << " on a missing page";
        const SDL_Surface* page = pageSurfaces[g.page].get();
        EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.w <= page->w && g.y + g.h <= page->h)
            << a.path << ": " << codePointName(cp) << " lies outside its page";
        if (cp >= '0' && cp <= '9') {
            // A digit's box can be valid and still empty. More than a tenth of it has to be mostly
            // opaque, so a 20 x 30 digit needs more than 60 such pixels.
            int ink = 0;
            for (int y = g.y; y < g.y + g.h; ++y)
                for (int x = g.x; x < g.x + g.w; ++x) ink += pixel(page, x, y).a > 128;
            EXPECT_GT(ink, g.w * g.h / 10) << a.path << ": digit " << static_cast<char>(cp) << " has no ink";
        }
    }
}

void checkTrueType(const Asset& a, const std::string& full) {
    std::unique_ptr<TTF_Font, void (*)(TTF_Font*)> font(TTF_OpenFont(full.c_str(), 24), TTF_CloseFont);
    ASSERT_TRUE(font) << a.path << ": " << TTF_GetError();
    std::vector<std::string> texts{hangets::texts::kGameTitle};
    for (hangets::texts::Language language : hangets::texts::kLanguages)
        for (const char* hangets::texts::Table::*entry : hangets::texts::kEntries)
            texts.emplace_back(hangets::texts::table(language).*entry);
    texts.emplace_back("\xE2\x88\x9E 0123456789");  // the infinity sign and digits of the HUD counters
    std::string ascii;
    for (char c = 0x20; c < 0x7F; ++c) ascii += c;
    texts.push_back(ascii);
    for (const std::string& text : texts) {
        std::vector<uint32_t> cps;
        std::string error;
        ASSERT_TRUE(decodeUtf8(text, cps, error)) << "text \"" << text << "\": " << error;
        for (uint32_t cp : cps) {
            EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), cp))
                << a.path << " lacks " << codePointName(cp) << ", used in \"" << text << "\"";
        }
    }
}

// The loop seam of a decoded track (interleaved 16-bit frames): what is heard where the end
// runs into the start.
struct LoopSeam {
    double headRms = 0, tailRms = 0;  // of the first and the last 20 ms, full scale 1
    double longestHush = 0;           // seconds: longest run below -60 dBFS within 100 ms of the seam
    int step = 0;                     // from the last sample to the first
    int largestNearStep = 0;          // the largest step between neighbours within 10 ms of the seam
};

LoopSeam measureLoopSeam(const int16_t* samples, size_t frames, int channels, int rate) {
    LoopSeam m;
    auto at = [&](long f) {
        return int{samples[static_cast<size_t>((f % long(frames) + long(frames)) % long(frames)) * channels]};
    };
    const long edge = rate / 50, near = rate / 100, around = rate / 10;
    double head = 0, tail = 0;
    for (long i = 0; i < edge; ++i) {
        head += double(at(i)) * at(i);
        tail += double(at(-1 - i)) * at(-1 - i);
    }
    m.headRms = std::sqrt(head / edge) / 32768.0;
    m.tailRms = std::sqrt(tail / edge) / 32768.0;
    long hush = 0, longest = 0;
    for (long f = -around; f < around; ++f) {
        hush = std::abs(at(f)) < 33 ? hush + 1 : 0;  // -60 dBFS
        longest = std::max(longest, hush);
    }
    m.longestHush = double(longest) / rate;
    m.step = std::abs(at(0) - at(-1));
    for (long f = -near; f < near; ++f)
        if (f != -1) m.largestNearStep = std::max(m.largestNearStep, std::abs(at(f + 1) - at(f)));
    return m;
}

void checkSound(const Asset& a, const std::string& full) {
    ASSERT_TRUE(SdlForAssets::audioOpen);
    std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> chunk(Mix_LoadWAV(full.c_str()), Mix_FreeChunk);
    ASSERT_TRUE(chunk) << a.path << ": " << Mix_GetError();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
    ASSERT_EQ(SDL_AUDIO_BITSIZE(format), 16) << "the device was opened with 16-bit samples";
    const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t frames = chunk->alen / (2 * channels);
    const double seconds = static_cast<double>(frames) / freq;
    int peak = 0;
    for (size_t i = 0; i < frames * channels; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    EXPECT_GT(peak, 32767 / 4) << a.path << " is nearly silent (peak " << peak << ")";
    // Every file keeps 1 dB below full scale (its true peak is at -1 dBTP or below), so no
    // sound clips by itself and the mix has room for the sounds played together.
    EXPECT_LE(peak, 29205 + 16) << a.path << " peaks above -1 dBFS (" << peak << " of 32767)";

    if (a.kind == Kind::Effect) {
        EXPECT_GT(seconds, 0.05) << a.path;
        EXPECT_LT(seconds, 2.0) << a.path << " is an effect and should be shorter than 2 s";
    } else {
        EXPECT_GE(seconds, 20.0) << a.path;
        EXPECT_LE(seconds, 60.0) << a.path;
        // Played in a loop, the end runs into the start as any two moments of the tune do:
        // sound on both sides (no silence, no fade), no hush across the seam, and no step
        // at the seam larger than the wave's own steps next to it (a click).
        const LoopSeam m = measureLoopSeam(samples, frames, channels, freq);
        EXPECT_GT(m.tailRms, 0.01) << a.path << " fades or falls silent before its end: the loop has a gap";
        EXPECT_GT(m.headRms, 0.01) << a.path << " starts in silence: the loop has a gap";
        EXPECT_LT(m.longestHush, 0.005) << a.path << ": " << m.longestHush * 1000 << " ms of silence at the seam";
        EXPECT_LE(m.step, 2 * m.largestNearStep + 64) << a.path << " clicks at the seam: a step of " << m.step
                                                      << " where the wave moves by at most " << m.largestNearStep;
    }
}

// ---------------------------------------------------------------- the loop over the table
class AssetFile : public ::testing::TestWithParam<Asset> {
public:
    // Runs once for the whole suite, so the audio device is not reopened for each file of the
    // table.
    static void SetUpTestSuite() { SdlForAssets::open(); }
    static void TearDownTestSuite() { SdlForAssets::close(); }
};

TEST_P(AssetFile, ExistsAndLoads) {
    const Asset& a = GetParam();
    const std::string full = kAssets + a.path;
    // Opening the file first tells a missing asset apart from one that is there but does not
    // decode.
    std::ifstream probe(full, std::ios::binary);
    ASSERT_TRUE(probe) << "missing asset " << full;
    switch (a.kind) {
        case Kind::Picture:
        case Kind::Tiled:
        case Kind::IconSheet:
        case Kind::Opaque: checkPicture(a, full); break;
        case Kind::BitmapFont: checkBitmapFont(a, full); break;
        case Kind::TrueType: checkTrueType(a, full); break;
        case Kind::Effect:
        case Kind::Music: checkSound(a, full); break;
    }
}

// GoogleTest accepts only letters, digits and underscores here, so gui/play.png becomes
// gui_play_png. Names must be unique, so two paths may not differ in punctuation alone.
std::string assetTestName(const ::testing::TestParamInfo<Asset>& info) {
    std::string name = info.param.path;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Makes one test per row of the table, so a new row is covered without further code.
INSTANTIATE_TEST_SUITE_P(All, AssetFile, ::testing::ValuesIn(kAssetTable), assetTestName);

// The helpers above decide pass or fail for every text; make sure they reject what they should.
TEST(AssetHelpers, Utf8DecoderReadsGameTextsAndRejectsBrokenBytes) {
    std::vector<uint32_t> cps;
    std::string error;
    ASSERT_TRUE(decodeUtf8(hangets::texts::kZh.ammoInfinite, cps, error)) << error;
    ASSERT_FALSE(cps.empty());
    EXPECT_EQ(cps.back(), 0x221Eu);  // "剩余弹药: ∞"
    EXPECT_EQ(cps.front(), 0x5269u);

    const char* broken[] = {"\xE6\x8B", "\xFF", "a\x80", "\xE6\x41\x41"};
    for (const char* b : broken) {
        cps.clear();
        EXPECT_FALSE(decodeUtf8(b, cps, error)) << "accepted broken UTF-8";
    }
}

TEST(AssetHelpers, SeamCheckFlagsAPictureThatDoesNotTile) {
    // a grey ramp changes a little from column to column but jumps from white to black where it
    // wraps; a triangle (up then down) wraps smoothly
    auto make = [](bool triangle) {
        Surface s(SDL_CreateRGBSurfaceWithFormat(0, 16, 4, 32, SDL_PIXELFORMAT_RGBA32));
        for (int y = 0; s && y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                // The ramp's neighbouring columns differ by 3 * 16 = 48, which allows a seam of
                // 132, but its wrap from 240 to 0 scores 720. The triangle starts and ends on 0,
                // so its seam is 0.
                const int v = triangle ? (x < 8 ? x : 15 - x) * 32 : x * 16;
                p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
                p[3] = 255;
            }
        return s;
    };
    for (bool triangle : {false, true}) {
        Surface s = make(triangle);
        ASSERT_TRUE(s);
        // Expecting the flag itself covers both directions: the triangle must pass and the ramp
        // must fail.
        EXPECT_EQ(measureSeam(s.get(), true).tiles(), triangle)
            << (triangle ? "a triangle tiles" : "a ramp does not tile");
    }
}

}  // namespace

namespace {

// The atlases are generated from the pictures: a picture edited without re-running
// scripts/make_atlases.sh would show its old self in the game. Every region of the index
// holds exactly its picture, with a border of its own edge pixels (what clamping gave).
TEST(Atlases, EveryRegionHoldsItsPictureWithItsEdgesRepeatedAround) {
    std::ifstream index(kAssets + "atlases/index.txt");
    ASSERT_TRUE(index) << "assets/atlases/index.txt is missing: run scripts/make_atlases.sh";
    std::string line;
    // The current atlas applies to all region lines up to the next atlas line, so an atlas line
    // has to come before its first region.
    Surface atlas;
    std::string atlasName;
    int regions = 0;
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        std::string first;
        // Blank lines and lines starting with # are skipped.
        if (!(fields >> first) || first[0] == '#') continue;
        if (first == "atlas") {
            fields >> atlasName;
            atlas = loadPicture(kAssets + atlasName);
            ASSERT_TRUE(atlas) << atlasName;
            continue;
        }
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(fields >> x >> y >> w >> h) << line;
        Surface picture = loadPicture(kAssets + first);
        ASSERT_TRUE(picture) << first;
        // The size is settled before the pixels, because the comparison below clamps to w and h
        // and would read outside a smaller picture.
        ASSERT_EQ(picture->w, w) << first << " changed size: run scripts/make_atlases.sh";
        ASSERT_EQ(picture->h, h) << first << " changed size: run scripts/make_atlases.sh";
        // The two-pixel border has to lie inside the atlas as well, which keeps every read in the
        // loops below in bounds.
        ASSERT_TRUE(x >= 2 && y >= 2 && x + w + 2 <= atlas->w && y + h + 2 <= atlas->h) << first;
        int wrong = 0;
        for (int py = -2; py < h + 2; ++py)
            for (int px = -2; px < w + 2; ++px) {
                const Rgba a = pixel(atlas.get(), x + px, y + py);
                // Clamping maps border positions to the nearest edge pixel: px = -2 reads column 0
                // and px = w + 1 reads column w - 1.
                const Rgba p = pixel(picture.get(), std::clamp(px, 0, w - 1), std::clamp(py, 0, h - 1));
                wrong += a.r != p.r || a.g != p.g || a.b != p.b || a.a != p.a;
            }
        EXPECT_EQ(wrong, 0) << first << " in " << atlasName << " differs from the picture: run scripts/make_atlases.sh";
        ++regions;
    }
    // Guards against an empty or truncated index, which would otherwise pass with little or
    // nothing compared.
    EXPECT_GE(regions, 40);
}

}  // namespace
