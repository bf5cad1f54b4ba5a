#pragma once

#include <string>
#include <vector>

// Where the game's assets (pictures, fonts, sounds) are looked for, in this order:
//   1. --assets DIR, else the environment variable HANGETS_ASSETS: DIR is the assets
//      folder itself or a folder holding assets/. Given, it is the only place looked at.
//   2. assets/ beside the executable (a copied or unpacked game).
//   3. <data dir>/assets, the data dir relative to the executable (../share/hangets when
//      installed with the usual layout).
//   4. Only in a development build: the source tree's assets/.
// A folder counts when it holds the marker file (a file the game cannot start without).
struct AssetSearch {
    std::string option;       // --assets; empty when not given
    std::string environment;  // HANGETS_ASSETS; empty when unset
    std::string exeDir;       // folder of the running program
    std::string dataDirFromExe = "../share/hangets";
    std::string devDir;  // source tree in a development build, else empty
    std::string marker = "fonts/w12_p.ttf";
};

struct AssetLocation {
    bool found = false;
    std::string assets;                 // the assets folder, absolute and normalised
    std::vector<std::string> searched;  // every folder looked at, in order
};

AssetLocation findAssets(const AssetSearch& search);
// "no game assets found (looked for fonts/w12_p.ttf in: A, B); ..." for the player.
std::string describeNotFound(const AssetSearch& search, const AssetLocation& location);
// The folder of the running program: /proc/self/exe, else argv[0] made absolute.
std::string executableDir(const char* argv0);
