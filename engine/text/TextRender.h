#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Types.h"

// SDL_ttf's font, declared only (as SDL_ttf.h does): the engine's users need no SDL headers.
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace eng {

// Where the lines of a TrueType text go on its picture: lines stacked by the
// face's line skip and centred on the widest, all inside an `outline`-wide margin.
struct TextLayout {
    struct Line {
        std::string text;
        int x = 0, y = 0;  // top-left of the plain glyphs, rows counted from the top
        int width = 0, height = 0;
    };
    std::vector<Line> lines;
    int width = 0, height = 0;  // 0 x 0 when there is nothing to show
    int outline = 0;
};

// Measures without drawing: glyph metrics only.
TextLayout layoutText(TTF_Font* plain, const std::string& text, int outline);

// RGBA8 rows top to bottom, straight alpha, the size of the layout.
struct TextBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Draws the layout: each line first through the outlined face in the outline colour,
// then through the plain face in the text colour on top. `outlined` may be null when
// the layout has no outline. False (with an empty bitmap) if the font renderer fails.
bool renderText(TTF_Font* plain, TTF_Font* outlined, const TextLayout& layout, const Color4B& color,
                const Color4B& outlineColor, TextBitmap& out);

}  // namespace eng
