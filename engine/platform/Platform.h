#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"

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
    Other = 1000,
};

// Raw input and application events, already in the engine's coordinates:
// touches in drawable pixels with the origin at the bottom left.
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
    };
    Type type = Type::Quit;
    int touchId = 0;
    Vec2 location;
    KeyCode key = KeyCode::None;
};

struct PlatformOptions {
    int width = 1280;
    int height = 720;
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
};

}  // namespace eng
