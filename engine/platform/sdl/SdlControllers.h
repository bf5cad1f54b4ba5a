#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace eng {

// The game controllers that are plugged in, opened as they arrive and closed as they go, so
// that SDL sends their buttons and sticks as controller events (SdlEventTranslator turns
// those into keys). Needs SDL's game controller subsystem.
class SdlControllers {
public:
    SdlControllers() = default;
    ~SdlControllers() { closeAll(); }
    SdlControllers(const SdlControllers&) = delete;
    SdlControllers& operator=(const SdlControllers&) = delete;

    // Opens or closes on SDL_CONTROLLERDEVICEADDED and SDL_CONTROLLERDEVICEREMOVED; the rest is ignored.
    void handle(const SDL_Event& event);
    void closeAll();
    size_t openCount() const { return _open.size(); }

private:
    struct Open {
        int32_t id;  // SDL_JoystickID
        _SDL_GameController* controller;
    };
    std::vector<Open> _open;
};

}  // namespace eng
