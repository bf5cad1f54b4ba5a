/*
 * Binds a state button to one setting through member pointers, reading it in init and writing it
 * in onStateChange.
 */
#include "game/gui/HvSwitchButton.h"

bool HvSwitchButton::init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) {
    if (!inactiveImage || !activeImage) return false;
    // The icons are cut first because the base init measures them.
    inactiveImage->setTextureRect(_switch.offIcon);
    activeImage->setTextureRect(_switch.onIcon);
    if (!HvStateButton::init(inactiveImage, activeImage)) return false;
    setIsActive((KrAppSettings::instance()->*_switch.isOn)());
    return true;
}

void HvSwitchButton::onStateChange() {
    KrAppSettings* settings = KrAppSettings::instance();
    // When init sets the starting state the values already agree, so nothing is written.
    if (_isActive != (settings->*_switch.isOn)()) (settings->*_switch.turn)(_isActive);
}
