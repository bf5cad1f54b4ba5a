#pragma once

#include "KrSingleton.h"
#include "KrTexts.h"
#include "base/Types.h"
#include "platform/WindowPlacement.h"

// Screen metrics captured at start-up and the player's persisted switches.
class KrAppSettings : public KrSingleton<KrAppSettings> {
public:
    // Captures the window size and loads (and writes back) the four switches.
    void init();
    // Captures the window's size again (the screens are then laid out anew for it).
    void refreshScreenSize();

    static const eng::Size& visibleSize();
    static const eng::Size& fullSize();
    // The side of the smallest box a finger hits reliably: 45 CSS pixels on the phone the game
    // is made for (360 pixels tall, held sideways; 44 is the guideline, and a browser hands
    // touches over in whole pixels), the same share of any screen. Every button takes taps
    // within at least this much, however small its picture.
    static float fingerSize() { return visibleSize().height * 0.125f; }
    static float originalWidth() { return 640.0f; }
    static float originalHeight() { return 480.0f; }

    static const char* const FONT_PATH;
    static const char* const FONT_PATH_TTF;
    static const char* const FONT_PATH_TEXT;
    static const char* const FONT_PATH_TEXT_SMALL;

    bool isSoundEnabled() const { return _soundEnabled; }
    void setSoundEnabled(bool on);
    bool isMusicEnabled() const { return _musicEnabled; }
    void setMusicEnabled(bool on);
    int trajectoryCount() const { return _trajectoryCount; }
    void setTrajectoryCount(int count);
    void addTrajectoryCount(int delta);
    bool isTrajectoryEnabled() const { return _trajectoryEnabled; }
    void setTrajectoryEnabled(bool on);
    // The language of every text, stored as "zh" or "en" (Chinese when none or anything else
    // is stored, whatever the system's language). The texts of a screen are chosen when it is
    // made: a change shows from the next screen or window on.
    hangets::texts::Language language() const { return _language; }
    void setLanguage(hangets::texts::Language language);
    // A language for this run only (the command line's): init() applies it instead of the
    // stored one and leaves the store as it is, until the player switches in the game.
    void setRunLanguage(hangets::texts::Language language);
    // Told of every change of the language after init(), so the page can follow (a browser
    // stores the choice for its own texts); null for none.
    static void setLanguageObserver(void (*observer)(hangets::texts::Language));
    // The player's last choice of full screen (F11, Alt+Enter), read before the first
    // screen exists, so straight from the store.
    static bool isFullscreenStored();
    static void storeFullscreen(bool on);
    // The window's size and place when the game last ended, read before the window opens.
    // False when none is stored or the stored size is no window size (each side 64..16384).
    static bool storedWindowPlacement(eng::WindowPlacement* out);
    static void storeWindowPlacement(const eng::WindowPlacement& placement);

private:
    friend class KrSingleton<KrAppSettings>;
    KrAppSettings() = default;

    eng::Size _visibleSize;
    eng::Size _fullSize;
    bool _soundEnabled = false;
    bool _musicEnabled = false;  // counts as off until init() applies the stored value
    bool _trajectoryEnabled = false;
    int _trajectoryCount = 0;
    hangets::texts::Language _language = hangets::texts::Language::Zh;
    bool _runLanguageGiven = false;
    hangets::texts::Language _runLanguage = hangets::texts::Language::Zh;
};

namespace hangets {
// Screen x (pixels) of a horizontal fraction of the 640 x 480 design frame as shown.
float convertX(float fraction);
// On-screen width (pixels) of the design frame.
float getRealWidth();
}  // namespace hangets
