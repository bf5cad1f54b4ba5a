/*
 * Lays out and draws text in two ways, chosen once at creation. Every change to text or outline
 * width goes through relayout(), which sets the content size at once. For TrueType that step takes
 * metrics and marks the texture stale; draw() then has renderTTF() repeat the layout and make the
 * texture before drawing one quad. For a bitmap font it builds the list of glyph quads in node
 * space, which draw() transforms and sends out one by one with their page textures. Textures are
 * held by retain and release, so each one stored here must be released here.
 */
#include "text/Label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "text/BMFont.h"
#include "text/TTFontCache.h"
#include "text/TextRender.h"
#include "text/Utf8.h"

namespace eng {

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

// Balances the retain in setTexture() and the one initBMFont() takes on each page.
Label::~Label() {
    setTexture(nullptr);
    for (Texture2D* page : _pages) page->release();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    auto* label = new Label();
    label->initTTF(text, fontFile, fontSize);
    label->autorelease();
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text) {
    auto* label = new Label();
    label->initBMFont(fntFile, text);
    label->autorelease();
    return label;
}

bool Label::initTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    _kind = Kind::TrueType;
    _text = text;
    _fontFile = fontFile;
    _fontSize = fontSize;
    // Rounds to whole points, so 17.5 opens as 18 while _fontSize keeps 17.5. NaN, infinity, zero
    // and negatives become 0, which the font cache answers with null.
    _pointSize = std::isfinite(fontSize) && fontSize > 0 ? static_cast<int>(std::lround(fontSize)) : 0;
    relayout();
    return true;
}

bool Label::initBMFont(const std::string& fntFile, const std::string& text) {
    _kind = Kind::Bitmap;
    _text = text;
    _fontFile = fntFile;
    _bmFont = BMFontCache::instance().get(fntFile);
    if (_bmFont) {
        _fontSize = static_cast<float>(_bmFont->lineHeight);
        // Pages are pushed in the font's own order because a glyph's page number indexes _pages
        // directly. With no font the list stays empty and layoutBitmap() gives a zero size.
        for (const std::string& page : _bmFont->pages) {
            Texture2D* texture = TextureCache::instance().addImage(page);
            texture->retain();
            _pages.push_back(texture);
        }
    }
    relayout();
    return true;
}

bool Label::hasFont() const {
    if (_kind == Kind::Bitmap) return _bmFont != nullptr;
    return TTFontCache::instance().get(_fontFile, _pointSize) != nullptr;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor) return;
    _textColor = color;
    // A bitmap label needs no redo: its text colour is multiplied in at each draw.
    if (_kind == Kind::TrueType) _textureStale = true;
}

void Label::enableOutline(const Color4B& color, int width) {
    if (_kind == Kind::Bitmap) {
        // Width 0 stays silent, so disableOutline() can be called on any label.
        if (width > 0) log("label '%s': an outline needs a TrueType font, not '%s'", _text.c_str(), _fontFile.c_str());
        return;
    }
    width = std::max(0, width);
    if (color == _outlineColor && width == _outline) return;
    _outlineColor = color;
    // A new width changes the text's size and needs a layout, which also marks the texture stale.
    // A new colour alone leaves the size as it is.
    const bool resize = width != _outline;
    _outline = width;
    if (resize)
        relayout();
    else
        _textureStale = true;
}

void Label::relayout() {
    if (_kind == Kind::TrueType)
        layoutTTF();
    else
        layoutBitmap();
}

void Label::setTexture(Texture2D* texture) {
    // Retaining before releasing keeps the texture alive when it is the one already held.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

// --- TrueType

void Label::layoutTTF() {
    // Only metrics here; the pixels wait for the next draw, so several changes in one
    // frame cost one rendering.
    TTF_Font* font = TTFontCache::instance().get(_fontFile, _pointSize);
    const TextLayout layout = layoutText(font, _text, _outline);
    setContentSize(Size(static_cast<float>(layout.width), static_cast<float>(layout.height)));
    _textureStale = true;
}

void Label::renderTTF() {
    // Cleared before any early return, so a failed rendering is not repeated at every draw but
    // waits for the next change. The old texture goes too, and draw() then shows nothing.
    _textureStale = false;
    setTexture(nullptr);
    TTFontCache& fonts = TTFontCache::instance();
    TTF_Font* plain = fonts.get(_fontFile, _pointSize);
    if (!plain) return;
    // The outline is part of the cache key, so this is a separate font handle and the plain one
    // keeps its metrics.
    TTF_Font* outlined = _outline > 0 ? fonts.get(_fontFile, _pointSize, _outline) : nullptr;
    const TextLayout layout = layoutText(plain, _text, _outline);
    if (layout.width <= 0) return;
    GraphicsDevice* device = Director::instance().graphicsDevice();
    if (!device || !device->needsPixels()) {
        // Nothing samples it (headless): the size is all a texture needs.
        setTexture(Texture2D::createWithPixels(layout.width, layout.height, nullptr, "label:" + _text));
        return;
    }
    TextBitmap bitmap;
    if (!renderText(plain, outlined, layout, _textColor, _outlineColor, bitmap)) return;
    setTexture(Texture2D::createWithPixels(bitmap.width, bitmap.height, bitmap.rgba.data(), "label:" + _text));
}

// --- bitmap font

void Label::layoutBitmap() {
    _glyphs.clear();
    if (!_bmFont) {
        setContentSize(Size());
        return;
    }
    const BMFont& font = *_bmFont;
    struct Line {
        size_t first, end;  // range in _glyphs
        float width;
    };
    std::vector<Line> lines;
    Line line{0, 0, 0};
    float pen = 0;
    char32_t previous = 0;
    const float lineHeight = static_cast<float>(font.lineHeight);
    // Closes the current line. The pen counts towards the width so that trailing spaces do, and
    // resetting previous stops kerning across the break.
    auto finishLine = [&] {
        line.end = _glyphs.size();
        line.width = std::max(line.width, pen);
        lines.push_back(line);
        line = Line{_glyphs.size(), 0, 0};
        pen = 0;
        previous = 0;
    };
    for (char32_t cp : decodeUtf8(_text)) {
        if (cp == '\n') {
            finishLine();
            continue;
        }
        // Skipped so that "\r\n" makes one line break.
        if (cp == '\r') continue;
        const BMGlyph* g = font.glyph(cp);
        // A missing glyph takes no room and leaves previous alone, so its neighbours are kerned as
        // if they were adjacent.
        if (!g) {
            if (font.noteMissing(cp))
                log("bitmap font '%s' has no glyph for U+%04X; it is left out", font.path.c_str(),
                    static_cast<unsigned>(cp));
            continue;
        }
        if (previous) pen += static_cast<float>(font.kerning(previous, cp));
        previous = cp;
        // Glyphs without a picture, such as a space, only move the pen.
        if (g->width > 0 && g->height > 0) {
            GlyphQuad q;
            q.page = g->page;
            q.x0 = pen + static_cast<float>(g->xoffset);
            q.x1 = q.x0 + static_cast<float>(g->width);
            // Rows count from the line's top for now; flipped to y-up once the height is known.
            q.y0 = static_cast<float>(lines.size()) * lineHeight + static_cast<float>(g->yoffset);
            // The current line is not in lines yet, so lines.size() is its index: on the second
            // line, with line height 20, yoffset 3 and height 12, y0 is 23 and y1 is 35.
            q.y1 = q.y0 + static_cast<float>(g->height);
            const Texture2D* page = _pages[static_cast<size_t>(g->page)];
            // The real texture size is preferred; the font's declared size stands in when it is 0,
            // and the floor of 1 prevents a division by zero.
            const float tw = page->getPixelsWide() > 0 ? static_cast<float>(page->getPixelsWide())
                                                       : static_cast<float>(std::max(1, font.scaleW));
            const float th = page->getPixelsHigh() > 0 ? static_cast<float>(page->getPixelsHigh())
                                                       : static_cast<float>(std::max(1, font.scaleH));
            q.u0 = static_cast<float>(g->x) / tw;
            q.u1 = static_cast<float>(g->x + g->width) / tw;
            q.v0 = static_cast<float>(g->y) / th;
            q.v1 = static_cast<float>(g->y + g->height) / th;
            _glyphs.push_back(q);
            // A glyph may reach past its advance: at pen 0, xoffset 1 and width 10 end at 11 even
            // if xadvance is 9.
            line.width = std::max(line.width, q.x1);
        }
        pen += static_cast<float>(g->xadvance);
    }
    // The last line has no '\n' to close it; empty text also yields one line, of width 0.
    finishLine();

    float width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    // Text with no width gets no height either, but an empty line between others still counts.
    const float height = width > 0 ? lineHeight * static_cast<float>(lines.size()) : 0;
    for (const Line& l : lines) {
        // Rounded down to keep glyphs on whole pixels: a 50-wide line in a 101-wide label shifts
        // by 25, not 25.5.
        const float shift = std::floor((width - l.width) / 2);
        for (size_t i = l.first; i < l.end; ++i) {
            GlyphQuad& q = _glyphs[i];
            // With a height of 40, rows 23 to 35 from above become top 17 and bottom 5.
            const float top = height - q.y0, bottom = height - q.y1;
            q.x0 += shift;
            q.x1 += shift;
            q.y0 = bottom;
            q.y1 = top;
        }
    }
    setContentSize(Size(width, height));
}

// --- drawing

void Label::draw(Renderer& renderer, const Affine& parentAndNode) {
    // Unrotated and unscaled text lands on whole pixels, so texels map one to one
    // instead of being blurred across two pixels by a centred anchor.
    Affine transform = parentAndNode;
    // Exact comparison is intended: any scale or rotation, however slight, keeps its fractional
    // position.
    if (transform.a == 1 && transform.d == 1 && transform.b == 0 && transform.c == 0) {
        transform.tx = std::round(transform.tx);
        transform.ty = std::round(transform.ty);
    }
    const Color3B& c = getDisplayedColor();
    uint8_t r = c.r, g = c.g, b = c.b, a = getDisplayedOpacity();
    if (_kind == Kind::TrueType) {
        if (_textureStale) renderTTF();
        if (!_texture) return;
        const Size& size = getContentSize();
        // The quad spans the content size set at layout. Its v runs from 1 at the bottom to 0 at
        // the top, since the bitmap's first row is the top one.
        const Vec2 bl = transform.apply(Vec2(0, 0));
        const Vec2 br = transform.apply(Vec2(size.width, 0));
        const Vec2 tl = transform.apply(Vec2(0, size.height));
        const Vec2 tr = transform.apply(Vec2(size.width, size.height));
        const Vertex quad[4] = {
            {bl.x, bl.y, 0, 1, r, g, b, a},
            {br.x, br.y, 1, 1, r, g, b, a},
            {tl.x, tl.y, 0, 0, r, g, b, a},
            {tr.x, tr.y, 1, 0, r, g, b, a},
        };
        renderer.drawQuad(_texture, quad);
        return;
    }
    // The text colour of a bitmap label tints on top of the node's colour.
    r = static_cast<uint8_t>(r * _textColor.r / 255);
    // The product is an int, so it cannot overflow the byte: 200 * 128 / 255 gives 100, and 255
    // leaves the channel unchanged.
    g = static_cast<uint8_t>(g * _textColor.g / 255);
    b = static_cast<uint8_t>(b * _textColor.b / 255);
    a = static_cast<uint8_t>(a * _textColor.a / 255);
    for (const GlyphQuad& q : _glyphs) {
        const Vec2 bl = transform.apply(Vec2(q.x0, q.y0));
        const Vec2 br = transform.apply(Vec2(q.x1, q.y0));
        const Vec2 tl = transform.apply(Vec2(q.x0, q.y1));
        const Vec2 tr = transform.apply(Vec2(q.x1, q.y1));
        const Vertex quad[4] = {
            {bl.x, bl.y, q.u0, q.v1, r, g, b, a},
            {br.x, br.y, q.u1, q.v1, r, g, b, a},
            {tl.x, tl.y, q.u0, q.v0, r, g, b, a},
            {tr.x, tr.y, q.u1, q.v0, r, g, b, a},
        };
        renderer.drawQuad(_pages[static_cast<size_t>(q.page)], quad);
    }
}

}  // namespace eng
