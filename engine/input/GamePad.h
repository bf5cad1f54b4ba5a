#pragma once

#include <vector>

#include "platform/Platform.h"

namespace eng {

// A standard pad's buttons, numbered as SDL's game controller layer numbers them (the
// translator checks that they match), so that a pad read from anywhere (SDL, a script)
// speaks through the same table.
enum class PadButton : int {
    A = 0,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count,
};

// A key's press (or release) as the platform reports it.
PlatformEvent keyEvent(bool pressed, KeyCode key);

// A pad's buttons as keys: the d-pad is the arrows, A is Enter, B the back key and Start the
// menu key; None for the rest.
KeyCode keyForPadButton(PadButton button);

// The left stick's travel (of 32767) past which it holds an arrow down, and back within
// which it lets go: apart, so that a stick resting near the edge does not chatter.
constexpr int kStickPressAt = 16000;
constexpr int kStickReleaseAt = 9000;
constexpr int kStickFullTravel = 32767;

// One pad's left stick as the arrow keys it holds down.
class StickKeys {
public:
    // The stick moved along one axis to `value` (-32768 to 32767; y grows downwards, as pads
    // report it): appends the releases and presses of arrows that this makes.
    void move(bool horizontal, int value, std::vector<PlatformEvent>& out);
    // Lets go of whatever the stick holds (its pad went away).
    void release(std::vector<PlatformEvent>& out);

    // -1, 0 or 1 along each axis: the arrow held that way.
    int heldX() const { return _x; }
    int heldY() const { return _y; }

private:
    int _x = 0, _y = 0;
};

}  // namespace eng
