#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppDelegate.h"
#include "Options.h"
#include "Script.h"
#include "platform/Platform.h"

// Everything one run of the game uses, from the window opening until the loop has ended. In
// the browser it outlives main(), which returns while the page runs the frames.
struct Session {
    Session(const Options& o, std::vector<ScriptEvent> s, std::shared_ptr<const HvLevelDefinition> level)
        : options(o), script(std::move(s)), app(startOptions(o, std::move(level))) {}
    static AppDelegate::StartOptions startOptions(const Options& o, std::shared_ptr<const HvLevelDefinition> level) {
        AppDelegate::StartOptions start;
        start.customLevel = std::move(level);
        start.seedGiven = o.seedGiven;
        start.seed = o.seed;
        start.levelIndex = o.level - 1;  // -1 without --level: the main menu
        start.hint = o.hint;
        start.editView = o.editView;
        return start;
    }
    const Options options;
    const std::vector<ScriptEvent> script;
    size_t nextEvent = 0;
    bool relayoutPending = false;  // the page's viewport changed: lay the screens out anew
    std::unique_ptr<eng::Platform> platform;
    AppDelegate app;
    bool dumped = true;
    std::string finalState;
    int exitStatus = 0;
};
