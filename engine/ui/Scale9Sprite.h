#pragma once

#include <string>

#include "scene/Node.h"

namespace eng {

class Texture2D;

// A picture cut into a 3 x 3 grid so it can be drawn at any size: the corners keep
// their size, the edges stretch along their length and the centre both ways. The
// content size is the size drawn (initially the picture's). When it is smaller than
// two borders together, those borders shrink in proportion.
class Scale9Sprite : public Node {
public:
    // Borders of a third of the picture on every side.
    static Scale9Sprite* create(const std::string& file);
    // `capInsets`: the stretchable centre in pixels, origin at the picture's top-left.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& capInsets = Rect());

    // An empty rect means the default thirds; one reaching past the picture is clipped to it.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    Size getOriginalSize() const;
    Texture2D* getTexture() const { return _texture; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const Affine& transform) override;

protected:
    Scale9Sprite();
    ~Scale9Sprite() override;

private:
    bool initWithTexture(Texture2D* texture, const Rect& capInsets);

    Texture2D* _texture = nullptr;
    Vec2 _origin;  // the picture's top-left in the texture (an atlas)
    Size _pictureSize;
    Rect _capInsets;
};

}  // namespace eng
