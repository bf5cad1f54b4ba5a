#pragma once

#include <algorithm>
#include <cmath>

#include "base/Types.h"

namespace eng {

// The box a control answers touches in, in its own coordinates: its content box, grown about
// its centre in each direction where it covers less than `minOnScreen` (world units) there,
// so that a small picture still takes a finger that lands a little beside it.
inline Rect touchBox(const Size& content, const Affine& toWorld, const Size& minOnScreen) {
    const float sx = std::hypot(toWorld.a, toWorld.b);
    const float sy = std::hypot(toWorld.c, toWorld.d);
    float w = content.width, h = content.height;
    if (sx > 0) w = std::max(w, minOnScreen.width / sx);
    if (sy > 0) h = std::max(h, minOnScreen.height / sy);
    return Rect((content.width - w) * 0.5f, (content.height - h) * 0.5f, w, h);
}

// Whether a touch at this screen point falls within that box. A control scaled to nothing
// (popping in, say) covers no point at all.
inline bool touchBoxCovers(const Size& content, const Affine& toWorld, const Size& minOnScreen,
                           const Vec2& screenPoint) {
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) return false;
    return touchBox(content, toWorld, minOnScreen).containsPoint(toWorld.inverse().apply(screenPoint));
}

}  // namespace eng
