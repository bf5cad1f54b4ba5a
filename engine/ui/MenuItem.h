#pragma once

#include <functional>

#include "scene/Node.h"

namespace eng {

// A tappable entry of a Menu, shown by up to three pictures: normal, selected (while
// the finger is on it) and disabled. A picture is any node with a content size (a
// sprite, or a node holding a sprite and a label); the item takes the normal picture's
// size, and each picture becomes a child at (0, 0) with anchor (0, 0), filling the
// item's box. Missing selected or disabled pictures fall back to the normal one.
// The item's anchor is its centre; its opacity and colour reach its pictures.
class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    // `normal` is required (null gives null and a message); `selected` may be null.
    static MenuItem* create(Node* normal, Node* selected, Callback callback);
    static MenuItem* create(Node* normal, Node* selected, Node* disabled, Callback callback);

    // A disabled item shows its disabled picture and ignores taps and activate().
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // The finger is on it / has left it.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return _selected; }
    // Calls the callback (when enabled).
    virtual void activate();
    void setCallback(Callback callback) { _callback = std::move(callback); }

    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    // The item's box in its parent's (the menu's) coordinates.
    Rect rect() const { return getBoundingBox(); }
    // Taps count within at least this size on screen (world units), centred on the item,
    // however small its picture; (0, 0), the default, is the picture's own box.
    void setMinTouchSize(const Size& onScreen) { _minTouch = onScreen; }
    const Size& minTouchSize() const { return _minTouch; }
    // Whether a tap at this screen point falls within the item's touch box.
    bool coversPoint(const Vec2& screenPoint) const;

protected:
    MenuItem();

private:
    bool initWithPictures(Node* normal, Node* selected, Node* disabled, Callback callback);
    void showCurrentPicture();

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
    Callback _callback;
    bool _enabled = true;
    bool _selected = false;
    Size _minTouch;
};

}  // namespace eng
