/*
 * Turns SDL events, one at a time, into PlatformEvents appended to the caller's list; an event may
 * yield none or several. The mouse and the fingers share one set of touch ids and one drawable
 * coordinate space, so setSizes has to run before positions are translated. The held mouse button,
 * the finger list, the sticks and the background flag last between calls. They let repeated or
 * unmatched events be dropped, and let open touches be cancelled when the game goes to the
 * background.
 */
#include "platform/sdl/SdlEventTranslator.h"

#include <SDL.h>

#include <algorithm>
#include <type_traits>

// The header stands in for SDL's types with plain ones of the same size and sign.
static_assert(std::is_same_v<SDL_Keycode, int32_t>, "SDL_Keycode as the header declares it");
static_assert(std::is_same_v<SDL_TouchID, int64_t> && std::is_same_v<SDL_FingerID, int64_t>,
              "SDL's touch ids as the header declares them");

namespace eng {

namespace {

PlatformEvent touchEvent(PlatformEvent::Type type, int id, Vec2 location) {
    PlatformEvent e;
    e.type = type;
    e.touchId = id;
    e.location = location;
    return e;
}

PlatformEvent plainEvent(PlatformEvent::Type type) {
    PlatformEvent e;
    e.type = type;
    return e;
}

// The mouse uses id 0 for each of its touches: allocateId skips that id while the button is held,
// and a press is ignored while a finger has it.
constexpr int kMouseTouchId = 0;

}  // namespace

// The engine's pad buttons are SDL's, number for number.
static_assert(static_cast<int>(PadButton::A) == SDL_CONTROLLER_BUTTON_A &&
                  static_cast<int>(PadButton::Start) == SDL_CONTROLLER_BUTTON_START &&
                  static_cast<int>(PadButton::DpadUp) == SDL_CONTROLLER_BUTTON_DPAD_UP &&
                  static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
              "PadButton numbered as SDL_GameControllerButton");

// The range check comes before the cast, so a button number beyond the standard pad never reaches
// keyForPadButton; translate sends nothing for None.
KeyCode keyCodeFromControllerButton(int button) {
    if (button < 0 || button >= static_cast<int>(PadButton::Count)) return KeyCode::None;
    return keyForPadButton(static_cast<PadButton>(button));
}

// Each controller gets its own StickKeys at its first left stick motion, so one pad's stick does
// not disturb the state of another. The right stick and the triggers are ignored.
void SdlEventTranslator::stickMoved(int32_t controller, uint8_t axis, int16_t value, std::vector<PlatformEvent>& out) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    auto it = std::find_if(_sticks.begin(), _sticks.end(), [&](const Stick& s) { return s.controller == controller; });
    if (it == _sticks.end()) it = _sticks.insert(_sticks.end(), Stick{controller, StickKeys()});
    it->keys.move(axis == SDL_CONTROLLER_AXIS_LEFTX, value, out);
}

bool isFullscreenKey(const SDL_Keysym& key) {
    if (key.sym == SDLK_F11) return true;
    return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

bool isQuitKey(const SDL_Keysym& key) {
#ifdef __EMSCRIPTEN__
    (void)key;
    return false;
#else
    // KMOD_CTRL covers both Ctrl keys. `sym` follows the keyboard layout, so this is the key that
    // types q, wherever it sits.
    return key.sym == SDLK_q && (key.mod & KMOD_CTRL) != 0;
#endif
}

KeyCode keyCodeFromSdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_TAB:
        case SDLK_MENU:
        case SDLK_APPLICATION: return KeyCode::Menu;
        // Unmapped keys become Other and not None, so the game still hears their presses and
        // releases.
        default: return KeyCode::Other;
    }
}

// Sizes below 1 are raised to 1, because fromWindow divides by the window size.
void SdlEventTranslator::setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    _windowWidth = std::max(windowWidth, 1);
    _windowHeight = std::max(windowHeight, 1);
    _drawableWidth = std::max(drawableWidth, 1);
    _drawableHeight = std::max(drawableHeight, 1);
}

// Scales by the ratio of drawable to window and flips y: with an 800x600 window and a 1600x1200
// drawable, (100, 50) becomes (200, 1100).
Vec2 SdlEventTranslator::fromWindow(float x, float y) const {
    const float sx = float(_drawableWidth) / float(_windowWidth);
    const float sy = float(_drawableHeight) / float(_windowHeight);
    return {x * sx, float(_drawableHeight) - y * sy};
}

// Finger positions are fractions of the window, so its size plays no part: in a 1600x1200
// drawable, (0.25, 0.25) becomes (400, 900).
Vec2 SdlEventTranslator::fromNormalized(float x, float y) const {
    return {x * float(_drawableWidth), (1.0f - y) * float(_drawableHeight)};
}

// Tries ids from 0 upwards and returns the first that neither the held mouse nor a finger has:
// with the mouse down and fingers on 1 and 3 it gives 2.
int SdlEventTranslator::allocateId() const {
    for (int id = 0;; ++id) {
        bool used = _mouseDown && id == kMouseTouchId;
        for (const Finger& f : _fingers) used = used || f.id == id;
        if (!used) return id;
    }
}

// Each cancel goes out at the touch's last known position. With the state cleared, a later move or
// release of the same touch finds nothing and is dropped, so no end follows a cancel.
void SdlEventTranslator::cancelAllTouches(std::vector<PlatformEvent>& out) {
    if (_mouseDown) {
        out.push_back(touchEvent(PlatformEvent::Type::TouchCancelled, kMouseTouchId, _mouseLast));
        _mouseDown = false;
    }
    for (const Finger& f : _fingers) out.push_back(touchEvent(PlatformEvent::Type::TouchCancelled, f.id, f.last));
    _fingers.clear();
}

void SdlEventTranslator::setBackground(bool background, std::vector<PlatformEvent>& out) {
    if (background == _background) return;  // minimise + hide + will-enter-background all say the same
    _background = background;
    // Cancels go out ahead of EnterBackground, so the game sees its touches finish before it is
    // told to rest.
    if (background) cancelAllTouches(out);
    out.push_back(plainEvent(background ? PlatformEvent::Type::EnterBackground : PlatformEvent::Type::EnterForeground));
}

void SdlEventTranslator::translate(const SDL_Event& event, std::vector<PlatformEvent>& out) {
    using T = PlatformEvent::Type;
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: out.push_back(plainEvent(T::Quit)); break;

        case SDL_MOUSEBUTTONDOWN:
            // Touch screens speak through finger events; their synthesised mouse is noise.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (_mouseDown) break;
            // The press is dropped, not queued: the mouse touches again only with a new press
            // after that finger has lifted.
            if (std::any_of(_fingers.begin(), _fingers.end(), [](const Finger& f) { return f.id == kMouseTouchId; }))
                break;  // a finger holds id 0; the mouse waits for it
            _mouseDown = true;
            _mouseLast = fromWindow(float(event.button.x), float(event.button.y));
            out.push_back(touchEvent(T::TouchBegan, kMouseTouchId, _mouseLast));
            break;

        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            // Stored before the button check, so that a move and a late end both carry the newest
            // position.
            _mouseLast = fromWindow(float(event.motion.x), float(event.motion.y));
            if (!(event.motion.state & SDL_BUTTON_LMASK)) {
                // The release happened where we could not see it (another window grabbed the mouse).
                _mouseDown = false;
                out.push_back(touchEvent(T::TouchEnded, kMouseTouchId, _mouseLast));
                break;
            }
            out.push_back(touchEvent(T::TouchMoved, kMouseTouchId, _mouseLast));
            break;

        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            // The release may belong to a press that was ignored, or to a touch already ended by
            // the motion case or cancelled by the background.
            if (!_mouseDown) break;
            // SDL captures the mouse while a button is held, so this arrives even
            // outside the window, with coordinates past its edges.
            _mouseDown = false;
            _mouseLast = fromWindow(float(event.button.x), float(event.button.y));
            out.push_back(touchEvent(T::TouchEnded, kMouseTouchId, _mouseLast));
            break;

        case SDL_FINGERDOWN: {
            const auto& tf = event.tfinger;
            // Device and finger id together identify a finger, since two touch devices may use the
            // same finger ids.
            auto known = std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) {
                return f.device == tf.touchId && f.finger == tf.fingerId;
            });
            if (known != _fingers.end()) break;
            // The id stays with the finger until it lifts or is cancelled, even when a lower one
            // becomes free.
            Finger f{tf.touchId, tf.fingerId, allocateId(), fromNormalized(tf.x, tf.y)};
            _fingers.push_back(f);
            out.push_back(touchEvent(T::TouchBegan, f.id, f.last));
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const auto& tf = event.tfinger;
            auto it = std::find_if(_fingers.begin(), _fingers.end(),
                                   [&](const Finger& f) { return f.device == tf.touchId && f.finger == tf.fingerId; });
            if (it == _fingers.end()) break;  // its down went to another window or before we started
            it->last = fromNormalized(tf.x, tf.y);
            if (event.type == SDL_FINGERMOTION) {
                out.push_back(touchEvent(T::TouchMoved, it->id, it->last));
            } else {
                // The event is built before the erase, which invalidates `it`.
                out.push_back(touchEvent(T::TouchEnded, it->id, it->last));
                _fingers.erase(it);
            }
            break;
        }

        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) break;  // one press, one back step
            // Both shortcuts are tested before the general mapping, or Alt+Enter would also arrive
            // as Enter and F11 as Other.
            if (isFullscreenKey(event.key.keysym)) {
                // Switches on the press; the game never sees the key.
                if (event.type == SDL_KEYDOWN) out.push_back(plainEvent(T::ToggleFullscreen));
                break;
            }
            if (isQuitKey(event.key.keysym)) {
                if (event.type == SDL_KEYDOWN) out.push_back(plainEvent(T::Quit));
                break;
            }
            PlatformEvent e = plainEvent(event.type == SDL_KEYDOWN ? T::KeyPressed : T::KeyReleased);
            e.key = keyCodeFromSdl(event.key.keysym.sym);
            out.push_back(e);
            break;
        }

        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: setBackground(true, out); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: setBackground(false, out); break;
                // SdlPlatform::pollEvents reports this change itself through updateSizes and skips
                // translate, so this branch serves callers that feed events directly.
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    // The owner has set the new sizes before handing the event over.
                    PlatformEvent e = plainEvent(T::Resized);
                    // Taken from setSizes, since the event's own data is in window coordinates and
                    // not pixels.
                    e.size = Size(float(_drawableWidth), float(_drawableHeight));
                    out.push_back(e);
                    break;
                }
                case SDL_WINDOWEVENT_EXPOSED: out.push_back(plainEvent(T::Exposed)); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back(plainEvent(T::FocusLost)); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(plainEvent(T::FocusGained)); break;
                default: break;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const KeyCode code = keyCodeFromControllerButton(event.cbutton.button);
            if (code != KeyCode::None) out.push_back(keyEvent(event.type == SDL_CONTROLLERBUTTONDOWN, code));
            break;
        }
        case SDL_CONTROLLERAXISMOTION: stickMoved(event.caxis.which, event.caxis.axis, event.caxis.value, out); break;
        // In pollEvents SdlControllers has closed the controller by now, which does no harm here
        // because the stick is found by its instance id alone.
        case SDL_CONTROLLERDEVICEREMOVED: {
            // A stick held over when its controller went lets go of its keys.
            auto it = std::find_if(_sticks.begin(), _sticks.end(),
                                   [&](const Stick& st) { return st.controller == event.cdevice.which; });
            // There is no entry if the left stick never moved. The release comes before the erase
            // because the entry holds the record of the arrows still down.
            if (it != _sticks.end()) {
                it->keys.release(out);
                _sticks.erase(it);
            }
            break;
        }
        case SDL_APP_WILLENTERBACKGROUND: setBackground(true, out); break;
        case SDL_APP_DIDENTERFOREGROUND: setBackground(false, out); break;

        default: break;
    }
}

}  // namespace eng
