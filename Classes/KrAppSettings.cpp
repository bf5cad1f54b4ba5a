/*
 * Holds the player's switches, language and screen size, and keeps all but the size in
 * UserDefault. The switch setters change the member, write the store and flush; those for sound
 * and music also act on KrSoundManager. init() sends the loaded switches through the same setters,
 * so loading applies them and writes defaults back. Full screen and window placement skip the
 * instance and go straight to the store.
 */
#include "KrAppSettings.h"

#include <climits>
#include <cstring>

#include "KrSoundManager.h"
#include "base/Director.h"
#include "storage/UserDefault.h"

namespace {
const char* const kSoundKey = "soundEnabled";
const char* const kMusicKey = "musicEnabled";
const char* const kTrajectoryCountKey = "trajectoryCount";
const char* const kTrajectoryEnabledKey = "trajectoryEnabled";
const char* const kLanguageKey = "language";
const char* const kFullscreenKey = "fullscreenEnabled";
const char* const kWindowXKey = "windowX";
const char* const kWindowYKey = "windowY";
const char* const kWindowWidthKey = "windowWidth";
const char* const kWindowHeightKey = "windowHeight";
constexpr int kWindowSideMin = 64, kWindowSideMax = 16384;  // as --size takes them

// Lives outside the instance, so it can be set before init() and stays set when the instance is
// released.
void (*gLanguageObserver)(hangets::texts::Language) = nullptr;
}  // namespace

namespace hangets::texts {
// The match is exact, case included, and null text matches nothing. On failure *out is left
// untouched, so a caller can put its default there beforehand, as init() does.
bool parseCode(const char* text, Language* out) {
    for (Language language : kLanguages) {
        if (text && std::strcmp(text, code(language)) == 0) {
            *out = language;
            return true;
        }
    }
    return false;
}

// The language is looked up on each call, so a caller that holds on to the reference does not
// follow a later setLanguage().
const Table& current() { return table(KrAppSettings::instance()->language()); }
}  // namespace hangets::texts

const char* const KrAppSettings::FONT_PATH = "fonts/font.fnt";
const char* const KrAppSettings::FONT_PATH_TTF = "fonts/w12_p.ttf";
const char* const KrAppSettings::FONT_PATH_TEXT = "fonts/venus50.fnt";
const char* const KrAppSettings::FONT_PATH_TEXT_SMALL = "fonts/venus25.fnt";

void KrAppSettings::refreshScreenSize() {
    const eng::Size window = eng::Director::instance().getVisibleSize();
    _visibleSize = window;
    _fullSize = window;
}

void KrAppSettings::init() {
    refreshScreenSize();
    eng::UserDefault& store = eng::UserDefault::instance();
    setSoundEnabled(store.getBool(kSoundKey, true));
    // _musicEnabled is still false on the first init(), so a stored "on" counts as a switch from
    // off to on and forces the music to play.
    setMusicEnabled(store.getBool(kMusicKey, true));
    setTrajectoryCount(store.getInt(kTrajectoryCountKey, 3));
    setTrajectoryEnabled(store.getBool(kTrajectoryEnabledKey, false));
    hangets::texts::Language stored = hangets::texts::Language::Zh;
    hangets::texts::parseCode(store.getString(kLanguageKey, "").c_str(), &stored);
    if (_runLanguageGiven) {
        _language = _runLanguage;
    } else {
        _language = stored;
        store.setString(kLanguageKey, hangets::texts::code(stored));  // written back like the switches
        store.flush();
    }
    // Told even if the language equals the member's default, unlike in setLanguage(), so the
    // observer learns the language the run starts with.
    if (gLanguageObserver) gLanguageObserver(_language);
}

void KrAppSettings::setLanguage(hangets::texts::Language language) {
    // Compared before the member is overwritten. The store is written even without a change:
    // choosing the language that was given for this run only makes it the stored one.
    const bool changed = language != _language;
    _language = language;
    eng::UserDefault::instance().setString(kLanguageKey, hangets::texts::code(language));
    eng::UserDefault::instance().flush();
    if (changed && gLanguageObserver) gLanguageObserver(language);
}

// Takes effect only when init() runs afterwards, so AppDelegate calls it before making the
// start-up layer.
void KrAppSettings::setRunLanguage(hangets::texts::Language language) {
    _runLanguageGiven = true;
    _runLanguage = language;
}

void KrAppSettings::setLanguageObserver(void (*observer)(hangets::texts::Language)) { gLanguageObserver = observer; }

// The reference points into the instance: it shows the new size after refreshScreenSize(), but
// must not be kept across releaseInstance().
const eng::Size& KrAppSettings::visibleSize() { return instance()->_visibleSize; }
const eng::Size& KrAppSettings::fullSize() { return instance()->_fullSize; }

void KrAppSettings::setSoundEnabled(bool on) {
    _soundEnabled = on;
    eng::UserDefault::instance().setBool(kSoundKey, on);
    eng::UserDefault::instance().flush();
    if (!on) KrSoundManager::instance()->stopAllSounds();
}

void KrAppSettings::setMusicEnabled(bool on) {
    // The old value decides the force argument below: going from off to on forces the track, while
    // setting "on" again does not.
    const bool wasOn = _musicEnabled;
    _musicEnabled = on;
    eng::UserDefault::instance().setBool(kMusicKey, on);
    eng::UserDefault::instance().flush();
    KrSoundManager* sound = KrSoundManager::instance();
    if (!on)
        sound->stopMusic(false);
    else
        sound->playMusic(sound->currentMusic(), !wasOn);
}

void KrAppSettings::setTrajectoryCount(int count) {
    _trajectoryCount = count;
    eng::UserDefault::instance().setInt(kTrajectoryCountKey, count);
    eng::UserDefault::instance().flush();
}

void KrAppSettings::addTrajectoryCount(int delta) {
    // The count comes from the store and may be anything: saturate instead of overflowing.
    int sum = 0;
    // A sum can only overflow when both numbers have the same sign, so the sign of delta tells
    // which end was passed: INT_MAX plus 1 stays INT_MAX, INT_MIN minus 1 stays INT_MIN.
    if (__builtin_add_overflow(_trajectoryCount, delta, &sum)) sum = delta < 0 ? INT_MIN : INT_MAX;
    setTrajectoryCount(sum);
}

void KrAppSettings::setTrajectoryEnabled(bool on) {
    _trajectoryEnabled = on;
    eng::UserDefault::instance().setBool(kTrajectoryEnabledKey, on);
    eng::UserDefault::instance().flush();
}

bool KrAppSettings::isFullscreenStored() { return eng::UserDefault::instance().getBool(kFullscreenKey, false); }

void KrAppSettings::storeFullscreen(bool on) {
    eng::UserDefault::instance().setBool(kFullscreenKey, on);
    eng::UserDefault::instance().flush();
}

bool KrAppSettings::storedWindowPlacement(eng::WindowPlacement* out) {
    eng::UserDefault& store = eng::UserDefault::instance();
    eng::WindowPlacement p;
    p.width = store.getInt(kWindowWidthKey, 0);
    p.height = store.getInt(kWindowHeightKey, 0);
    // A missing side reads as 0 and fails here, so one test covers both nothing stored and a bad
    // size. 1280 x 720 passes, 1280 x 40 does not, and *out is then left unchanged.
    if (p.width < kWindowSideMin || p.width > kWindowSideMax || p.height < kWindowSideMin || p.height > kWindowSideMax)
        return false;
    // The position is taken as stored, with no range check.
    p.x = store.getInt(kWindowXKey, 0);
    p.y = store.getInt(kWindowYKey, 0);
    p.positioned = true;
    *out = p;
    return true;
}

// Stores the values unchecked; the size limits are applied on reading, in storedWindowPlacement().
void KrAppSettings::storeWindowPlacement(const eng::WindowPlacement& placement) {
    eng::UserDefault& store = eng::UserDefault::instance();
    store.setInt(kWindowXKey, placement.x);
    store.setInt(kWindowYKey, placement.y);
    store.setInt(kWindowWidthKey, placement.width);
    store.setInt(kWindowHeightKey, placement.height);
    store.flush();
}

namespace hangets {

// Both read the director's size at the time of the call, not the one captured by init().
float getRealWidth() { return static_cast<float>(eng::Director::instance().getVisibleSize().height * 1.333333); }

// The frame is 4:3, as high as the window and centred. At 1920 x 1080 it is about 1440 wide with
// 240 on each side, so 0 gives 240, 0.5 gives 960 and 1 gives 1680. In a window narrower than 4:3
// the margin turns negative: at 900 x 900, 0 gives about -150, left of the screen.
float convertX(float fraction) {
    const eng::Size v = eng::Director::instance().getVisibleSize();
    return static_cast<float>((v.width - v.height * 1.333333) * 0.5 + fraction * v.height * 1.333333);
}

}  // namespace hangets
