#pragma once

#include <string>
#include <vector>

#include "Script.h"

class HvPlayRecording;

// A recorded play as a --script for a window of a given size, at 60 frames a second: the
// level's step N is the script's frame N. Touches are put where that window shows the
// recorded design points; each shot is written as an "aim" line as well, so the play ends as
// it did whatever the size (see Script.h).
struct PlayScriptTarget {
    int width = 1280, height = 720;
    // Named in the command of the script's first comment lines.
    std::string scriptFile = "play.txt";
    std::string levelFile = "level.xml";  // for a play of a level from a file
};

std::vector<ScriptEvent> scriptEventsForPlay(const HvPlayRecording& play, int width, int height);
// The script's text, its first lines the command it is meant for and how the play ended.
std::string scriptForPlay(const HvPlayRecording& play, const PlayScriptTarget& target);
// The script of the last won play of the level running now, for the window's size now;
// empty while that level has not been won.
std::string lastWinScript();
