#pragma once

namespace eng {

// A window's size and place in the desktop's window coordinates (the top left of the area
// the game draws in, without the window manager's frame).
struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool positioned = false;  // false: no place of its own yet (x and y mean nothing)

    bool operator==(const WindowPlacement& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && positioned == o.positioned;
    }
};

// Part of the desktop, in the same coordinates.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// What the window manager draws around a window: title bar and borders.
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The wanted window made to fit the usable area with its frame: scaled down keeping its
// aspect when larger, kept where it was when it has a place (moved inside the area as far
// as it stuck out), else centred. The result always has a place.
WindowPlacement fitWindow(const WindowPlacement& wanted, const ScreenArea& usable, const WindowFrame& frame = {});

}  // namespace eng
