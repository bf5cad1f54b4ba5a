/*
 * Stacks two icons and an invisible touch button on one centre and shows the state through the
 * icons' opacity. A finished touch runs btnPressed, which flips the state through setIsActive, and
 * that calls onStateChange only when the state really changes.
 */
#include "game/gui/HvStateButton.h"

#include "KrSoundManager.h"
#include "ui/Widget.h"

namespace {
constexpr float kCell = 96.0f;
// The touch button's picture: a plain square stretched over the icon.
const char* const kTouchPicture = "pixel.png";
}  // namespace

bool HvStateButton::init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) {
    if (!eng::Node::init() || !inactiveImage || !activeImage) return false;

    _inactiveImage = inactiveImage;
    _inactiveImage->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _inactiveImage->setPosition(0, 0);
    addChild(_inactiveImage);
    _inactiveImage->setScale(_inactiveImage->getContentSize().height / kCell);

    _activeImage = activeImage;
    // Hidden to match _isActive starting as false. setIsActive does nothing when asked for the
    // state it already has, so a mismatch here would stay on screen.
    _activeImage->setOpacity(0);
    _activeImage->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _activeImage->setPosition(0, 0);
    addChild(_activeImage);
    _activeImage->setScale(_activeImage->getContentSize().height / kCell);

    const eng::Size icon = _inactiveImage->getContentSize();
    _touchArea = eng::Button::create(kTouchPicture);
    if (!_touchArea) return false;
    const eng::Size px = _touchArea->getContentSize();
    // Stretches the touch picture to the icon's drawn size: a 96-wide icon at scale 1 over a
    // 4-wide picture gives 24. An empty picture is left alone, as it would divide by zero.
    if (px.width > 0 && px.height > 0)
        _touchArea->setScale(icon.width * _inactiveImage->getScaleX() / px.width,
                             icon.height * _inactiveImage->getScaleY() / px.height);
    // Hidden by opacity, not by visibility, so it goes on taking touches.
    _touchArea->setOpacity(0);
    _touchArea->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _touchArea->setPosition(0, 0);
    _touchArea->setTouchEnabled(true);
    _touchArea->addTouchEventListener([this](eng::Ref*, eng::TouchEventType type) {
        if (type == eng::TouchEventType::Ended) btnPressed();
    });
    addChild(_touchArea);

    setContentSize(icon);
    return true;
}

void HvStateButton::setIsActive(bool active) {
    // The flag and both opacities are set before the call, so onStateChange sees the finished new
    // state.
    if (active && !_isActive) {
        _isActive = true;
        _inactiveImage->setOpacity(0);
        _activeImage->setOpacity(255);
        onStateChange();
    } else if (!active && _isActive) {
        _isActive = false;
        _inactiveImage->setOpacity(255);
        _activeImage->setOpacity(0);
        onStateChange();
    }
}

void HvStateButton::btnPressed() {
    setIsActive(!_isActive);
    // After the change: switching sound off is silent, switching it on clicks.
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
}
