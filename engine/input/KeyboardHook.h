#pragma once

#include <functional>

#include "input/EventListener.h"

namespace eng {

// A keyboard listener at a fixed priority that is taken out of the director's dispatcher
// when its owner goes: fixed-priority listeners belong to no node, so nothing else
// would remove them, and a key press would then reach a deleted screen.
class KeyboardHook {
public:
    using Handler = std::function<void(KeyCode, Event*)>;

    KeyboardHook() = default;
    ~KeyboardHook() { reset(); }
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;

    // Replaces any listener this hook held.
    void listen(int priority, Handler pressed, Handler released);
    void reset();
    EventListenerKeyboard* listener() const { return _listener; }

private:
    EventListenerKeyboard* _listener = nullptr;
};

}  // namespace eng
