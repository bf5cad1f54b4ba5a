#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#if defined(ENG_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#define ENG_ASK_X11 1
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/AppInfo.h"
#include "base/Log.h"

namespace eng {

namespace {

// Shared by start and shutdown: SDL counts references per subsystem, so each start must be matched
// by a quit of the same set.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

void* loadGlFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// About two seconds of frames for the window manager to frame a new window.
constexpr int kSettlePolls = 120;

// Drivers with a made-up screen: nothing there to fit a window to.
bool hasRealScreen() {
#ifdef __EMSCRIPTEN__
    return false;  // the page sizes the canvas
#else
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
#endif
}

}  // namespace

SdlPlatform::SdlPlatform(const PlatformOptions& options, GlProfile profile) : _options(options), _profile(profile) {}

SdlPlatform::~SdlPlatform() {
    closeWindow();
    _controllers.closeAll();
    if (_controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (_sdlStarted) SDL_QuitSubSystem(kSubsystems);
}

std::unique_ptr<SdlPlatform> SdlPlatform::create(const PlatformOptions& options, std::string* error,
                                                 GlProfile profile) {
    auto platform = std::make_unique<SdlPlatform>(options, profile);
    if (!platform->init(error)) return nullptr;
    return platform;
}

// Each part is checked on its own, so this serves an attempt that failed half way as well as the
// destructor, and a second call does nothing.
void SdlPlatform::closeWindow() {
    if (_device) {
        // Deleting GL objects acts on the current context, so this one has to be current first.
        if (_context) SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
        _device.reset();  // frees its GL objects while the context still exists
    }
    if (_context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
        _context = nullptr;
    }
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
}

bool SdlPlatform::tryContext(bool es, std::string* reason) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (_options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window is made per attempt: on X11 its visual depends on the context kind.
    const std::string& title = _options.title.empty() ? appInfo().name : _options.title;
    _opened = initialPlacement();
    const int x = _opened.positioned ? _opened.x : int(SDL_WINDOWPOS_CENTERED);
    const int y = _opened.positioned ? _opened.y : int(SDL_WINDOWPOS_CENTERED);
    _window = SDL_CreateWindow(title.c_str(), x, y, _opened.width, _opened.height, flags);
    if (!_window) {
        *reason = SDL_GetError();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        *reason = SDL_GetError();
        closeWindow();
        return false;
    }
    if (SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context)) != 0) {
        *reason = SDL_GetError();
        closeWindow();
        return false;
    }
    _device = std::make_unique<GlDevice>();
    if (!_device->init(&loadGlFunction, reason)) {
        closeWindow();
        return false;
    }
    _gles = _device->isGles();
    setIcon();
    return true;
}

WindowPlacement SdlPlatform::initialPlacement() {
    WindowPlacement wanted;
    wanted.width = _options.width;
    wanted.height = _options.height;
    wanted.positioned = _options.positioned;
    wanted.x = _options.x;
    wanted.y = _options.y;
    _fitted = false;
    if (!hasRealScreen()) return wanted;
    int display = 0;
    if (wanted.positioned) {
        const SDL_Point centre{wanted.x + wanted.width / 2, wanted.y + wanted.height / 2};
        display = SDL_GetPointDisplayIndex(&centre);
        if (display < 0) {  // its screen is gone: a new place on the first one
            display = 0;
            wanted.positioned = false;
        }
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return wanted;
    _usable = ScreenArea{usable.x, usable.y, usable.w, usable.h};
    _fitted = true;
    const WindowPlacement fitted = fitWindow(wanted, _usable);
    if (fitted.width != wanted.width || fitted.height != wanted.height)
        log("a %dx%d window does not fit the screen (%dx%d free): opening at %dx%d", wanted.width, wanted.height,
            usable.w, usable.h, fitted.width, fitted.height);
    return fitted;
}

WindowPlacement SdlPlatform::currentPlacement() const {
    WindowPlacement p;
    if (!_window) return p;
    SDL_GetWindowPosition(_window, &p.x, &p.y);
    if (!x11Size(&p.width, &p.height)) SDL_GetWindowSize(_window, &p.width, &p.height);
    p.positioned = true;
    return p;
}

bool SdlPlatform::windowPlacement(WindowPlacement* out) const {
#ifdef __EMSCRIPTEN__
    (void)out;
    return false;
#else
    if (!_window || !out) return false;
    *out = isFullscreen() ? _windowed : currentPlacement();
    return out->width > 0 && out->height > 0;
#endif
}

void SdlPlatform::settlePlacement() {
    if (_settlePolls <= 0) return;
    --_settlePolls;
    if (!_fitted || isFullscreen()) {
        _settlePolls = 0;
        return;
    }
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(_window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return;
    if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;  // not framed yet
    _settlePolls = 0;
    // A window opened at a place of its own goes back there: X11 window managers put the
    // frame, not the window, at the place asked, so it would creep down at every start.
    // A new window is centred, frame and all.
    WindowPlacement asked = _opened;
    asked.positioned = _options.positioned;
    const WindowPlacement now = currentPlacement();
    const WindowPlacement want = fitWindow(asked, _usable, frame);
    if (want.width != now.width || want.height != now.height) SDL_SetWindowSize(_window, want.width, want.height);
    if (want.x != now.x || want.y != now.y) SDL_SetWindowPosition(_window, want.x, want.y);
}

void SdlPlatform::setIcon() {
    if (_options.iconPath.empty()) return;
    SDL_Surface* icon = IMG_Load(_options.iconPath.c_str());
    if (!icon) {
        // A missing icon is only logged; the window opens without it.
        log("no window icon (%s)", IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(_window, icon);
    SDL_FreeSurface(icon);
}

bool SdlPlatform::init(std::string* error) {
    ENG_ASSERT_MSG(!_window, "SdlPlatform::init called twice");
    if (_options.width <= 0 || _options.height <= 0) {
        setError(error, "bad window size " + std::to_string(_options.width) + "x" + std::to_string(_options.height));
        return false;
    }
    // The mouse is the one touch on desktops; a touch screen sends fingers only.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The window class is what desktops match against the desktop entry's StartupWMClass
    // (X11) or its file name (Wayland's app id); the player's own setting wins.
    ::setenv("SDL_VIDEO_X11_WMCLASS", appInfo().name.c_str(), 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", appInfo().name.c_str(), 0);
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        setError(error, std::string("cannot open a window: ") + SDL_GetError() + "; try --headless");
        return false;
    }
    _sdlStarted = true;
    // Controllers are welcome but not needed: without them the game plays by mouse and keys.
    // Those plugged in already arrive as "added" events like any later one. In the browser
    // SDL reads the page's Gamepad API and maps a pad of the standard layout as any other.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        _controllersStarted = true;
    else
        std::fprintf(stderr, "game controllers cannot be used: %s\n", SDL_GetError());
    // With no display SDL falls back to drawing into memory: a game nobody sees, running
    // until killed. Only a player (or a test) who asks for that driver gets it.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "offscreen") == 0) {
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (!asked) asked = std::getenv("SDL_VIDEODRIVER");
        if (!asked || !std::strstr(asked, "offscreen")) {
            setError(error,
                     "no display (DISPLAY and WAYLAND_DISPLAY name none that can be reached); try --headless, or "
                     "SDL_VIDEODRIVER=offscreen to draw without one");
            SDL_QuitSubSystem(kSubsystems);
            _sdlStarted = false;
            return false;
        }
    }

    std::string reason;
    bool ok = false;
    if (_profile != GlProfile::Es) ok = tryContext(false, &reason);
    if (!ok && _profile != GlProfile::Desktop) {
        if (_profile == GlProfile::Auto) log("no OpenGL 2.1 context (%s); trying OpenGL ES 2.0", reason.c_str());
        ok = tryContext(true, &reason);
    }
    if (!ok) {
        setError(error, "cannot open a window: " + reason + "; try --headless");
        SDL_QuitSubSystem(kSubsystems);
        _sdlStarted = false;
        return false;
    }
    // Without vsync the loop is paced by the director's own timing.
    SDL_GL_SetSwapInterval(_options.vsync ? 1 : 0);

    updateSizes(nullptr);
    _reportedDrawable = drawableSize();
    _windowed = _opened;
    if (!_options.fullscreen) _windowed = currentPlacement();
    _settlePolls = kSettlePolls;
    _startCounter = SDL_GetPerformanceCounter();
    _counterPeriod = 1.0 / double(SDL_GetPerformanceFrequency());
    return true;
}

bool SdlPlatform::x11Size(int* width, int* height) const {
#ifdef ENG_ASK_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!_window || !SDL_GetWindowWMInfo(_window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
    if (attributes.width <= 0 || attributes.height <= 0) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
#else
    (void)width;
    (void)height;
    return false;
#endif
}

Size SdlPlatform::drawableSize() const {
    int w = 0, h = 0;
    // X11 windows have no separate pixel scale in SDL 2: the window's size is the drawable's.
    if (_window && !x11Size(&w, &h)) SDL_GL_GetDrawableSize(_window, &w, &h);
    return {float(w), float(h)};
}

Size SdlPlatform::windowSize() const {
    int w = 0, h = 0;
    if (_window && !x11Size(&w, &h)) SDL_GetWindowSize(_window, &w, &h);
    return {float(w), float(h)};
}

// Always refreshes the translator, but announces a change only when `out` is given. A null `out`
// leaves _reportedDrawable alone, so the change is not lost: with 1280x720 reported and a drawable
// now 1600x900, updateSizes(nullptr) corrects the mapping and a later updateSizes(&out) still
// sends Resized.
void SdlPlatform::updateSizes(std::vector<PlatformEvent>* out) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (x11Size(&ww, &wh)) {
        dw = ww;
        dh = wh;
    } else {
        SDL_GetWindowSize(_window, &ww, &wh);
        SDL_GL_GetDrawableSize(_window, &dw, &dh);
    }
    _translator.setSizes(ww, wh, dw, dh);
    const Size drawable{float(dw), float(dh)};
    if (!out || drawable == _reportedDrawable) return;
    // Also when SDL says nothing: a window manager may resize the window after SDL has
    // already reported the size it asked for.
    _reportedDrawable = drawable;
    PlatformEvent e;
    e.type = PlatformEvent::Type::Resized;
    e.size = drawable;
    out->push_back(e);
}

GraphicsDevice& SdlPlatform::graphics() { return glDevice(); }

GlDevice& SdlPlatform::glDevice() {
    ENG_ASSERT_MSG(_device != nullptr, "SdlPlatform used before a successful init");
    return *_device;
}

void SdlPlatform::pollEvents(std::vector<PlatformEvent>& out) {
    if (!_window) return;
    settlePlacement();
    updateSizes(nullptr);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)) {
            updateSizes(nullptr);
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateSizes(&out);  // the real size, which is what the translator would report
                continue;
            }
        }
        _controllers.handle(event);
        _translator.translate(event, out);
    }
    updateSizes(&out);
}

void SdlPlatform::present() {
    if (_window) SDL_GL_SwapWindow(_window);
}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this also recognises
// the mode setFullscreen() uses.
bool SdlPlatform::isFullscreen() const { return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlPlatform::setFullscreen(bool on) {
    if (!_window || on == isFullscreen()) return;
    if (on) _windowed = currentPlacement();
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("cannot switch full screen %s: %s", on ? "on" : "off", SDL_GetError());
        return;
    }
    // Without a window manager nobody gives the window its old size and place back.
    if (!on && _windowed.width > 0 && _windowed.height > 0) {
        SDL_SetWindowSize(_window, _windowed.width, _windowed.height);
        if (_windowed.positioned) SDL_SetWindowPosition(_window, _windowed.x, _windowed.y);
    }
}

// Seconds since the end of init(), or 0 while the counter period is not set. Subtracting the
// integer counters before converting keeps precision that large raw values would lose in a double.
// At 10,000,000 ticks per second, 25,000,000 ticks give 2.5.
double SdlPlatform::now() const {
    if (_counterPeriod == 0) return 0;
    return double(SDL_GetPerformanceCounter() - _startCounter) * _counterPeriod;
}

}  // namespace eng
