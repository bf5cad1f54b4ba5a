#pragma once

#include "base/Types.h"

namespace eng {

class Texture2D;

// A picture and the rectangle of it that a sprite shows (pixels, top-left origin of the
// picture). The picture may sit inside a larger texture (an atlas): `origin` is its
// top-left corner there, `size` its whole size.
struct SpriteFrame {
    Texture2D* texture = nullptr;
    Rect rect;
    Vec2 origin;
    Size size;
};

}  // namespace eng
