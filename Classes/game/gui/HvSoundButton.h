#pragma once

#include "game/gui/HvSwitchButton.h"

// The sound-effects switch as a toggle.
class HvSoundButton : public HvSwitchButton {
public:
    static HvSoundButton* create();

protected:
    HvSoundButton();
};
