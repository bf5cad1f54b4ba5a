#include "game/gui/HvMusicButton.h"

#include "KrAppSettings.h"
#include "game/gui/HvGuiIcons.h"
#include "ui/Widget.h"

HvMusicButton* HvMusicButton::create() {
    auto* button = new (std::nothrow) HvMusicButton();
    if (!button) return nullptr;
    return eng::createAutoreleased(button, eng::ImageView::create(HvGuiIcons::SHEET),
                                   eng::ImageView::create(HvGuiIcons::SHEET));
}

bool HvMusicButton::init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) {
    if (!inactiveImage || !activeImage) return false;
    inactiveImage->setTextureRect(HvGuiIcons::MUSIC_OFF);
    activeImage->setTextureRect(HvGuiIcons::MUSIC_ON);
    if (!HvStateButton::init(inactiveImage, activeImage)) return false;
    setIsActive(KrAppSettings::instance()->isMusicEnabled());
    return true;
}

void HvMusicButton::onStateChange() {
    KrAppSettings* settings = KrAppSettings::instance();
    if (_isActive != settings->isMusicEnabled()) settings->setMusicEnabled(_isActive);
}
