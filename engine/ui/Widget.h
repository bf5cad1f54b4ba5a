#pragma once

#include <functional>
#include <string>

#include "scene/Sprite.h"

namespace eng {

class EventListenerTouchOneByOne;
class Touch;

enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };

// A picture from a file (through the TextureCache), anchored at its centre. It is a
// Sprite, so setTextureRect (pixels, top-left origin) shows one cell of a sheet and
// makes that cell the content size. A file that cannot be loaded is reported and
// shown as the checkered stand-in.
class ImageView : public Sprite {
public:
    static ImageView* create();
    static ImageView* create(const std::string& file);
    // Shows the whole of another picture.
    void loadTexture(const std::string& file);

protected:
    ImageView() = default;
};

// A picture that reports touches: Began when a touch lands inside its box (the normal
// picture's size, scaled and turned with the node), Moved while the finger stays down,
// then Ended if it is lifted inside the box, Canceled if outside or when the touch is
// cancelled. While pressed the pressed picture shows (if the finger is inside); a
// disabled button shows its disabled picture and ignores touches. Missing pressed or
// disabled pictures fall back to the normal one.
//
// Touch is on from the start: a one-by-one, swallowing listener with scene-graph
// priority, so the front-most button wins and what it claims goes no further. Only
// visibility counts, its own and its parents': a button of opacity 0 still works.
class Button : public Node {
public:
    using Callback = std::function<void(Ref*, TouchEventType)>;

    static Button* create(const std::string& normalFile, const std::string& pressedFile = "",
                          const std::string& disabledFile = "");

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // True while a touch it took is down inside it.
    bool isHighlighted() const { return _highlighted; }
    void addTouchEventListener(Callback callback) { _callback = std::move(callback); }
    // Touches count within at least this size on screen (world units), centred on the
    // button, however small its picture; (0, 0), the default, is the picture's own box.
    void setMinTouchSize(const Size& onScreen) { _minTouch = onScreen; }
    const Size& minTouchSize() const { return _minTouch; }
    // Whether a touch at this screen point falls within the button's touch box.
    bool contains(const Vec2& screenPoint) const;

    Sprite* getNormalImage() const { return _normalImage; }
    Sprite* getPressedImage() const { return _pressedImage; }
    Sprite* getDisabledImage() const { return _disabledImage; }

    void onEnter() override;
    void onExit() override;

protected:
    Button() = default;
    ~Button() override;

private:
    bool initWithFiles(const std::string& normalFile, const std::string& pressedFile, const std::string& disabledFile);
    Sprite* addPicture(const std::string& file);
    void showCurrentPicture();
    bool shownOnStage() const;
    void notify(TouchEventType type);
    void touchEnded(Touch* touch, bool cancelled);

    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);

    Sprite* _normalImage = nullptr;
    Sprite* _pressedImage = nullptr;
    Sprite* _disabledImage = nullptr;
    EventListenerTouchOneByOne* _listener = nullptr;
    Callback _callback;
    int _touchId = -1;  // the finger it took, -1 for none
    bool _touchEnabled = false;
    bool _enabled = true;
    Size _minTouch;
    bool _highlighted = false;
};

}  // namespace eng
