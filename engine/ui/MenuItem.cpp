/*
 * Builds a menu entry from ready-made picture nodes and keeps two flags, _enabled and _selected,
 * that decide which picture is visible. Each change of a flag ends in showCurrentPicture, so flags
 * and pictures stay in step. The owning Menu finds an item through coversPoint, marks it with
 * selected() and unselected(), and fires it with activate().
 */
#include "ui/MenuItem.h"

#include "base/Log.h"
#include "ui/StatePictures.h"
#include "ui/TouchBox.h"

namespace eng {

MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

MenuItem* MenuItem::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItem* MenuItem::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new MenuItem();
    if (!item->initWithPictures(normal, selected, disabled, std::move(callback))) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

// All checks come before the first change to a picture, so a refused set of pictures is left as it
// was given, with no parent added.
bool MenuItem::initWithPictures(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!Node::init()) return false;
    if (!normal) {
        log("MenuItem::create: the normal picture is missing (null)");
        return false;
    }
    for (Node* picture : {normal, selected, disabled}) {
        if (picture && picture->getParent()) {
            log("MenuItem::create: a picture already has a parent; give each item pictures of its own");
            return false;
        }
    }
    // Null for both selected and disabled is allowed, which is why that pair is compared only when
    // selected is set. The same node twice would be added as a child twice.
    if (normal == selected || normal == disabled || (selected && selected == disabled)) {
        log("MenuItem::create: the same node was given as two pictures; pass null for 'same as normal'");
        return false;
    }
    _normalImage = normal;
    _selectedImage = selected;
    _disabledImage = disabled;
    _callback = std::move(callback);
    setContentSize(normal->getContentSize());
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (Node* picture : {normal, selected, disabled}) {
        if (!picture) continue;
        // Pictures are aligned at the item's origin, not centred, so one larger than the normal
        // picture sticks out on the far sides only.
        picture->setAnchorPoint(Vec2(0, 0));
        picture->setPosition(Vec2(0, 0));
        addChild(picture);
    }
    showCurrentPicture();
    return true;
}

void MenuItem::showCurrentPicture() {
    showStatePicture(_normalImage, _selectedImage, _disabledImage, _enabled, _selected);
}

void MenuItem::setEnabled(bool enabled) {
    _enabled = enabled;
    // Without this, an item disabled under the finger would come back showing its selected picture
    // when enabled again.
    if (!enabled) _selected = false;
    showCurrentPicture();
}

void MenuItem::selected() {
    if (!_enabled) return;
    _selected = true;
    showCurrentPicture();
}

void MenuItem::unselected() {
    _selected = false;
    showCurrentPicture();
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may remove the item (and its menu) from the scene.
    retain();
    // Runs a copy, because the callback may call setCallback on this item and so replace the
    // function that is still executing.
    Callback callback = _callback;
    callback(this);
    release();
}

// The point is taken back into the item's own coordinates, so rotation and scale are accounted
// for. A 40 x 40 item at scale 0.5 with a minimum of 44 x 44 gets a box of 88 x 88 from -24 to 64,
// which is 44 on screen.
bool MenuItem::coversPoint(const Vec2& screenPoint) const {
    return touchBoxCovers(getContentSize(), getNodeToWorldTransform(), _minTouch, screenPoint);
}

}  // namespace eng
