#include "game/gui/HvSoundButton.h"

#include "KrAppSettings.h"
#include "game/gui/HvGuiIcons.h"
#include "ui/Widget.h"

HvSoundButton* HvSoundButton::create() {
    auto* button = new (std::nothrow) HvSoundButton();
    if (!button) return nullptr;
    return eng::createAutoreleased(button, eng::ImageView::create(HvGuiIcons::SHEET),
                                   eng::ImageView::create(HvGuiIcons::SHEET));
}

bool HvSoundButton::init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) {
    if (!inactiveImage || !activeImage) return false;
    inactiveImage->setTextureRect(HvGuiIcons::SOUND_OFF);
    activeImage->setTextureRect(HvGuiIcons::SOUND_ON);
    if (!HvStateButton::init(inactiveImage, activeImage)) return false;
    setIsActive(KrAppSettings::instance()->isSoundEnabled());
    return true;
}

void HvSoundButton::onStateChange() {
    KrAppSettings* settings = KrAppSettings::instance();
    if (_isActive != settings->isSoundEnabled()) settings->setSoundEnabled(_isActive);
}
