#pragma once

#include "game/gui/HvSwitchButton.h"

// The music switch as a toggle.
class HvMusicButton : public HvSwitchButton {
public:
    static HvMusicButton* create();

protected:
    HvMusicButton();
};
