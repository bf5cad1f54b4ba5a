/*
 * Fits a window into the free part of a screen by arithmetic alone, first the size and then the
 * place, which depends on the size.
 */
#include "platform/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace eng {

WindowPlacement fitWindow(const WindowPlacement& wanted, const ScreenArea& usable, const WindowFrame& frame) {
    const int roomW = std::max(1, usable.width - frame.left - frame.right);
    const int roomH = std::max(1, usable.height - frame.top - frame.bottom);
    const int w = std::max(1, wanted.width), h = std::max(1, wanted.height);
    // One factor for both sides keeps the aspect, and 1.0 forbids enlarging: 1600x900 in a room of
    // 1280x1000 gives 0.8, so 1280x720.
    const double scale = std::min({1.0, double(roomW) / w, double(roomH) / h});
    WindowPlacement out;
    out.width = std::clamp(int(std::floor(w * scale)), 1, roomW);
    out.height = std::clamp(int(std::floor(h * scale)), 1, roomH);
    const int left = usable.x + frame.left, top = usable.y + frame.top;
    if (wanted.positioned) {
        out.x = std::clamp(wanted.x, left, left + roomW - out.width);
        out.y = std::clamp(wanted.y, top, top + roomH - out.height);
    } else {
        out.x = left + (roomW - out.width) / 2;
        out.y = top + (roomH - out.height) / 2;
    }
    out.positioned = true;
    return out;
}

}  // namespace eng
