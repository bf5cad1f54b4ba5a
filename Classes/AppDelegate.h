#pragma once

#include <memory>

#include "base/AppInfo.h"
#include "platform/Application.h"

class HvLevelDefinition;

// What the program does when the engine starts it, sends it to the background and
// brings it back.
class AppDelegate : public eng::Application {
public:
    struct StartOptions {
        bool seedGiven = false;  // otherwise the random generator is seeded with the time
        long seed = 0;
        int levelIndex = -1;  // >= 0: open this level instead of the main menu
        // Set: play this level (read from a file) instead of the main menu or levelIndex.
        std::shared_ptr<const HvLevelDefinition> customLevel;
    };

    explicit AppDelegate(const StartOptions& options) : _options(options) {}

    // Name, data folder and sky colour the engine is started with.
    static eng::AppInfo appInfo();

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // In a level, the pause window opens: nothing happens while the player is elsewhere.
    void applicationDidLoseFocus() override;
    void applicationDidChangeFullscreen(bool on) override;
    // Keeps the window's size and place for the next start.
    void applicationWillTerminate() override;

private:
    StartOptions _options;
};
