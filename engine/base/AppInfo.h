#pragma once

#include <string>

namespace eng {

// What the engine needs to know about the program it runs: set once by main() before
// anything logs, opens a window or touches the user's data folder.
struct AppInfo {
    // Program name: prefix of log lines, window title when none is given, window class
    // (matches the desktop entry's StartupWMClass).
    std::string name = "app";
    // The per-user data folder is <user data dir>/<organisation>/<name>/.
    std::string organisation = "app";
    // Colour behind everything drawn, cleared at the start of each frame.
    struct Colour {
        float r = 0, g = 0, b = 0;
    } clearColour;
};

void setAppInfo(const AppInfo& info);
const AppInfo& appInfo();

}  // namespace eng
