/*
 * Follows one finger at a time over the menu's items and activates the one it is lifted from. The
 * three listener callbacks share _touchId and _selectedItem: touchBegan sets both, touchMoved
 * changes the selection, and touchEnded clears both before it activates anything. Leaving the
 * stage or disabling the menu clears them through the same endTouch, so a later move or release of
 * that finger matches nothing.
 */
#include "ui/Menu.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"

namespace eng {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    setPosition(Vec2(0, 0));
    for (MenuItem* item : items)
        if (item) addChild(item);

    // The lambdas hold a bare pointer to the menu, so the listener has to leave the dispatcher
    // before the menu is gone; the destructor sees to that.
    _listener = EventListenerTouchOneByOne::createForControl(
        [this](Touch* t) { return touchBegan(t); }, [this](Touch* t) { touchMoved(t); },
        [this](Touch* t, bool cancelled) { touchEnded(t, cancelled); });
    // The menu's own reference keeps the listener alive while it is unregistered, so that onEnter
    // can register the same one again.
    _listener->retain();
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(_listener, this);
    return true;
}

Menu::~Menu() {
    Director::instance().getEventDispatcher().removeEventListener(_listener);
    _listener->release();
    if (_selectedItem) _selectedItem->release();
}

void Menu::onEnter() {
    Layer::onEnter();
    // Clean-up on an earlier removal took the listener away; a menu put back works again.
    if (!_listener->isRegistered())
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(_listener, this);
}

void Menu::onExit() {
    // The finger's end will not reach a menu off stage.
    endTouch();
    Layer::onExit();
}

void Menu::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) endTouch();
}

bool Menu::shownOnStage() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return isRunning();
}

MenuItem* Menu::itemAt(const Vec2& screenPoint) {
    // The reverse walk finds the front-most item only if the children are in drawing order, which
    // may have changed since they were last sorted. Hidden or disabled items are passed over, so
    // one behind them can be hit.
    sortAllChildren();
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->coversPoint(screenPoint)) return item;
    }
    return nullptr;
}

// Returning early for the same item keeps retain and release paired, and spares the item repeated
// selected() calls while the finger moves within it. The reference held here keeps the item valid
// for unselected() even if it is removed from the menu meanwhile.
void Menu::select(MenuItem* item) {
    if (item == _selectedItem) return;
    if (_selectedItem) {
        _selectedItem->unselected();
        _selectedItem->release();
    }
    _selectedItem = item;
    if (_selectedItem) {
        _selectedItem->retain();
        _selectedItem->selected();
    }
}

void Menu::endTouch() {
    select(nullptr);
    _touchId = -1;
}

bool Menu::touchBegan(Touch* touch) {
    if (_touchId != -1 || !_enabled || !shownOnStage()) return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    _touchId = touch->getId();
    select(item);
    return true;
}

// Sliding off every item selects null but keeps the finger, so sliding back, or onto another item,
// selects again.
void Menu::touchMoved(Touch* touch) {
    if (touch->getId() != _touchId) return;
    select(itemAt(touch->getLocation()));
}

void Menu::touchEnded(Touch* touch, bool cancelled) {
    if (touch->getId() != _touchId) return;
    // The hit is looked up afresh at release: a touch that began on one item and ends on another
    // activates the second.
    MenuItem* hit = (!cancelled && _enabled && shownOnStage()) ? itemAt(touch->getLocation()) : nullptr;
    endTouch();
    if (!hit) return;
    // The callback may take the menu off the stage (or replace the scene).
    retain();
    hit->activate();
    release();
}

}  // namespace eng
