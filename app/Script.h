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
//                                     up, down (in a level the arrows aim, space and enter fire),
//                                     menu (Tab: the options)
//   <frame> pad <button> [down|up]    a game controller's button; without down or up it is
//                                     pressed and let go: a, b, x, y, back, guide, start,
//                                     leftstick, rightstick, leftshoulder, rightshoulder,
//                                     dpad-up, dpad-down, dpad-left, dpad-right
//   <frame> stick <left|right> <x> <y>
//                                     a controller's stick moves to x, y (each -1 to 1, y up)
//                                     and stays there until the next stick line
//   <frame> quit
//
// Frames count from 0 (the first frame drawn); x and y are screen pixels from the
// bottom-left corner. Lines must come in frame order; anything more on a line is an error.
// Pad and stick lines become the very events a real controller's would (the d-pad and the
// left stick are the arrows, A is enter, B back, start the menu key; the left stick presses
// an arrow past its threshold and lets go near the middle; the other buttons and the right
// stick do nothing), so a scripted pad plays as a real one. A button is pressed only while
// up and let go only while down, as on a pad.
struct ScriptEvent {
    int64_t frame = 0;
    eng::PlatformEvent event;
};

struct ScriptParseResult {
    bool ok = false;
    std::vector<ScriptEvent> events;
    std::string error;  // "line N: ..." when not ok
};

ScriptParseResult parseScript(const std::string& text);

// Reads a script file: a regular, readable file only. False with the reason otherwise.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);
