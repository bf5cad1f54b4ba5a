/*
 * Draws one picture as up to nine quads, so its borders keep their size while the middle
 * stretches. Creation fixes which part of the texture is the picture, then initWithTexture()
 * retains the texture, stores the stretchable centre and takes the picture's size as the first
 * content size. Each draw() works out the cuts anew from the current content size and insets, so a
 * change to either shows at the next draw with nothing to refresh. The texture reference is held
 * until the destructor.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

namespace eng {

Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Scale9Sprite::~Scale9Sprite() {
    if (_texture) _texture->release();
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect()); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    const SpriteFrame frame = TextureCache::instance().frame(file);
    auto* sprite = new Scale9Sprite();
    // Both fields must be set before initWithTexture(), which measures the default thirds and the
    // content size through getOriginalSize().
    sprite->_origin = frame.origin;
    sprite->_pictureSize = frame.size;
    if (!sprite->initWithTexture(frame.texture, capInsets)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& capInsets) {
    // With no frame set, getOriginalSize() falls back to the whole texture.
    auto* sprite = new Scale9Sprite();
    if (!sprite->initWithTexture(texture, capInsets)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& capInsets) {
    if (!texture || !Node::init()) return false;
    texture->retain();
    _texture = texture;
    setCapInsets(capInsets);
    Node::setContentSize(getOriginalSize());
    return true;
}

Size Scale9Sprite::getOriginalSize() const {
    if (!_texture) return Size();
    return _pictureSize.width > 0 ? _pictureSize : _texture->getContentSize();
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    const Size picture = getOriginalSize();
    // Only a sizeless rect at the origin asks for the defaults. A sizeless one elsewhere is kept
    // as a cut line.
    if (capInsets.size.width <= 0 && capInsets.size.height <= 0 && capInsets.origin == Vec2()) {
        // Whole pixels, so the cuts fall between texels and no edge bleeds into a corner.
        const float bw = std::floor(picture.width / 3), bh = std::floor(picture.height / 3);
        // The centre takes the rounding remainder: a picture 32 wide gets borders of 10 and a
        // centre of 12.
        _capInsets = Rect(bw, bh, picture.width - 2 * bw, picture.height - 2 * bh);
        return;
    }
    const float x0 = std::clamp(capInsets.minX(), 0.0f, picture.width);
    const float y0 = std::clamp(capInsets.minY(), 0.0f, picture.height);
    // The lower bound is x0, not 0, so the width cannot turn negative. In a picture 30 wide, a
    // rect from 20 to 70 becomes 20 to 30, leaving no right border.
    const float x1 = std::clamp(capInsets.maxX(), x0, picture.width);
    const float y1 = std::clamp(capInsets.maxY(), y0, picture.height);
    _capInsets = Rect(x0, y0, x1 - x0, y1 - y0);
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
}

namespace {

// Cuts along one axis: where the three bands start and end on screen and in the picture.
struct Bands {
    float pos[4];  // node space
    float tex[4];  // texture coordinate
};

// Fills only the positions; the caller adds the texture coordinates. Borders of 40 and 20 on a
// drawn length of 30 are halved to 20 and 10, giving positions 0, 20, 20, 30 and an empty middle
// band.
Bands cut(float drawn, float before, float after) {
    const float borders = before + after;
    if (borders > drawn && borders > 0) {
        const float k = drawn / borders;
        before *= k;
        after *= k;
    }
    Bands b{};
    b.pos[0] = 0;
    b.pos[1] = before;
    b.pos[2] = drawn - after;
    b.pos[3] = drawn;
    return b;
}

}  // namespace

void Scale9Sprite::draw(Renderer& renderer, const Affine& transform) {
    const Size& size = getContentSize();
    if (!_texture || size.width <= 0 || size.height <= 0) return;
    const Size picture = getOriginalSize();
    const float left = _capInsets.minX(), right = picture.width - _capInsets.maxX();
    const float top = _capInsets.minY(), bottom = picture.height - _capInsets.maxY();

    Bands xs = cut(size.width, left, right);
    const float tw = static_cast<float>(_texture->getPixelsWide());
    const float th = static_cast<float>(_texture->getPixelsHigh());
    const float ox = _origin.x, oy = _origin.y;
    // Texture coordinates ignore any shrinking done by cut(), so a squeezed border still shows its
    // whole strip of the picture.
    xs.tex[0] = ox / tw;
    xs.tex[1] = (ox + left) / tw;
    xs.tex[2] = (ox + _capInsets.maxX()) / tw;
    xs.tex[3] = (ox + picture.width) / tw;
    // Node y runs up from the bottom border; v runs down from the picture's top.
    Bands ys = cut(size.height, bottom, top);
    // For a picture 30 high with insets from 8 to 20, drawn 100 high, positions 0, 10, 92, 100
    // pair with picture rows 30, 20, 8, 0.
    ys.tex[0] = (oy + picture.height) / th;
    ys.tex[1] = (oy + _capInsets.maxY()) / th;
    ys.tex[2] = (oy + _capInsets.minY()) / th;
    ys.tex[3] = oy / th;

    const Color3B& c = getDisplayedColor();
    const uint8_t a = getDisplayedOpacity();
    for (int row = 0; row < 3; ++row) {
        const float y0 = ys.pos[row], y1 = ys.pos[row + 1];
        // A missing border or squeezed-out centre gives an empty band, which needs no quad.
        if (y1 <= y0) continue;
        for (int col = 0; col < 3; ++col) {
            const float x0 = xs.pos[col], x1 = xs.pos[col + 1];
            if (x1 <= x0) continue;
            const float u0 = xs.tex[col], u1 = xs.tex[col + 1];
            const float vBottom = ys.tex[row], vTop = ys.tex[row + 1];
            // Each corner is transformed separately, so rotation and skew carry over to the quad.
            const Vec2 bl = transform.apply(Vec2(x0, y0));
            const Vec2 br = transform.apply(Vec2(x1, y0));
            const Vec2 tl = transform.apply(Vec2(x0, y1));
            const Vec2 tr = transform.apply(Vec2(x1, y1));
            const Vertex quad[4] = {
                {bl.x, bl.y, u0, vBottom, c.r, c.g, c.b, a},
                {br.x, br.y, u1, vBottom, c.r, c.g, c.b, a},
                {tl.x, tl.y, u0, vTop, c.r, c.g, c.b, a},
                {tr.x, tr.y, u1, vTop, c.r, c.g, c.b, a},
            };
            renderer.drawQuad(_texture, quad);
        }
    }
}

}  // namespace eng
