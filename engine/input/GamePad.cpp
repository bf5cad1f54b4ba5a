/*
 * Turns pad input into the key events a keyboard would give. Buttons go through a fixed table,
 * while the stick keeps one held direction per axis and compares each movement with it, so that
 * only a change appends events to the caller's list.
 */
#include "input/GamePad.h"

namespace eng {

PlatformEvent keyEvent(bool pressed, KeyCode key) {
    PlatformEvent e;
    e.type = pressed ? PlatformEvent::Type::KeyPressed : PlatformEvent::Type::KeyReleased;
    e.key = key;
    return e;
}

namespace {

// One axis as -1, 0 or 1, with the gap between pressing and letting go.
int stickDirection(int was, int value) {
    if (value >= kStickPressAt) return 1;
    if (value <= -kStickPressAt) return -1;
    // Multiplying by the old direction measures travel towards the held side: held -1 with value
    // -10000 gives 10000, above 9000, so it stays; at -9000 it lets go.
    if (was != 0 && value * was > kStickReleaseAt) return was;
    return 0;
}

}  // namespace

KeyCode keyForPadButton(PadButton button) {
    switch (button) {
        case PadButton::DpadLeft: return KeyCode::Left;
        case PadButton::DpadRight: return KeyCode::Right;
        case PadButton::DpadUp: return KeyCode::Up;
        case PadButton::DpadDown: return KeyCode::Down;
        case PadButton::A: return KeyCode::Enter;
        case PadButton::B: return KeyCode::Back;
        case PadButton::Start: return KeyCode::Menu;
        default: return KeyCode::None;
    }
}

void StickKeys::move(bool horizontal, int value, std::vector<PlatformEvent>& out) {
    int& held = horizontal ? _x : _y;
    const int now = stickDirection(held, value);
    if (now == held) return;
    auto keyFor = [&](int direction) {
        return horizontal ? (direction > 0 ? KeyCode::Right : KeyCode::Left)
                          : (direction > 0 ? KeyCode::Down : KeyCode::Up);
    };
    // A flick straight across, from 1 to -1, gives the release first, so opposite arrows are not
    // down together.
    if (held != 0) out.push_back(keyEvent(false, keyFor(held)));
    if (now != 0) out.push_back(keyEvent(true, keyFor(now)));
    held = now;
}

void StickKeys::release(std::vector<PlatformEvent>& out) {
    move(true, 0, out);
    move(false, 0, out);
}

}  // namespace eng
