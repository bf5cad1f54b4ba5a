#pragma once

#include "game/gui/HvWindow.h"

class HvSaveNotice;

// Shown when a level is won: the score, a notice when the progress could not be saved, and
// the way on (the next level, or the main menu after the last one; for a custom level,
// levelIndex -1, another attempt at it), a replay of the winning play, and for a level tried
// from the editor the way back there.
class HvLevelCompleteWindow : public HvWindow {
public:
    enum BtnType { BTN_NEXT = 0, BTN_PLAY_AGAIN = 1, BTN_REPLAY = 2, BTN_BACK_TO_EDITOR = 3 };

    static HvLevelCompleteWindow* create(int levelIndex, int score);
    virtual bool init(int levelIndex, int score);
    void btnOnPress(eng::MenuItem* item);
    eng::MenuItem* createTextBtn(const char* text, int tag);

    int levelIndex() const { return _levelIndex; }
    // Shown while the progress could not be saved.
    HvSaveNotice* saveNotice() const { return _saveNotice; }
    // "回放", beside the way on, when the level running now was won (null otherwise): it
    // shows the winning play again.
    eng::MenuItem* replayButton() const { return _replayButton; }

protected:
    HvLevelCompleteWindow() = default;
    using HvWindow::init;

    int _levelIndex = 0;
    HvSaveNotice* _saveNotice = nullptr;
    eng::MenuItem* _replayButton = nullptr;
};
