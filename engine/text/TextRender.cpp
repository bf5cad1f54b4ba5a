/*
 * Measures multi-line text with a TrueType face and then draws it into an RGBA bitmap of that
 * size. layoutText splits and centres the lines, and renderText takes its result as it stands, so
 * the layout must come from the same plain face that draws it. For each line with a width,
 * drawLine has SDL_ttf produce a surface, converts it to a fixed byte order and passes it to
 * composite, which blends it into the bitmap.
 */
#include "text/TextRender.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "base/Log.h"

namespace eng {

TextLayout layoutText(TTF_Font* plain, const std::string& text, int outline) {
    TextLayout layout;
    if (!plain || text.empty()) return layout;
    layout.outline = std::max(0, outline);
    const int skip = TTF_FontLineSkip(plain);
    const int fontHeight = TTF_FontHeight(plain);
    size_t start = 0;
    int maxWidth = 0, bottom = 0;
    // A trailing newline gives one more, empty line: "a\n" finds no newline at start 2, takes an
    // empty substring and then stops. Empty lines have no width but keep the face height, so they
    // still add to the picture's height.
    for (int index = 0;; ++index) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        TextLayout::Line line;
        line.text = text.substr(start, end - start);
        // Text with CRLF line ends would otherwise have the carriage return measured and drawn as
        // a glyph.
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        line.y = index * skip;
        line.height = fontHeight;
        // A line that cannot be measured gets width 0, which makes renderText skip it while its
        // row stays reserved.
        if (!line.text.empty() && TTF_SizeUTF8(plain, line.text.c_str(), &line.width, &line.height) != 0) {
            line.width = 0;
            line.height = fontHeight;
        }
        maxWidth = std::max(maxWidth, line.width);
        bottom = std::max(bottom, line.y + line.height);
        layout.lines.push_back(std::move(line));
        if (end == text.size()) break;
        start = end + 1;
    }
    // Nothing but blank or unmeasurable lines: the layout goes back to 0 x 0 with no lines, which
    // renderText takes as nothing to draw.
    if (maxWidth == 0) {
        layout.lines.clear();
        return layout;
    }
    for (TextLayout::Line& line : layout.lines) {
        // With a widest line of 100, a line of 60 and an outline of 2, x is 20 + 2 = 22 and the
        // picture is 104 wide.
        line.x = (maxWidth - line.width) / 2 + layout.outline;
        line.y += layout.outline;
    }
    layout.width = maxWidth + 2 * layout.outline;
    layout.height = bottom + 2 * layout.outline;
    return layout;
}

namespace {

// Straight-alpha "source over" of a rendered line onto the picture, clipped to it.
void composite(const SDL_Surface* line, int atX, int atY, TextBitmap& out) {
    for (int y = 0; y < line->h; ++y) {
        const int dy = atY + y;
        if (dy < 0 || dy >= out.height) continue;
        // Rows are stepped by pitch, not by w * 4, since a surface may pad its rows.
        const auto* src = static_cast<const uint8_t*>(line->pixels) + static_cast<ptrdiff_t>(y) * line->pitch;
        for (int x = 0; x < line->w; ++x) {
            const int dx = atX + x;
            if (dx < 0 || dx >= out.width) continue;
            const uint8_t* s = src + x * 4;
            const unsigned sa = s[3];
            if (sa == 0) continue;
            uint8_t* d =
                &out.rgba[(static_cast<size_t>(dy) * static_cast<size_t>(out.width) + static_cast<size_t>(dx)) * 4];
            const unsigned da = d[3];
            // Both weights are scaled by 255 to stay in integers. For sa 128 over da 255, keep is
            // 32385 and outA255 is 65025, so a source channel of 255 over 0 gives 128 and the
            // alpha stays 255. Skipping sa 0 above also keeps the divisor from being zero.
            const unsigned keep = da * (255 - sa);  // destination weight, scaled by 255
            const unsigned outA255 = sa * 255 + keep;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((s[c] * sa * 255 + d[c] * keep + outA255 / 2) / outA255);
            d[3] = static_cast<uint8_t>((outA255 + 127) / 255);
        }
    }
}

bool drawLine(TTF_Font* font, const std::string& text, const Color4B& color, int atX, int atY, TextBitmap& out) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, color.a});
    if (!rendered) {
        log("cannot draw text '%s': %s", text.c_str(), TTF_GetError());
        return false;
    }
    // RGBA32 means the bytes lie as R, G, B, A in memory on either endianness, which composite
    // relies on when it reads alpha from byte 3.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) {
        log("cannot convert drawn text '%s': %s", text.c_str(), SDL_GetError());
        return false;
    }
    SDL_LockSurface(rgba);
    composite(rgba, atX, atY, out);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace

bool renderText(TTF_Font* plain, TTF_Font* outlined, const TextLayout& layout, const Color4B& color,
                const Color4B& outlineColor, TextBitmap& out) {
    out = TextBitmap();
    if (!plain || layout.width <= 0 || layout.height <= 0) return true;
    out.width = layout.width;
    out.height = layout.height;
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    bool ok = true;
    const int o = layout.outline;
    // The outlines of all lines go down before any plain glyphs, so the outline of one line cannot
    // cover the letters of its neighbour. The outlined face's glyphs reach o pixels further on
    // each side, hence the shift back by o. Calling drawLine before testing ok keeps drawing after
    // a failure, so each failing line is logged.
    if (o > 0 && outlined)
        for (const TextLayout::Line& line : layout.lines)
            if (line.width > 0) ok = drawLine(outlined, line.text, outlineColor, line.x - o, line.y - o, out) && ok;
    for (const TextLayout::Line& line : layout.lines)
        if (line.width > 0) ok = drawLine(plain, line.text, color, line.x, line.y, out) && ok;
    if (!ok) out = TextBitmap();
    return ok;
}

}  // namespace eng
