/*
 * Keeps one open SDL handle per attached controller, matched by instance id: an added event opens
 * it, a removed event closes it, and closeAll closes whatever is left.
 */
#include "platform/sdl/SdlControllers.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <type_traits>

static_assert(std::is_same_v<SDL_GameController, _SDL_GameController>, "SDL_GameController as the header declares it");
static_assert(std::is_same_v<SDL_JoystickID, int32_t>, "SDL_JoystickID as the header declares it");

namespace eng {

void SdlControllers::handle(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // The event names a device index; once open the controller is known by its instance id.
        SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
        if (!controller) {
            std::fprintf(stderr, "a game controller was plugged in but cannot be used: %s\n", SDL_GetError());
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        // The id can be read only from an open controller, so the open comes first and a duplicate
        // is undone by one close.
        const bool known = std::any_of(_open.begin(), _open.end(), [&](const Open& o) { return o.id == id; });
        if (known)
            SDL_GameControllerClose(controller);  // opened once already: SDL counts the opens
        else
            _open.push_back(Open{id, controller});
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        // Here `which` is already the instance id, unlike in the added event, so it compares
        // directly.
        auto it = std::find_if(_open.begin(), _open.end(), [&](const Open& o) { return o.id == event.cdevice.which; });
        if (it == _open.end()) return;
        SDL_GameControllerClose(it->controller);
        _open.erase(it);
    }
}

// Clearing the list lets the destructor follow an explicit closeAll without closing a handle
// twice.
void SdlControllers::closeAll() {
    for (const Open& o : _open) SDL_GameControllerClose(o.controller);
    _open.clear();
}

}  // namespace eng
