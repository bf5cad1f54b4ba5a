#pragma once

#include "game/gui/HvWindow.h"

// Opened by the HUD's pause button and the back key: the sound and music toggles, a
// quit button to the level selection and a close icon; a tap outside closes it.
class HvGamePauseWindow : public HvWindow {
public:
    enum Buttons { BTN_CLOSE = 0, BTN_QUIT = 1 };

    static HvGamePauseWindow* create();
    bool init() override;
    void btnOnPress(eng::MenuItem* item);
    eng::MenuItem* createTextBtn(const char* text, int tag);
    eng::MenuItem* createCloseBtn();
    bool closesOnBack() const override { return true; }

protected:
    HvGamePauseWindow() = default;
};
