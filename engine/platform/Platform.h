#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "platform/WindowPlacement.h"

namespace eng {

class GraphicsDevice;

enum class KeyCode : int {
    None = 0,
    Back = 6,  // Escape on desktops, the back button on phones
    Enter = 35,
    Space = 59,
    Left = 26,
    Right = 27,
    Up = 28,
    Down = 29,
    Menu = 15,  // Tab or the menu key, a pad's Start: the game's options
    Other = 1000,
};

constexpr bool isArrowKey(KeyCode key) {
    return key == KeyCode::Left || key == KeyCode::Right || key == KeyCode::Up || key == KeyCode::Down;
}

// Raw input and application events: touches in drawable pixels with the origin at
// the bottom left (the director maps them into scene coordinates).
struct PlatformEvent {
    enum class Type {
        Quit,
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        KeyPressed,
        KeyReleased,
        EnterBackground,
        EnterForeground,
        Resized,    // the drawable is now `size` pixels
        FocusLost,  // another window has the keyboard now
        FocusGained,
        ToggleFullscreen,  // the player asked to switch full screen (F11, Alt+Enter)
        Exposed,           // the window's picture was lost or damaged: the next frame draws it anew
    };
    Type type = Type::Quit;
    int touchId = 0;
    Vec2 location;
    KeyCode key = KeyCode::None;
    Size size;
};

struct PlatformOptions {
    int width = 1280;
    int height = 720;
    // Where the window's top left goes (the place it was left at); else it is centred. Either
    // way a window is made to fit the usable area of its screen.
    bool positioned = false;
    int x = 0, y = 0;
    bool fullscreen = false;
    bool vsync = true;
    std::string title;     // empty: the application's name
    std::string iconPath;  // PNG shown as the window's icon; empty: none
};

// The window, the GL context and the event source. The real one is SDL2 + OpenGL;
// the headless one has a fixed-size virtual screen and no events of its own.
class Platform {
public:
    virtual ~Platform() = default;

    virtual bool isHeadless() const = 0;
    // Drawable size in pixels (the visible size of the director).
    virtual Size drawableSize() const = 0;
    virtual GraphicsDevice& graphics() = 0;
    // Appends the events that arrived since the last call.
    virtual void pollEvents(std::vector<PlatformEvent>& out) = 0;
    // Shows the frame just drawn (swap buffers; a no-op headless).
    virtual void present() = 0;
    // Monotonic time in seconds.
    virtual double now() const = 0;
    // Full screen at the desktop's resolution, or back to a window. The drawable's new
    // size arrives as a Resized event.
    virtual bool isFullscreen() const { return false; }
    virtual void setFullscreen(bool /*on*/) {}
    // The window's size and place when it is not full screen (in full screen: the ones it
    // goes back to). False where there is no such window (headless, the browser).
    virtual bool windowPlacement(WindowPlacement* /*out*/) const { return false; }
};

}  // namespace eng
