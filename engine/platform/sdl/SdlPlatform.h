#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/sdl/SdlControllers.h"
#include "platform/sdl/SdlEventTranslator.h"
#include "render/gl/GlDevice.h"

struct SDL_Window;

namespace eng {

// Which kind of GL context to ask for. Auto tries desktop GL 2.1 (compatibility)
// first and falls back to OpenGL ES 2.0; the others try only the one.
enum class GlProfile { Auto, Desktop, Es };

// The real platform: one SDL2 window with a GL context and the GlDevice drawing
// into it. Mouse input arrives as touch 0; touch screens as fingers.
class SdlPlatform : public Platform {
public:
    explicit SdlPlatform(const PlatformOptions& options, GlProfile profile = GlProfile::Auto);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the window and the context. On failure returns false with a message
    // for the player (without the program-name prefix, which eng::log adds), e.g.
    // "cannot open a window: <reason>; try --headless".
    bool init(std::string* error);
    // Constructs and inits; nullptr and the message on failure.
    static std::unique_ptr<SdlPlatform> create(const PlatformOptions& options, std::string* error,
                                               GlProfile profile = GlProfile::Auto);

    bool isHeadless() const override { return false; }
    Size drawableSize() const override;
    GraphicsDevice& graphics() override;
    void pollEvents(std::vector<PlatformEvent>& out) override;
    void present() override;
    double now() const override;
    bool isFullscreen() const override;
    void setFullscreen(bool on) override;
    bool windowPlacement(WindowPlacement* out) const override;

    GlDevice& glDevice();
    bool isGles() const { return _gles; }
    SDL_Window* window() const { return _window; }
    // Window size in SDL window coordinates (smaller than drawableSize on high-DPI screens).
    Size windowSize() const;

private:
    bool tryContext(bool es, std::string* reason);
    void setIcon();
    // The X window's own size, when there is one (false elsewhere).
    bool x11Size(int* width, int* height) const;
    // Hands the current sizes to the translator and, given `out`, reports a drawable of
    // a new size as a Resized event.
    void updateSizes(std::vector<PlatformEvent>* out);
    void closeWindow();
    // The asked size and place, fitted into the usable area of the screen it opens on.
    WindowPlacement initialPlacement();
    // The window's size and place now (not meaningful in full screen).
    WindowPlacement currentPlacement() const;
    // Once the window manager has said how large its frame is: the frame inside the usable
    // area, and a window given a place put back there (its frame was not known when it opened).
    void settlePlacement();

    PlatformOptions _options;
    GlProfile _profile;
    bool _sdlStarted = false;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;  // SDL_GLContext
    bool _gles = false;
    std::unique_ptr<GlDevice> _device;
    SdlEventTranslator _translator;
    SdlControllers _controllers;
    bool _controllersStarted = false;  // SDL's game controller subsystem is up
    unsigned long long _startCounter = 0;
    double _counterPeriod = 0;
    WindowPlacement _opened;    // asked of SDL when the window was made
    WindowPlacement _windowed;  // restored on leaving full screen
    ScreenArea _usable;         // of the screen the window opened on
    bool _fitted = false;       // the window was fitted to _usable (a real screen)
    int _settlePolls = 0;       // polls left in which to wait for the frame's size
    Size _reportedDrawable;     // as last reported in a Resized event
};

}  // namespace eng
