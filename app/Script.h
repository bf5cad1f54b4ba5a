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
//
// Frames count from 0 (the first frame drawn); x and y are screen pixels from the
// bottom-left corner. Lines must come in frame order; anything more on a line is an error.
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
