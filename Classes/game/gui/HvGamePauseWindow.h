#pragma once

#include "game/gui/HvWindow.h"

class HvLanguageButton;

// Opened by the HUD's pause button and the back key: the sound, music and language
// toggles, a quit button to the level selection and a close icon; a tap outside closes it.
// Switching the language writes this window's and the HUD's texts anew; every other
// screen and window takes the new language when it is made.
class HvGamePauseWindow : public HvWindow {
public:
    enum Buttons { BTN_CLOSE = 0, BTN_QUIT = 1 };

    static HvGamePauseWindow* create();
    bool init() override;
    void btnOnPress(eng::MenuItem* item);
    eng::MenuItem* createTextBtn(const char* text, int tag);
    eng::MenuItem* createCloseBtn();
    bool closesOnBack() const override { return true; }
    HvLanguageButton* languageButton() const { return _language; }
    eng::MenuItem* quitButton() const { return _quit; }

protected:
    HvGamePauseWindow() = default;

private:
    void relabel();

    HvLanguageButton* _language = nullptr;
    eng::MenuItem* _quit = nullptr;
};
