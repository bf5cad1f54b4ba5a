#pragma once

#include <cstdint>
#include <string>

#include "KrTexts.h"

// What the command line asked for. Pure parsing: nothing here opens a window or a file.
struct Options {
    int width = 1280, height = 720;
    bool sizeGiven = false;
    bool fullscreen = false;
    bool headless = false;
    int64_t frames = -1;    // run until quit
    double frameRate = 60;  // headless: frames of 1/frameRate s
    bool frameRateGiven = false;
    bool seedGiven = false;
    long seed = 0;
    std::string dataDir;         // empty: the user's data directory
    std::string screenshot;      // empty: none
    int level = 0;               // 0 = not given; 1..30
    bool hint = false;           // every level shows its hint from the start
    std::string levelFile;       // empty: none; a level text to play instead of a built-in level
    bool editView = false;       // the level (or an empty frame) as the editor shows it, not played
    std::string script;          // empty: none; timed input to play (see Script.h)
    std::string dumpState;       // empty: none; where to write the final state as JSON
    std::string assetsDir;       // empty: search the usual places (see AssetSearch.h)
    bool languageGiven = false;  // otherwise the stored choice (Chinese when none)
    hangets::texts::Language language = hangets::texts::Language::Zh;
    int exportBestLevel = 0;     // > 0: write that level's stored best play as a script, then exit
    std::string exportBestFile;  // where
    bool help = false, version = false;
};

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // names the option and the bad value; empty when ok
};

// argv[0] is the program name. Accepts "--flag value" and "--flag=value".
ParseResult parseOptions(int argc, const char* const* argv);
// programName is shown by its base name ("hangets", not "/usr/bin/hangets").
std::string usageText(const char* programName);
