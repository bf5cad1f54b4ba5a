#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "platform/Platform.h"

// One input that reached a level, at the game step it took effect: the steps taken before it
// (KrGame::getStepsTaken()). Touch positions are in the design frame (640 x 480), so that a
// play can be shown again on a window of any size.
struct HvPlayInput {
    enum Kind : char {
        TOUCH_DOWN = 'd',
        TOUCH_MOVE = 'm',
        TOUCH_UP = 'u',
        TOUCH_CANCEL = 'c',
        KEY_DOWN = 'k',
        KEY_UP = 'r',
        // The aim a shot was fired with (radians and power, as the launcher held them), written
        // just before the input that fired it. A touch's pixels give a slightly different aim on
        // a window of another size (the launcher's reach is a share of the screen's height and
        // the aiming arrow's ends are screen pixels), and a shot a hair off can end a level
        // otherwise; so a replay takes the shot itself, not only the finger that made it.
        SHOT = 's',
    };
    long step = 0;
    Kind kind = TOUCH_DOWN;
    int finger = 0;              // touches
    eng::Vec2 at;                // touches: design pixels
    eng::KeyCode key{};          // keys
    float angle = 0, power = 0;  // shots
};

// A play of one level from its first step: the seed its random numbers started from, every
// input, and how it ended. Kept as one line of text in the progress store.
class HvPlayRecording {
public:
    // The format's first word; another one is refused as unknown.
    static constexpr const char* FORMAT = "play1";

    int levelIndex = -1;  // -1: a level from a file
    long seed = 0;
    std::vector<HvPlayInput> inputs;
    // Set when the level was won: its score, the step the level-complete window showed at
    // and the men saved.
    bool won = false;
    int score = 0;
    long winStep = -1;
    int saved = 0;

    // The same play without the moves that only turned the cannon on the screen: a finger's
    // last move before it lifts stays. The shots are kept, so it ends the same.
    HvPlayRecording withoutMoves() const;

    // One line without spaces or control characters (the store escapes those): fields split
    // by ';', an input's fields by ','.
    std::string toText() const;
    // False, with the reason in `error` and `out` untouched, for text not made by toText().
    static bool fromText(const std::string& text, HvPlayRecording& out, std::string* error);
};
