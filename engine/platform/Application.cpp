#include "platform/Application.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "base/Director.h"
#include "base/Log.h"
#include "platform/Platform.h"
#include "render/GraphicsDevice.h"
#include "render/ImageWriter.h"
#include "storage/UserDefault.h"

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

// What a launched run owns. Members go in reverse order: the platform before the
// application that drew on it.
struct Owned {
    std::unique_ptr<Application> app;
    std::unique_ptr<Platform> platform;
};

// The loop's state between frames: the desktop steps it in a while loop, the browser
// once per animation frame.
class Loop {
public:
    Loop(Application& app, Platform& platform, const Application::RunOptions& options, Owned owned)
        : _app(app), _platform(platform), _options(options), _owned(std::move(owned)), _last(platform.now()) {
        // A window keeps showing its last picture: a still screen need not be drawn again.
        Director::instance().getRenderer().setSkipUnchangedFrames(!platform.isHeadless());
    }

    const Application::RunOptions& options() const { return _options; }

    // For displays faster than the director's rate (120 Hz phones): whether this
    // animation frame should step, so the game draws at about 60 fps there too.
    bool due() const {
        if (_options.fixedDeltaTime > 0) return true;
        return _platform.now() - _last >= Director::instance().getAnimationInterval() * 0.6;
    }

    // One frame: events, input script, step, present. False once the loop is over.
    bool frame() {
        Director& director = Director::instance();
        if (director.isQuitRequested()) return false;
        _events.clear();
        _platform.pollEvents(_events);
        for (const PlatformEvent& e : _events) {
            if (e.type == PlatformEvent::Type::EnterBackground && !_inBackground) {
                _inBackground = true;
                _app.applicationDidEnterBackground();
            } else if (e.type == PlatformEvent::Type::EnterForeground && _inBackground) {
                _inBackground = false;
                director.getRenderer().invalidate();  // what was on screen may be gone
                _app.applicationWillEnterForeground();
            } else if (e.type == PlatformEvent::Type::FocusLost) {
                _app.applicationDidLoseFocus();
            } else if (e.type == PlatformEvent::Type::ToggleFullscreen) {
                _platform.setFullscreen(!_platform.isFullscreen());
                _app.applicationDidChangeFullscreen(_platform.isFullscreen());
            } else {
                director.handleEvent(e);
            }
        }
        if (_options.beforeFrame) _options.beforeFrame(_frames);
        if (director.isQuitRequested()) return false;

        const double now = _platform.now();
        // Changes another copy's lock kept back are saved as soon as it is free, not only at
        // the next change.
        if (now - _lastRetry >= 1.0) {
            _lastRetry = now;
            UserDefault::instance().retryPending();
        }
        const double dt = _options.fixedDeltaTime > 0 ? _options.fixedDeltaTime : now - _last;
        _last = now;
        _frameStart = now;
        const bool lastFrame = _options.frames > 0 && _frames + 1 >= _options.frames;
        if (director.isAnimating()) {
            const bool screenshot = lastFrame && !_options.screenshotPath.empty();
            if (screenshot) director.getRenderer().invalidate();  // it reads this frame back: draw it
            director.step(static_cast<float>(dt));
            ++_frames;
            if (screenshot && !saveScreenshot(_platform, _options.screenshotPath)) _status = 1;
            if (director.getRenderer().lastFrameDrawn()) _platform.present();
        }
        return !(_options.frames > 0 && _frames >= _options.frames) && !director.isQuitRequested();
    }

    // Sleeps out the rest of the frame when the display does not pace us.
    void pace() {
        if (_options.fixedDeltaTime > 0) return;
        Director& director = Director::instance();
        // Swap intervals keep us in step with the display; without them (or while
        // in the background) sleep out the rest of the frame.
        const double spent = _platform.now() - _frameStart;
        const double wait = director.getAnimationInterval() - spent;
        if (wait > 0.002 || !director.isAnimating())
            std::this_thread::sleep_for(std::chrono::duration<double>(wait > 0 ? wait : 0.05));
    }

    int finish() {
        _app.applicationWillTerminate();
        if (_options.beforeExit && !_options.beforeExit()) _status = 1;
        Director& director = Director::instance();
        director.getRenderer().setSkipUnchangedFrames(false);
        director.getRenderer().invalidate();
        director.reset();
        director.setPlatform(nullptr);
        // A run whose saves failed, or that leaves changes unsaved, did not do its job.
        if (!UserDefault::instance().saveBeforeExit()) _status = 1;
        return _status;
    }

private:
    Application& _app;
    Platform& _platform;
    const Application::RunOptions _options;
    Owned _owned;  // empty unless launched
    std::vector<PlatformEvent> _events;
    double _last = 0, _frameStart = 0, _lastRetry = 0;
    int64_t _frames = 0;
    bool _inBackground = false;
    int _status = 0;
};

#ifdef __EMSCRIPTEN__
void browserFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (!loop->due()) return;
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    const int status = loop->finish();
    // The loop goes first; what it owned (a launched run) outlives the last callback.
    const std::unique_ptr<Loop> ended(loop);
    if (ended->options().afterExit) ended->options().afterExit(status);
}
#endif

int runLoop(Application& app, Platform& platform, const Application::RunOptions& options, Owned owned) {
    Director& director = Director::instance();
    director.setPlatform(&platform);
    if (!app.applicationDidFinishLaunching()) {
        director.setPlatform(nullptr);
        if (options.afterExit) options.afterExit(1);
        return 1;
    }
#ifdef __EMSCRIPTEN__
    // Driven by requestAnimationFrame (fps 0): the browser paces it to the display and
    // stops it in a hidden tab. Does not return: the stack is given up, so the loop and what
    // it owns live on the heap until its last frame.
    emscripten_set_main_loop_arg(&browserFrame, new Loop(app, platform, options, std::move(owned)), 0, 1);
    return 0;
#else
    Loop loop(app, platform, options, std::move(owned));
    while (loop.frame()) loop.pace();
    const int status = loop.finish();
    if (options.afterExit) options.afterExit(status);
    return status;
#endif
}

}  // namespace

int Application::run(Platform& platform, const RunOptions& options) { return runLoop(*this, platform, options, {}); }

int Application::launch(std::unique_ptr<Application> app, std::unique_ptr<Platform> platform, RunOptions options) {
    Application& a = *app;
    Platform& p = *platform;
    return runLoop(a, p, options, Owned{std::move(app), std::move(platform)});
}

}  // namespace eng
