#include "platform/Application.h"

#include <chrono>
#include <thread>
#include <vector>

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
}  // namespace

int Application::run(Platform& platform, const RunOptions& options) {
    Director& director = Director::instance();
    director.setPlatform(&platform);
    if (!applicationDidFinishLaunching()) return 1;

    std::vector<PlatformEvent> events;
    double last = platform.now();
    long frames = 0;
    bool inBackground = false;
    int status = 0;
    while (!director.isQuitRequested()) {
        events.clear();
        platform.pollEvents(events);
        for (const PlatformEvent& e : events) {
            if (e.type == PlatformEvent::Type::EnterBackground && !inBackground) {
                inBackground = true;
                applicationDidEnterBackground();
            } else if (e.type == PlatformEvent::Type::EnterForeground && inBackground) {
                inBackground = false;
                applicationWillEnterForeground();
            } else if (e.type == PlatformEvent::Type::FocusLost) {
                applicationDidLoseFocus();
            } else if (e.type == PlatformEvent::Type::ToggleFullscreen) {
                platform.setFullscreen(!platform.isFullscreen());
                applicationDidChangeFullscreen(platform.isFullscreen());
            } else {
                director.handleEvent(e);
            }
        }
        if (options.beforeFrame) options.beforeFrame(frames);
        if (director.isQuitRequested()) break;

        const double now = platform.now();
        const double dt = options.fixedDeltaTime > 0 ? options.fixedDeltaTime : now - last;
        last = now;
        const bool lastFrame = options.frames > 0 && frames + 1 >= options.frames;
        if (director.isAnimating()) {
            director.step(static_cast<float>(dt));
            ++frames;
            if (lastFrame && !options.screenshotPath.empty() && !saveScreenshot(platform, options.screenshotPath))
                status = 1;
            platform.present();
        }
        if (options.frames > 0 && frames >= options.frames) break;

        if (options.fixedDeltaTime <= 0) {
            // Swap intervals keep us in step with the display; without them (or while
            // in the background) sleep out the rest of the frame.
            const double spent = platform.now() - now;
            const double wait = director.getAnimationInterval() - spent;
            if (wait > 0.002 || !director.isAnimating())
                std::this_thread::sleep_for(std::chrono::duration<double>(wait > 0 ? wait : 0.05));
        }
    }
    if (options.beforeExit) options.beforeExit();
    director.reset();
    director.setPlatform(nullptr);
    return status;
}

}  // namespace eng
