#pragma once

#include <vector>

#include "scene/Scene.h"
#include "ui/MenuItem.h"

namespace eng {

class EventListenerTouchOneByOne;

// Holds MenuItems and turns taps into their callbacks. The menu covers the screen
// (content size = visible size) at (0, 0) with anchor (0, 0), so items placed in it
// are placed in screen coordinates unless the menu's parents move it.
//
// Touches come through a swallowing one-by-one listener with scene-graph priority:
// of two menus the front-most one gets a touch first, and a touch it claims reaches
// nobody behind. A touch is claimed only when it lands on an item (the front-most
// enabled, visible item whose own box, however rotated or scaled, holds the point),
// while the menu is enabled, running and shown with all its parents. The item under
// the finger is selected as the finger moves; the one under it at release is
// activated. A cancelled touch activates nothing.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // The item a touch at this screen point would hit, or null.
    MenuItem* itemAt(const Vec2& screenPoint);

    void onEnter() override;
    void onExit() override;

protected:
    Menu() = default;
    ~Menu() override;

private:
    bool initWithArray(const std::vector<MenuItem*>& items);
    bool shownOnStage() const;
    void select(MenuItem* item);
    void endTouch();

    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch, bool cancelled);

    EventListenerTouchOneByOne* _listener = nullptr;
    MenuItem* _selectedItem = nullptr;  // retained while the finger is on it
    int _touchId = -1;                  // the finger being followed, -1 for none
    bool _enabled = true;
};

}  // namespace eng
