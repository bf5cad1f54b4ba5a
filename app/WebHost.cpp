#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Host.h"
#include "KrAppSettings.h"
#include "KrStateDump.h"
#include "KrTexts.h"
#include "PlayScript.h"
#include "Session.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "platform/web/WebPage.h"

namespace {

// The session the page's hooks below reach, from its launch until its run has ended. The
// engine owns it; this only points at it.
Session* running = nullptr;

// The page shows its own texts (loading, the prompts, the failure panels) in the game's
// language: it reads it from its storage at the next start and hears of each change now.
void tellPageTheLanguage(hangets::texts::Language language) {
    // clang-format off
    EM_ASM({
        var code = UTF8ToString($0);
        try { localStorage.setItem('hangets.lang', code); } catch (e) { /* no storage: the page stays Chinese */ }
        if (Module['hangetsLanguage']) Module['hangetsLanguage'](code);
    }, hangets::texts::code(language));
    // clang-format on
}

}  // namespace

// The page asks the game to pause (the phone was turned upright in a level): the same as
// the page losing the focus.
extern "C" EMSCRIPTEN_KEEPALIVE void hangets_pause() {
    if (running) running->applicationDidLoseFocus();
}

// The page's viewport has settled at a new size: the screens are laid out anew for it.
extern "C" EMSCRIPTEN_KEEPALIVE void hangets_viewport_changed() {
    if (running) running->relayoutPending = true;
}

// The page fetches some files after the start (the tunes); it names them before main()
// runs and says when each has come.
extern "C" EMSCRIPTEN_KEEPALIVE void hangets_expect_later(const char* name) {
    eng::AudioEngine::instance().expectLater(name);
}
extern "C" EMSCRIPTEN_KEEPALIVE void hangets_file_arrived(const char* name) {
    eng::AudioEngine::instance().fileArrived(name);
}

// window.hangetsState() in the page: the same JSON text as --dump-state, taken now.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hangets_state_json() {
    static std::string text;
    text = hangets::stateAsJson(eng::Director::instance().frameCount());
    return text.c_str();
}

// The --script text of the last won play of the level running now (for the window's size
// now), or "" while it has not been won: the level editor keeps it as the proof that a level
// can be won.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hangets_win_script() {
    static std::string text;
    text = lastWinScript();
    return text.c_str();
}

// Frames the page really drew (a frame that would draw the same picture again is left
// out), beside the frames stepped: a still screen should draw next to none.
extern "C" EMSCRIPTEN_KEEPALIVE double hangets_frames_drawn() {
    return static_cast<double>(eng::Director::instance().getRenderer().framesDrawn());
}

// --- the level editor (web/editor.js): it keeps the level's text and shows it through these.

namespace {
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
}  // namespace

// Every rule the level text breaks, as a JSON array of the reader's messages ([] : playable).
extern "C" EMSCRIPTEN_KEEPALIVE const char* hangets_level_problems(const char* text) {
    static std::string json;
    json = "[";
    const char* separator = "";
    for (const std::string& problem : HvLevelHelper::playableProblems(std::string(text ? text : ""))) {
        json += separator + jsonString(problem);
        separator = ", ";
    }
    json += "]";
    return json.c_str();
}

// Shows the level text as the editor draws it, standing still; "" when shown, else the reader's
// reason (and the view shown before stays).
extern "C" EMSCRIPTEN_KEEPALIVE const char* hangets_edit_show(const char* text) {
    static std::string error;
    error.clear();
    auto level = std::make_shared<HvLevelDefinition>();
    if (!HvLevelHelper::parseLevel(std::string(text ? text : ""), *level, &error)) return error.c_str();
    eng::Director::instance().replaceScene(KrGame::editScene(std::move(level)));
    return "";
}

// Plays the level text as a try from the editor; "" when it starts, else the first rule it breaks.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hangets_edit_try(const char* text) {
    static std::string error;
    error.clear();
    auto level = std::make_shared<HvLevelDefinition>();
    if (!HvLevelHelper::readPlayableLevel(std::string(text ? text : ""), *level, &error)) return error.c_str();
    eng::Director::instance().replaceScene(KrGame::editorTryScene(std::move(level)));
    return "";
}

namespace host {

void reportEarlyExit(int status, const std::string& reason) { eng::web::reportExit(status, "", reason); }

void describeWindow(eng::PlatformOptions& window, const std::string&) {
    window.title = "拯救海盗";  // SDL makes it the page's title; the page has its own icons
}

eng::GlProfile glProfile() { return eng::GlProfile::Es; }  // WebGL 1 is OpenGL ES 2.0

void prepareRun(Session& session, eng::Application::RunOptions& run) {
    eng::web::syncStoreAfterEveryFlush();
    KrAppSettings::setLanguageObserver(tellPageTheLanguage);
    // A try from the editor handed the level back: the page edits on.
    KrGame::setBackToEditorHook([] { EM_ASM(if (Module['hangetsBackToEditor']) Module['hangetsBackToEditor']();); });
    running = &session;
    Session& s = session;
    // A scripted page run steps the same fixed frames as a headless one, so both end alike.
    if (!s.script.empty() || s.options.frames > 0) run.fixedDeltaTime = 1.0 / 60.0;
    // The page's viewport changes for good when the browser's toolbar comes or goes or full
    // screen begins or ends: the screens follow it (a level only from the screen after it).
    run.beforeFrame = [&s, scripted = run.beforeFrame](int64_t frame) {
        if (scripted) scripted(frame);
        if (s.relayoutPending && s.relayoutForWindowSize()) s.relayoutPending = false;
    };
    run.afterExit = [&s, ended = run.afterExit](int status) {
        if (ended) ended(status);
        running = nullptr;  // the engine lets the session go once this returns
        eng::web::reportExit(status, s.finalState,
                             status != 0 && s.finalState.empty()
                                 ? "the game could not start or stopped (status " + std::to_string(status) + ")"
                                 : "");
    };
}

}  // namespace host
#endif
