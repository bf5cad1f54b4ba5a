/*
 * Provides a sprite that shows a picture file, and a button that turns one finger's touch into
 * callback events. The button's pictures are child sprites, and showCurrentPicture picks the
 * visible one from _enabled and _highlighted. Its touch handlers first check or set _touchId, then
 * update the highlight and the picture, and call notify last, so the callback sees the button in
 * its new state. Registration of the listener follows _touchEnabled and is renewed in onEnter.
 */
#include "ui/Widget.h"

#include "base/Director.h"
#include "base/Log.h"
#include "input/EventDispatcher.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "ui/StatePictures.h"
#include "ui/TouchBox.h"

namespace eng {

// --- ImageView

ImageView* ImageView::create() {
    // Starts with no texture and an empty rect; the overload taking a file builds on this and then
    // loads its picture.
    auto* view = new ImageView();
    view->initWithTexture(nullptr, Rect());
    view->autorelease();
    return view;
}

ImageView* ImageView::create(const std::string& file) {
    ImageView* view = create();
    view->loadTexture(file);
    return view;
}

void ImageView::loadTexture(const std::string& file) { setSpriteFrame(TextureCache::instance().frame(file)); }

// --- Button

Button* Button::create(const std::string& normalFile, const std::string& pressedFile, const std::string& disabledFile) {
    auto* button = new Button();
    if (!button->initWithFiles(normalFile, pressedFile, disabledFile)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool Button::initWithFiles(const std::string& normalFile, const std::string& pressedFile,
                           const std::string& disabledFile) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    if (normalFile.empty()) log("Button::create: no normal picture given; the button has no size and takes no touches");
    _normalImage = addPicture(normalFile);
    _pressedImage = addPicture(pressedFile);
    _disabledImage = addPicture(disabledFile);
    // The normal picture alone sets the size. With one of 100 x 40 all three pictures are placed
    // at (50, 20), whatever their own sizes.
    setContentSize(_normalImage ? _normalImage->getContentSize() : Size());
    // Pictures of another size than the normal one sit centred on its box.
    for (Sprite* picture : {_normalImage, _pressedImage, _disabledImage})
        if (picture) picture->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    showCurrentPicture();

    _listener = EventListenerTouchOneByOne::createForControl(
        [this](Touch* t) { return touchBegan(t); }, [this](Touch* t) { touchMoved(t); },
        [this](Touch* t, bool cancelled) { touchEnded(t, cancelled); });
    // setTouchEnabled asks the listener whether it is registered, so the listener must exist by
    // then. The button's own reference keeps it alive through later removals, ready to be
    // registered again.
    _listener->retain();
    setTouchEnabled(true);
    return true;
}

Button::~Button() {
    Director::instance().getEventDispatcher().removeEventListener(_listener);
    _listener->release();
}

Sprite* Button::addPicture(const std::string& file) {
    // An empty name means no such picture. The null is kept in the member, and showStatePicture
    // then falls back to the normal one.
    if (file.empty()) return nullptr;
    Sprite* picture = Sprite::create(file);
    addChild(picture);
    return picture;
}

void Button::showCurrentPicture() {
    showStatePicture(_normalImage, _pressedImage, _disabledImage, _enabled, _highlighted);
}

// The isRegistered checks make repeated calls harmless, as the listener is neither added nor
// removed twice. Turning touch off in mid-press forgets the finger and the highlight, and the
// callback is not told.
void Button::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    EventDispatcher& dispatcher = Director::instance().getEventDispatcher();
    if (enabled && !_listener->isRegistered()) dispatcher.addEventListenerWithSceneGraphPriority(_listener, this);
    if (!enabled && _listener->isRegistered()) {
        dispatcher.removeEventListener(_listener);
        _touchId = -1;
        _highlighted = false;
        showCurrentPicture();
    }
}

// Unlike setTouchEnabled(false), this keeps _touchId: the finger is still followed, its moves are
// reported without a highlight, and lifting it while the button is disabled reports Canceled.
void Button::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) _highlighted = false;
    showCurrentPicture();
}

void Button::onEnter() {
    Node::onEnter();
    // Clean-up on an earlier removal took the listener away; a button put back works again.
    if (_touchEnabled && !_listener->isRegistered())
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(_listener, this);
}

void Button::onExit() {
    // The finger's end will not reach a button off stage.
    _touchId = -1;
    _highlighted = false;
    showCurrentPicture();
    Node::onExit();
}

// Each ancestor is checked because a node's own visible flag says nothing about a hidden parent.
bool Button::shownOnStage() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return isRunning();
}

bool Button::contains(const Vec2& screenPoint) const {
    return touchBoxCovers(getContentSize(), getNodeToWorldTransform(), _minTouch, screenPoint);
}

void Button::notify(TouchEventType type) {
    if (!_callback) return;
    // The callback may remove the button, or replace itself.
    retain();
    // The copy keeps the function and whatever it captured alive until the call returns, even if
    // addTouchEventListener swaps the member.
    Callback callback = _callback;
    callback(this, type);
    release();
}

bool Button::touchBegan(Touch* touch) {
    // A second finger is refused while the first is down. Returning false leaves the touch
    // unclaimed.
    if (_touchId != -1 || !_enabled || !shownOnStage() || !contains(touch->getLocation())) return false;
    _touchId = touch->getId();
    _highlighted = true;
    showCurrentPicture();
    // The button may be destroyed once notify has released it, so no member may be used after this
    // call; the same holds for the other handlers.
    notify(TouchEventType::Began);
    return true;
}

// Moved is reported outside the box too. A finger that slides off turns the highlight off, and
// sliding back turns it on again.
void Button::touchMoved(Touch* touch) {
    if (touch->getId() != _touchId) return;
    _highlighted = _enabled && contains(touch->getLocation());
    showCurrentPicture();
    notify(TouchEventType::Moved);
}

void Button::touchEnded(Touch* touch, bool cancelled) {
    if (touch->getId() != _touchId) return;
    // Decided before the state is cleared and the callback runs. A finger lifted inside the box of
    // a button that was hidden or disabled during the press gives Canceled, not Ended.
    const bool inside = !cancelled && _enabled && shownOnStage() && contains(touch->getLocation());
    _touchId = -1;
    _highlighted = false;
    showCurrentPicture();
    notify(inside ? TouchEventType::Ended : TouchEventType::Canceled);
}

}  // namespace eng
