#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Host.h"
#include "KrStateDump.h"
#include "PlayScript.h"
#include "Session.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "platform/web/WebPage.h"

namespace {

// The page runs the frames after main() has returned; the session lives here until the loop
// ends, and the page's hooks below reach the game through it.
std::unique_ptr<Session> running;

}  // namespace

// The page asks the game to pause (the phone was turned upright in a level): the same as
// the page losing the focus.
extern "C" EMSCRIPTEN_KEEPALIVE void hangets_pause() {
    if (running) running->app.applicationDidLoseFocus();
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

int run(std::unique_ptr<Session> session, eng::Application::RunOptions options) {
    eng::web::syncStoreAfterEveryFlush();
    // A try from the editor handed the level back: the page edits on.
    KrGame::setBackToEditorHook([] { EM_ASM(if (Module['hangetsBackToEditor']) Module['hangetsBackToEditor']();); });
    Session& s = *session;
    running = std::move(session);
    // A scripted page run steps the same fixed frames as a headless one, so both end alike.
    if (!s.script.empty() || s.options.frames > 0) options.fixedDeltaTime = 1.0 / 60.0;
    // The page's viewport changes for good when the browser's toolbar comes or goes or full
    // screen begins or ends: the screens follow it (a level only from the screen after it).
    options.beforeFrame = [&s, scripted = options.beforeFrame](int64_t frame) {
        if (scripted) scripted(frame);
        if (s.relayoutPending && s.app.relayoutForWindowSize()) s.relayoutPending = false;
    };
    options.afterExit = [&s, ended = options.afterExit](int status) {
        if (ended) ended(status);
        const std::unique_ptr<Session> done = std::move(running);  // main() returned long ago
        eng::web::reportExit(s.exitStatus, s.finalState,
                             s.exitStatus != 0 && s.finalState.empty()
                                 ? "the game could not start or stopped (status " + std::to_string(s.exitStatus) + ")"
                                 : "");
    };
    s.app.run(*s.platform, options);  // returns only when the start failed
    return 1;
}

}  // namespace host
#endif
