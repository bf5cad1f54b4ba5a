#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppDelegate.h"
#include "Options.h"
#include "Script.h"

// One run of the game: the game itself and what this run was asked for. The engine owns it
// from the launch until the loop has ended; in the browser that is long after main() returned.
struct Session : AppDelegate {
    Session(const Options& o, std::vector<ScriptEvent> s, std::shared_ptr<const HvLevelDefinition> level)
        : AppDelegate(startOptions(o, std::move(level))), options(o), script(std::move(s)) {}
    static AppDelegate::StartOptions startOptions(const Options& o, std::shared_ptr<const HvLevelDefinition> level) {
        AppDelegate::StartOptions start;
        start.customLevel = std::move(level);
        start.seedGiven = o.seedGiven;
        start.seed = o.seed;
        start.levelIndex = o.level - 1;  // -1 without --level: the main menu
        start.hint = o.hint;
        start.languageGiven = o.languageGiven;
        start.language = o.language;
        start.editView = o.editView;
        return start;
    }
    const Options options;
    const std::vector<ScriptEvent> script;
    size_t nextEvent = 0;
    bool relayoutPending = false;  // the page's viewport changed: lay the screens out anew
    std::string finalState;        // the --dump-state text, once the loop has ended
};
