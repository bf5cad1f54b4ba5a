#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "input/GamePad.h"
#include "platform/Platform.h"

// SDL's own types, declared only: whoever includes this header needs no SDL headers (the
// game and the application never see them; the source checks the types match).
union SDL_Event;
struct SDL_Keysym;

namespace eng {

// Turns SDL events into PlatformEvents: the left mouse button is touch 0, fingers
// get the lowest free small id, positions become drawable pixels with the origin at
// the bottom left; a game controller's d-pad, left stick and buttons become key presses.
// Kept apart from the window so it can be fed made-up events.
class SdlEventTranslator {
public:
    // Window size in SDL's window coordinates and drawable size in pixels; they
    // differ on high-DPI screens. Call whenever either may have changed.
    void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    void translate(const SDL_Event& event, std::vector<PlatformEvent>& out);

    bool inBackground() const { return _background; }
    bool mouseTouching() const { return _mouseDown; }
    size_t activeFingers() const { return _fingers.size(); }

private:
    Vec2 fromWindow(float x, float y) const;
    Vec2 fromNormalized(float x, float y) const;
    int allocateId() const;
    void cancelAllTouches(std::vector<PlatformEvent>& out);
    void setBackground(bool background, std::vector<PlatformEvent>& out);
    void stickMoved(int32_t controller, uint8_t axis, int16_t value, std::vector<PlatformEvent>& out);

    struct Finger {
        int64_t device;  // SDL_TouchID
        int64_t finger;  // SDL_FingerID
        int id;
        Vec2 last;
    };

    int _windowWidth = 1, _windowHeight = 1;
    int _drawableWidth = 1, _drawableHeight = 1;
    bool _mouseDown = false;
    Vec2 _mouseLast;
    std::vector<Finger> _fingers;
    bool _background = false;
    // The arrows each controller's left stick holds down.
    struct Stick {
        int32_t controller;  // SDL_JoystickID
        StickKeys keys;
    };
    std::vector<Stick> _sticks;
};

// A controller's buttons as keys (keyForPadButton); None for buttons SDL has and a
// standard pad has not. `button` is an SDL_GameControllerButton.
KeyCode keyCodeFromControllerButton(int button);

// Escape and the phone back button are the back key; the rest as named.
KeyCode keyCodeFromSdl(int32_t key);  // an SDL_Keycode
// F11 and Alt+Enter switch full screen.
bool isFullscreenKey(const SDL_Keysym& key);
// Ctrl+Q closes the game on desktops, as the window's close box does. Never in the browser,
// where the keys belong to the browser.
bool isQuitKey(const SDL_Keysym& key);

}  // namespace eng
