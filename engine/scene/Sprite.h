#pragma once

#include <string>

#include "actions/Action.h"
#include "scene/Node.h"

namespace eng {

class Texture2D;

// A textured rectangle. The texture rectangle is in pixels with the origin at the
// picture's top-left; a rectangle larger than the picture repeats it when the
// texture wraps with GL_REPEAT (pictures from an atlas never repeat: make those
// from the picture's own texture). The anchor point defaults to the centre.
// A sprite made from a file shows the picture from its atlas when it is in one.
class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    // Sets the shown rectangle and makes it the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    void setSpriteFrame(const SpriteFrame& frame);
    // Where the picture's top-left corner sits in the texture (0, 0 unless in an atlas).
    const Vec2& getFrameOrigin() const { return _origin; }
    // The asset name of the picture shown ("elements/foo.png", also from an atlas).
    std::string pictureName() const;

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(Renderer& renderer, const Affine& transform) override;

protected:
    Sprite();
    ~Sprite() override;

private:
    Texture2D* _texture = nullptr;
    Rect _rect;
    Vec2 _origin;
    bool _flippedX = false, _flippedY = false;
};

// Holds the texture its child sprites share, so that all of them go out as one draw
// call (the renderer puts quads of one texture into one batch wherever the picture stays
// the same, so they need not come one after the other).
class SpriteBatchNode : public Node {
public:
    // `capacity`: the children it has room for before adding one moves the others.
    static SpriteBatchNode* create(const std::string& file, size_t capacity = 29);
    Texture2D* getTexture() const { return _texture; }

protected:
    ~SpriteBatchNode() override;

private:
    Texture2D* _texture = nullptr;
};

}  // namespace eng
