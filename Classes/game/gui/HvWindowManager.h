#pragma once

#include <cstdint>
#include <deque>

#include "KrSingleton.h"
#include "platform/Platform.h"

class HvWindow;
class HvWindowsContainer;

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// The stack of open modal windows over the current container. The top window has the
// focus; a black shade lies under all windows while any is open, and the container is
// paused once per window shown and resumed when the last one has gone.
class HvWindowManager : public KrSingleton<HvWindowManager> {
public:
    static constexpr uint8_t SHADE_OPACITY = 128;
    static constexpr float SHADE_FADE_TIME = 0.2f;

    // Makes `container` the host of the windows shown from now on. Windows still on the
    // stack belong to the previous container's scene and are forgotten.
    void setContainer(HvWindowsContainer* container);
    // Called as a container goes away: if it is the current one, the manager is left
    // with no container and an empty stack (its windows go with it).
    static void forgetContainer(HvWindowsContainer* container);
    void showWindow(HvWindow* window);
    void closeWindow(HvWindow* window);
    // Gives the focus to the new top window after the top window has closed.
    void checkFocus();
    // A key for the top window's focus ring; false when no window is open or it did not use it.
    bool onKey(eng::KeyCode code);

    const std::deque<HvWindow*>& windows() const { return _windows; }
    HvWindow* currentWindow() const { return _currentWindow; }
    eng::Sprite* shade() const { return _shade; }
    HvWindowsContainer* container() const { return _container; }

private:
    friend class KrSingleton<HvWindowManager>;
    HvWindowManager();
    ~HvWindowManager();
    HvWindowManager(const HvWindowManager&) = delete;
    HvWindowManager& operator=(const HvWindowManager&) = delete;

    void fadeOutShade();
    void onLastWindowClosed();

    eng::Node* _layer = nullptr;
    std::deque<HvWindow*> _windows;  // bottom first; not owned (the node tree owns them)
    HvWindow* _currentWindow = nullptr;
    eng::Sprite* _shade = nullptr;  // retained
    HvWindowsContainer* _container = nullptr;
};
