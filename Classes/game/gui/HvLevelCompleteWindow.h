#pragma once

#include "game/gui/HvWindow.h"

class HvSaveNotice;

// Shown when a level is won: the score, a notice when the progress could not be saved, and
// the way on (the next level, or the main menu after the last one; for a custom level,
// levelIndex -1, another attempt at it, and back to the editor for a level tried there).
class HvLevelCompleteWindow : public HvWindow {
public:
    enum BtnType { BTN_NEXT = 0, BTN_PLAY_AGAIN = 1, BTN_BACK_TO_EDITOR = 2 };

    static HvLevelCompleteWindow* create(int levelIndex, int score);
    virtual bool init(int levelIndex, int score);
    void btnOnPress(eng::MenuItem* item);
    eng::MenuItem* createTextBtn(const char* text, int tag);

    int levelIndex() const { return _levelIndex; }
    // Shown while the progress could not be saved.
    HvSaveNotice* saveNotice() const { return _saveNotice; }

protected:
    HvLevelCompleteWindow() = default;
    using HvWindow::init;

    int _levelIndex = 0;
    HvSaveNotice* _saveNotice = nullptr;
};
