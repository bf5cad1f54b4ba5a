#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/Node.h"

namespace eng {

class Texture2D;
struct BMFont;

// A line (or lines, split at '\n' and centred) of UTF-8 text. TrueType labels draw
// their text into one texture; bitmap-font labels draw one quad per glyph from the
// font's page, so labels of one bitmap font batch into a single draw call. The
// content size is the text's size in pixels from the moment the text is set. A font
// that cannot be loaded is reported and leaves an empty, zero-size label.
class Label : public Node {
public:
    // `fontFile` is an asset name; the size is in pixels (points at 72 dpi).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    // AngelCode text-format .fnt; its page pictures sit next to it.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    // TrueType: baked into the glyphs (default white). Bitmap font: tints the glyphs.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // TrueType only: a `width`-pixel rim in `color` around the glyphs; the label grows
    // by 2 * width each way. Width 0 turns it off.
    void enableOutline(const Color4B& color, int width);
    void disableOutline() { enableOutline(_outlineColor, 0); }
    int getOutlineWidth() const { return _outline; }

    const std::string& getFontFile() const { return _fontFile; }
    float getFontSize() const { return _fontSize; }
    bool isBitmapFont() const { return _kind == Kind::Bitmap; }
    // False when the font could not be loaded (the label then stays empty).
    bool hasFont() const;

    void draw(Renderer& renderer, const Affine& transform) override;

protected:
    Label();
    ~Label() override;

private:
    enum class Kind { TrueType, Bitmap };
    struct GlyphQuad {
        int page;
        float x0, y0, x1, y1;  // node space, y up
        float u0, v0, u1, v1;  // v0 is the glyph's top
    };

    bool initTTF(const std::string& text, const std::string& fontFile, float fontSize);
    bool initBMFont(const std::string& fntFile, const std::string& text);
    void relayout();
    void layoutTTF();
    void layoutBitmap();
    void renderTTF();
    void setTexture(Texture2D* texture);

    Kind _kind = Kind::TrueType;
    std::string _text;
    std::string _fontFile;
    float _fontSize = 0;
    int _pointSize = 0;
    Color4B _textColor;
    Color4B _outlineColor{0, 0, 0, 255};
    int _outline = 0;

    // TrueType: the rendered text, redrawn before the next draw when stale.
    Texture2D* _texture = nullptr;
    bool _textureStale = false;

    // Bitmap font.
    std::shared_ptr<const BMFont> _bmFont;
    std::vector<Texture2D*> _pages;
    std::vector<GlyphQuad> _glyphs;
};

}  // namespace eng
