#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

// Timed input for a scripted run. One event per line, '#' starts a comment:
//
//   <frame> down <x> <y> [finger]     a finger (or the mouse) goes down
//   <frame> move <x> <y> [finger]
//   <frame> up <x> <y> [finger]
//   <frame> cancel <x> <y> [finger]
//   <frame> key <name>                press and release: back, enter, space, left, right,
//                                     up, down (in a level the arrows aim, space and enter fire)
//   <frame> quit
//   <frame> aim <radians> <power>     the next shot the cannon fires takes exactly this aim
//                                     (counter-clockwise from +x; power 0..1), whatever the
//                                     touches or keys that fire it aimed at
//
// Frames count from 0 (the first frame drawn); x and y are screen pixels from the
// bottom-left corner. Lines must come in frame order; anything more on a line is an error.
// In a level started with --level or --level-file, frame N is the level's step N.
//
// Why "aim": a recorded play written for a window of another size puts its fingers where
// that window shows the same design points, but the cannon's power comes from the finger's
// distance in screen pixels (less the aiming arrow's ends, which do not scale) over a share
// of the screen's height: the same design point gives another shot, and rounding alone can
// change a shot by a bit, which is enough to end a level otherwise. The shot the play fired
// is written beside the touches and taken as it was.
struct ScriptEvent {
    int64_t frame = 0;
    eng::PlatformEvent event;
    bool aim = false;  // an "aim" line: `event` is unused
    float aimAngle = 0, aimPower = 0;
};

struct ScriptParseResult {
    bool ok = false;
    std::vector<ScriptEvent> events;
    std::string error;  // "line N: ..." when not ok
};

ScriptParseResult parseScript(const std::string& text);

// The text parseScript reads back as `events`: a key press is written as "key" (a press and
// its release); a key's release, and events the format has no line for, are left out.
// `header` comes first as '#' comment lines. Floats are written to the last bit.
std::string writeScript(const std::vector<ScriptEvent>& events, const std::string& header = "");

// Reads a script file: a regular, readable file only. False with the reason otherwise.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);
