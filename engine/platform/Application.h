#pragma once

#include <functional>
#include <string>

namespace eng {

class Platform;

// The game's side of the program: the engine calls it at start, when the program goes
// to the background and when it comes back.
class Application {
public:
    struct RunOptions {
        long frames = -1;              // stop after this many frames; -1 runs until quit
        double fixedDeltaTime = 0;     // > 0: every frame advances by this (headless)
        std::string screenshotPath;    // save the last frame here before leaving
        // Called before each frame with the number of frames drawn so far (scripted input).
        std::function<void(long frame)> beforeFrame;
        // Called once when the loop ends, while the last scene still runs.
        std::function<void()> beforeExit;
    };

    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The window lost the keyboard to another one.
    virtual void applicationDidLoseFocus() {}
    // The player switched full screen on or off (the platform has done it already).
    virtual void applicationDidChangeFullscreen(bool /*on*/) {}

    // The main loop. Returns the process exit status.
    int run(Platform& platform, const RunOptions& options);
};

}  // namespace eng
