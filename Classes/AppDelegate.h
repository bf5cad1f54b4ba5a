#pragma once

#include <memory>

#include "KrTexts.h"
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
        int levelIndex = -1;         // >= 0: open this level instead of the main menu
        bool hint = false;           // every level shows its hint from the start
        bool languageGiven = false;  // otherwise the stored language
        hangets::texts::Language language = hangets::texts::Language::Zh;
        // Set: play this level (read from a file) instead of the main menu or levelIndex.
        std::shared_ptr<const HvLevelDefinition> customLevel;
        // The level editor's view of customLevel (an empty frame without one) instead of a play.
        bool editView = false;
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
    // The window (in the browser: the page's viewport) has a new size for good: the browser's
    // toolbar came or went, full screen began or ended. The main menu and the level selection
    // are built anew at that size, once no window is open over them and no other screen is on
    // its way; a level keeps its layout, scaled to fit, to its end, and the screen after it is
    // built anew. False while that waits: ask again on a later frame.
    bool relayoutForWindowSize();
    // Keeps the window's size and place for the next start.
    void applicationWillTerminate() override;

private:
    StartOptions _options;
};
