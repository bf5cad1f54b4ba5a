#pragma once

#include "game/gui/HvWindow.h"

// Shown when a level is won: the score and the way on (the next level, or the main
// menu after the last one).
class HvLevelCompleteWindow : public HvWindow {
public:
    enum BtnType { BTN_NEXT = 0 };

    static HvLevelCompleteWindow* create(int levelIndex, int score);
    virtual bool init(int levelIndex, int score);
    void btnOnPress(eng::MenuItem* item);
    eng::MenuItem* createTextBtn(const char* text, int tag);

    int levelIndex() const { return _levelIndex; }

protected:
    HvLevelCompleteWindow() = default;
    using HvWindow::init;

    int _levelIndex = 0;
};
