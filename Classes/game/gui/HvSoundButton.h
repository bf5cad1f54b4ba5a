#pragma once

#include "game/gui/HvStateButton.h"

// The sound-effects switch as a toggle.
class HvSoundButton : public HvStateButton {
public:
    static HvSoundButton* create();
    bool init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) override;
    void onStateChange() override;

protected:
    HvSoundButton() = default;
};
