#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Platform;

// The game's side of the program: the engine calls it at start, when the program goes
// to the background and when it comes back.
class Application {
public:
    struct RunOptions {
        int64_t frames = -1;         // stop after this many frames; -1 runs until quit
        double fixedDeltaTime = 0;   // > 0: every frame advances by this (headless, scripted runs)
        std::string screenshotPath;  // save the last frame here before leaving
        // Called before each frame with the number of frames drawn so far (scripted input).
        std::function<void(int64_t frame)> beforeFrame;
        // Called once when the loop ends, while the last scene still runs. False when the run
        // could not do what it was asked (a result it could not write): the status becomes 1.
        std::function<bool()> beforeExit;
        // Called with the exit status once the loop has ended and the director is reset.
        // In the browser run() never returns: the program goes on here.
        std::function<void(int status)> afterExit;
    };

    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The window lost the keyboard to another one.
    virtual void applicationDidLoseFocus() {}
    // The player switched full screen on or off (the platform has done it already).
    virtual void applicationDidChangeFullscreen(bool /*on*/) {}
    // The loop is ending (closed, quit or its frames done) while the platform and the last
    // scene still exist: the last chance to keep what the next start should find.
    virtual void applicationWillTerminate() {}

    // The main loop; returns the process exit status: 1 when the start failed, a screenshot
    // could not be written, or a save of the store failed in the run (UserDefault). On the desktop it blocks until the
    // loop ends. In the browser each frame is one call from the page's animation frames,
    // the page stays idle between them, and run() does not return (the caller's stack is
    // given up): everything the options refer to must outlive main().
    int run(Platform& platform, const RunOptions& options);

    // The program's run: like run(), and it owns the application and its platform until the
    // loop has ended, then destroys the platform and the application, in that order, after
    // options.afterExit. In the browser the page's frames go on after this returns, so main()
    // keeps nothing alive itself.
    static int launch(std::unique_ptr<Application> app, std::unique_ptr<Platform> platform, RunOptions options);
};

}  // namespace eng
