#include "platform/Application.h"

#include <chrono>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "base/Director.h"
#include "base/Log.h"
#include "platform/Platform.h"
#include "render/GraphicsDevice.h"
#include "render/ImageWriter.h"

namespace eng {

namespace {

bool saveScreenshot(Platform& platform, const std::string& path) {
    const Size size = platform.drawableSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    std::vector<uint8_t> pixels;
    if (!platform.graphics().readPixels(w, h, pixels)) {
        log("cannot read the frame back for the screenshot");
        return false;
    }
    std::string error;
    if (!writePng(path, w, h, pixels, &error)) {
        log("cannot write screenshot '%s': %s", path.c_str(), error.c_str());
        return false;
    }
    log("screenshot saved to %s", path.c_str());
    return true;
}

// The loop's state between frames: the desktop steps it in a while loop, the browser
// once per animation frame.
class Loop {
public:
    Loop(Application& app, Platform& platform, const Application::RunOptions& options)
        : app_(app), platform_(platform), options_(options), last_(platform.now()) {}

    const Application::RunOptions& options() const { return options_; }

    // For displays faster than the director's rate (120 Hz phones): whether this
    // animation frame should step, so the game draws at about 60 fps there too.
    bool due() const {
        if (options_.fixedDeltaTime > 0) return true;
        return platform_.now() - last_ >= Director::instance().getAnimationInterval() * 0.6;
    }

    // One frame: events, input script, step, present. False once the loop is over.
    bool frame() {
        Director& director = Director::instance();
        if (director.isQuitRequested()) return false;
        events_.clear();
        platform_.pollEvents(events_);
        for (const PlatformEvent& e : events_) {
            if (e.type == PlatformEvent::Type::EnterBackground && !inBackground_) {
                inBackground_ = true;
                app_.applicationDidEnterBackground();
            } else if (e.type == PlatformEvent::Type::EnterForeground && inBackground_) {
                inBackground_ = false;
                app_.applicationWillEnterForeground();
            } else if (e.type == PlatformEvent::Type::FocusLost) {
                app_.applicationDidLoseFocus();
            } else if (e.type == PlatformEvent::Type::ToggleFullscreen) {
                platform_.setFullscreen(!platform_.isFullscreen());
                app_.applicationDidChangeFullscreen(platform_.isFullscreen());
            } else {
                director.handleEvent(e);
            }
        }
        if (options_.beforeFrame) options_.beforeFrame(frames_);
        if (director.isQuitRequested()) return false;

        const double now = platform_.now();
        const double dt = options_.fixedDeltaTime > 0 ? options_.fixedDeltaTime : now - last_;
        last_ = now;
        frameStart_ = now;
        const bool lastFrame = options_.frames > 0 && frames_ + 1 >= options_.frames;
        if (director.isAnimating()) {
            director.step(static_cast<float>(dt));
            ++frames_;
            if (lastFrame && !options_.screenshotPath.empty() && !saveScreenshot(platform_, options_.screenshotPath))
                status_ = 1;
            platform_.present();
        }
        return !(options_.frames > 0 && frames_ >= options_.frames) && !director.isQuitRequested();
    }

    // Sleeps out the rest of the frame when the display does not pace us.
    void pace() {
        if (options_.fixedDeltaTime > 0) return;
        Director& director = Director::instance();
        // Swap intervals keep us in step with the display; without them (or while
        // in the background) sleep out the rest of the frame.
        const double spent = platform_.now() - frameStart_;
        const double wait = director.getAnimationInterval() - spent;
        if (wait > 0.002 || !director.isAnimating())
            std::this_thread::sleep_for(std::chrono::duration<double>(wait > 0 ? wait : 0.05));
    }

    int finish() {
        if (options_.beforeExit) options_.beforeExit();
        Director& director = Director::instance();
        director.reset();
        director.setPlatform(nullptr);
        return status_;
    }

private:
    Application& app_;
    Platform& platform_;
    const Application::RunOptions options_;
    std::vector<PlatformEvent> events_;
    double last_ = 0, frameStart_ = 0;
    int64_t frames_ = 0;
    bool inBackground_ = false;
    int status_ = 0;
};

#ifdef __EMSCRIPTEN__
void browserFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (!loop->due()) return;
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    const int status = loop->finish();
    const auto afterExit = loop->options().afterExit;
    delete loop;
    if (afterExit) afterExit(status);
}
#endif

}  // namespace

int Application::run(Platform& platform, const RunOptions& options) {
    Director& director = Director::instance();
    director.setPlatform(&platform);
    if (!applicationDidFinishLaunching()) {
        if (options.afterExit) options.afterExit(1);
        return 1;
    }
#ifdef __EMSCRIPTEN__
    // Driven by requestAnimationFrame (fps 0): the browser paces it to the display and
    // stops it in a hidden tab. Does not return.
    emscripten_set_main_loop_arg(&browserFrame, new Loop(*this, platform, options), 0, 1);
    return 0;
#else
    Loop loop(*this, platform, options);
    while (loop.frame()) loop.pace();
    const int status = loop.finish();
    if (options.afterExit) options.afterExit(status);
    return status;
#endif
}

}  // namespace eng
