#pragma once

#include "scene/Node.h"

namespace eng {
class Button;
class ImageView;
}  // namespace eng

// A two-state icon toggle: shows one of two icons and flips on the end of a touch.
// The node's origin is the icon's centre and its size the icon's, so callers place it
// by its centre. The touch area is exactly the icon, so neighbouring toggles never
// take each other's taps.
class HvStateButton : public eng::Node {
public:
    virtual bool init(eng::ImageView* inactiveImage, eng::ImageView* activeImage);
    // Called after every change of the state.
    virtual void onStateChange() = 0;

    void setIsActive(bool active);
    bool isActive() const { return _isActive; }
    void btnPressed();

    eng::ImageView* inactiveImage() const { return _inactiveImage; }
    eng::ImageView* activeImage() const { return _activeImage; }
    eng::Button* touchArea() const { return _touchArea; }

protected:
    HvStateButton() = default;

    bool _isActive = false;
    eng::ImageView* _inactiveImage = nullptr;
    eng::ImageView* _activeImage = nullptr;
    eng::Button* _touchArea = nullptr;
};
