#pragma once

#include "base/Types.h"
#include "scene/Node.h"

namespace eng {
class MenuItem;
}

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

    // `rect` is the window's own area in its coordinates; taps outside it close the window.
    void addClosingBounds(eng::Rect rect);
    void onBoundsPressed(eng::MenuItem* item);
    void createClosingBounds();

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

    bool _hasFocus = false;
    bool _disabled = false;
    bool _hasClosingBounds = false;
    eng::Rect _closingRect;
};
