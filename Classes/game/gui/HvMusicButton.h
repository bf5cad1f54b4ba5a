#pragma once

#include "game/gui/HvStateButton.h"

// The music switch as a toggle.
class HvMusicButton : public HvStateButton {
public:
    static HvMusicButton* create();
    bool init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) override;
    void onStateChange() override;

protected:
    HvMusicButton() = default;
};
