#pragma once

#include <functional>

#include "base/Types.h"
#include "platform/Platform.h"
#include "scene/Node.h"

namespace eng {
class MenuItem;
}
class HvFocusRing;

// Base of every modal window. The window manager places a window's origin at the
// screen centre; subclasses lay out their content around it. A window that registers
// closing bounds is closed by a tap anywhere around its own rectangle.
class HvWindow : public eng::Node {
public:
    bool init() override;

    // Closes this window through the window manager.
    void close();

    virtual void onLooseFocus();
    virtual void onGetFocus();
    virtual void setDisabled(bool disabled);
    // Whether the back key may close this window (it has a close button of its own);
    // windows that can only be left through their buttons say no.
    virtual bool closesOnBack() const { return false; }
    // Whether the menu key, which opened this window, shuts it again.
    virtual bool closesOnMenu() const { return false; }

    // `rect` is the window's own area in its coordinates; taps outside it close the window.
    void addClosingBounds(eng::Rect rect);
    void onBoundsPressed(eng::MenuItem* item);
    void createClosingBounds();

    // Keys and pads in the window: the arrows move the focus ring between its controls, Enter
    // and Space press the one in focus (the first key only shows the ring). True when used.
    bool onKey(eng::KeyCode code);
    // Null while the window has no control the ring can rest on.
    HvFocusRing* focusRing() const { return _focusRing; }

    bool hasFocus() const { return _hasFocus; }
    bool isDisabled() const { return _disabled; }
    bool hasClosingBounds() const { return _hasClosingBounds; }
    const eng::Rect& closingRect() const { return _closingRect; }

protected:
    HvWindow() = default;

    // The window's panel: the button picture stretched to half the visible width and `height`
    // (a share of the visible height), then `stretchY` times as tall, centred across the
    // window's origin with its lower edge `below` (a share of its unstretched height) under
    // it. The window takes the panel's size; the panel's rectangle comes back.
    eng::Rect addPanel(float height, float stretchY, float below);
    // A control the focus ring can rest on, pressed as a tap would; the first one added has
    // the focus when the window opens.
    void addFocusTarget(eng::MenuItem* item);
    void addFocusTarget(eng::Node* target, std::function<void()> press);

    bool _hasFocus = false;
    bool _disabled = false;
    bool _hasClosingBounds = false;
    eng::Rect _closingRect;
    HvFocusRing* _focusRing = nullptr;
};
