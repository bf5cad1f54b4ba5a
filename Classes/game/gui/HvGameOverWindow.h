#pragma once

#include "game/gui/HvWindow.h"

// Shown when a level is lost, and (titled "options") from the HUD's options button:
// restart the level or go back to the level selection; the options also show the level's
// hint when it has a plan.
class HvGameOverWindow : public HvWindow {
public:
    enum BtnType { BTN_RESTART = 0, BTN_BACK = 1, BTN_CLOSE = 2, BTN_HINT = 3 };
    enum Mode { MODE_FAILED = 0, MODE_OPTIONS = 1 };

    static HvGameOverWindow* create();
    static HvGameOverWindow* create(int mode);
    bool init() override;
    void btnOnPress(eng::MenuItem* item);
    eng::MenuItem* createTextBtn(const char* text, int tag);
    // The options window can be dismissed back to the level; the failed one cannot.
    bool closesOnBack() const override { return _mode == MODE_OPTIONS; }
    bool closesOnMenu() const override { return _mode == MODE_OPTIONS; }

    int mode() const { return _mode; }

protected:
    HvGameOverWindow() = default;

    int _mode = MODE_FAILED;
};
