/*
 * Ties the general switch button to the music setting: its two icons, its getter and its setter.
 */
#include "game/gui/HvMusicButton.h"

HvMusicButton* HvMusicButton::create() { return createWithIcons(new (std::nothrow) HvMusicButton()); }

HvMusicButton::HvMusicButton()
    : HvSwitchButton({HvGuiIcons::MUSIC_OFF, HvGuiIcons::MUSIC_ON, &KrAppSettings::isMusicEnabled,
                      &KrAppSettings::setMusicEnabled}) {}
