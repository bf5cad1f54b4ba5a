/*
 * Turns a picture, whole or cut out of an atlas, into one textured quad per sprite. The factories
 * look up a frame or take a texture, then pass through setTexture and setTextureRect, which fill
 * the texture, origin and rectangle that draw later reads. A sprite holds a reference to its
 * texture until it is given another or destroyed. The batch node draws nothing here itself; it
 * only keeps a shared texture referenced.
 */
#include "scene/Sprite.h"

#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

namespace eng {

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() {
    if (_texture) _texture->release();
}

Sprite* Sprite::create() { return createAutoreleased(new Sprite()); }

Sprite* Sprite::create(const std::string& file) {
    const SpriteFrame frame = TextureCache::instance().frame(file);
    return create(file, frame.rect);
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    SpriteFrame frame = TextureCache::instance().frame(file);
    // Only the rectangle is replaced: the frame's origin stays, so the caller's rectangle counts
    // from the picture's corner even inside an atlas.
    frame.rect = rect;
    auto* sprite = new Sprite();
    if (!sprite->Node::init()) {
        sprite->release();
        return nullptr;
    }
    sprite->setSpriteFrame(frame);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // A null texture gives an empty rectangle, which draw skips.
    Size size = texture ? texture->getContentSize() : Size();
    return createWithTexture(texture, Rect(0, 0, size.width, size.height));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    if (!sprite->initWithTexture(texture, rect)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!Node::init()) return false;
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    // Setting the current texture again keeps the atlas origin. The rectangle and content size
    // stay as they were in either case.
    if (texture == _texture) return;
    _origin = Vec2();  // a texture of its own: the picture starts at its corner
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    setContentSize(rect.size);
}

std::string Sprite::pictureName() const { return TextureCache::instance().pictureName(_texture, _origin); }

void Sprite::setSpriteFrame(const SpriteFrame& frame) {
    setTexture(frame.texture);
    // Must follow setTexture, which zeroes the origin whenever the texture changes. Between two
    // frames of one atlas, only the origin and rectangle change.
    _origin = frame.origin;
    setTextureRect(frame.rect);
}

void Sprite::draw(Renderer& renderer, const Affine& transform) {
    if (!_texture || _rect.size.width <= 0 || _rect.size.height <= 0) return;
    const float tw = static_cast<float>(_texture->getPixelsWide());
    const float th = static_cast<float>(_texture->getPixelsHigh());
    // With origin x 100, a rectangle from x 10 to 30 and a texture 200 pixels wide, u runs from
    // 0.55 to 0.65.
    float u0 = (_origin.x + _rect.minX()) / tw, u1 = (_origin.x + _rect.maxX()) / tw;
    float v0 = (_origin.y + _rect.minY()) / th, v1 = (_origin.y + _rect.maxY()) / th;  // v0 is the top edge
    // Flipping swaps texture coordinates only, so the quad's corners stay in place.
    if (_flippedX) std::swap(u0, u1);
    if (_flippedY) std::swap(v0, v1);
    // The quad spans the content size, not the rectangle, so a content size that differs from it
    // stretches the picture.
    const Size& size = getContentSize();
    const Color3B& c = getDisplayedColor();
    const uint8_t a = getDisplayedOpacity();
    const Vec2 bl = transform.apply(Vec2(0, 0));
    const Vec2 br = transform.apply(Vec2(size.width, 0));
    const Vec2 tl = transform.apply(Vec2(0, size.height));
    const Vec2 tr = transform.apply(Vec2(size.width, size.height));
    const Vertex quad[4] = {
        {bl.x, bl.y, u0, v1, c.r, c.g, c.b, a},
        {br.x, br.y, u1, v1, c.r, c.g, c.b, a},
        {tl.x, tl.y, u0, v0, c.r, c.g, c.b, a},
        {tr.x, tr.y, u1, v0, c.r, c.g, c.b, a},
    };
    renderer.drawQuad(_texture, quad);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, size_t capacity) {
    auto* batch = new SpriteBatchNode();
    batch->_texture = TextureCache::instance().addImage(file);
    // This reference is given back in the destructor.
    batch->_texture->retain();
    batch->reserveChildren(capacity);
    return createAutoreleased(batch);
}

SpriteBatchNode::~SpriteBatchNode() {
    if (_texture) _texture->release();
}

}  // namespace eng
