/*
 * Keeps at most one keyboard listener registered and holds its own reference to it beside the
 * dispatcher's, so the pointer stays valid until reset gives both up.
 */
#include "input/KeyboardHook.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"

namespace eng {

void KeyboardHook::listen(int priority, Handler pressed, Handler released) {
    // Without this a second call would leave the old listener registered.
    reset();
    _listener = EventListenerKeyboard::create();
    _listener->retain();
    _listener->onKeyPressed = std::move(pressed);
    _listener->onKeyReleased = std::move(released);
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(_listener, priority);
}

void KeyboardHook::reset() {
    if (!_listener) return;
    Director::instance().getEventDispatcher().removeEventListener(_listener);
    _listener->release();
    _listener = nullptr;
}

}  // namespace eng
