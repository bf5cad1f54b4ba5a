/*
 * Ties the general switch button to the sound setting: its two icons, its getter and its setter.
 */
#include "game/gui/HvSoundButton.h"

HvSoundButton* HvSoundButton::create() { return createWithIcons(new (std::nothrow) HvSoundButton()); }

HvSoundButton::HvSoundButton()
    : HvSwitchButton({HvGuiIcons::SOUND_OFF, HvGuiIcons::SOUND_ON, &KrAppSettings::isSoundEnabled,
                      &KrAppSettings::setSoundEnabled}) {}
