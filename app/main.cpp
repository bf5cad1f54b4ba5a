// hangets: command line, backend choice, then the game's application delegate.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "AssetSearch.h"
#include "DumpTarget.h"
#include "KrAppSettings.h"
#include "KrStateDump.h"
#include "Options.h"
#include "Script.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "audio/SdlMixerBackend.h"
#include "base/AppInfo.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/HvLevelHelper.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"
#include "storage/UserDefault.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/WebPage.h"
#endif

namespace {

#ifndef HANGETS_DATA_DIR_FROM_BIN
#define HANGETS_DATA_DIR_FROM_BIN "../share/hangets"
#endif

// Makes `assets` the folder the "assets" search path finds: the resource root is its
// parent, and a folder of another name (only --assets gives one) is searched first.
void useAssets(eng::FileUtils& files, const std::string& assets) {
    namespace fs = std::filesystem;
    const fs::path dir(assets);
    if (dir.filename() == "assets") {
        files.setResourceRoot(dir.parent_path().string());
    } else {
        files.setResourceRoot(assets);
        files.addSearchPath(assets, true);
    }
}

struct Session {
    Session(const Options& o, std::vector<ScriptEvent> s, std::shared_ptr<const HvLevelDefinition> level)
        : options(o), script(std::move(s)), app(startOptions(o, std::move(level))) {}
    static AppDelegate::StartOptions startOptions(const Options& o, std::shared_ptr<const HvLevelDefinition> level) {
        AppDelegate::StartOptions start;
        start.customLevel = std::move(level);
        start.seedGiven = o.seedGiven;
        start.seed = o.seed;
        start.levelIndex = o.level - 1;  // -1 without --level: the main menu
        start.hint = o.hint;
        return start;
    }
    const Options options;
    const std::vector<ScriptEvent> script;
    size_t nextEvent = 0;
    bool relayoutPending = false;  // the page's viewport changed: lay the screens out anew
    std::unique_ptr<eng::Platform> platform;
    AppDelegate app;
    bool dumped = true;
    std::string finalState;
    int exitStatus = 0;
};

// Ends main() before the game runs: the reason on stderr (usage and version on stdout) as
// always, and in the browser also in the page, which shows it: there nobody reads stderr.
int leave(int status, const std::string& reason, const std::string& more = "") {
    std::FILE* out = status == 0 ? stdout : stderr;
    if (status == 0)
        std::fputs(reason.c_str(), out);
    else
        std::fprintf(out, "hangets: %s\n%s", reason.c_str(), more.c_str());
#ifdef __EMSCRIPTEN__
    eng::web::reportExit(status, "", reason);
#endif
    return status;
}

Session* runningSession = nullptr;  // the browser's hooks below reach the game through it

}  // namespace

#ifdef __EMSCRIPTEN__
// The page asks the game to pause (the phone was turned upright in a level): the same as
// the page losing the focus.
extern "C" EMSCRIPTEN_KEEPALIVE void hangets_pause() {
    if (runningSession) runningSession->app.applicationDidLoseFocus();
}

// The page's viewport has settled at a new size: the screens are laid out anew for it.
extern "C" EMSCRIPTEN_KEEPALIVE void hangets_viewport_changed() {
    if (runningSession) runningSession->relayoutPending = true;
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

// Frames the page really drew (a frame that would draw the same picture again is left
// out), beside the frames stepped: a still screen should draw next to none.
extern "C" EMSCRIPTEN_KEEPALIVE double hangets_frames_drawn() {
    return static_cast<double>(eng::Director::instance().getRenderer().framesDrawn());
}
#endif

int main(int argc, char** argv) {
    eng::setAppInfo(AppDelegate::appInfo());
    const ParseResult parsed = parseOptions(argc, argv);
    if (!parsed.ok) return leave(2, parsed.error, "\n" + usageText(argv[0]));
    const Options& options = parsed.options;
    if (options.help) return leave(0, usageText(argv[0]));
    if (options.version) return leave(0, std::string("hangets ") + HANGETS_VERSION + "\n");

    std::vector<ScriptEvent> script;
    if (!options.script.empty()) {
        std::string text, error;
        if (!readScriptFile(options.script, text, error))
            return leave(2, "cannot read script '" + options.script + "': " + error);
        ScriptParseResult parsedScript = parseScript(text);
        if (!parsedScript.ok) return leave(2, "script '" + options.script + "', " + parsedScript.error);
        script = std::move(parsedScript.events);
    }

    // Read and judged before anything opens: a level that cannot be played is a bad argument.
    std::shared_ptr<const HvLevelDefinition> customLevel;
    if (!options.levelFile.empty()) {
        std::string text, error;
        if (!readScriptFile(options.levelFile, text, error))
            return leave(2, "cannot read level file '" + options.levelFile + "': " + error);
        auto level = std::make_shared<HvLevelDefinition>();
        if (!HvLevelHelper::readPlayableLevel(text, *level, &error))
            return leave(2, "level file '" + options.levelFile + "' cannot be played: " + error);
        customLevel = std::move(level);
    }

    AssetSearch search;
    search.option = options.assetsDir;
    if (const char* env = std::getenv("HANGETS_ASSETS")) search.environment = env;
    search.exeDir = executableDir(argv[0]);
    search.dataDirFromExe = HANGETS_DATA_DIR_FROM_BIN;
#ifdef HANGETS_DEV_DATA_DIR
    search.devDir = HANGETS_DEV_DATA_DIR;
#endif
    const AssetLocation assets = findAssets(search);
    if (!assets.found) return leave(1, describeNotFound(search, assets));
    eng::FileUtils& files = eng::FileUtils::instance();
    useAssets(files, assets.assets);
    if (!options.dataDir.empty() && !files.setWritablePath(options.dataDir)) {
#ifdef __EMSCRIPTEN__
        eng::web::reportExit(2, "", "--data-dir: cannot use the folder '" + options.dataDir + "'");
#endif
        return 2;  // setWritablePath said why
    }
    // Without a data folder the game plays and says it cannot save; a path too long for the
    // files saved beside the store would fail every save, so it is refused now.
    const eng::UserDefault& store = eng::UserDefault::instance();
    if (!store.filePath().empty()) {
        const std::string problem = store.pathProblem();
        if (!problem.empty()) return leave(2, problem);
    }
    if (!options.dumpState.empty()) {
        const std::string problem = dumpTargetProblem(
            options.dumpState, {store.filePath(), options.script, options.levelFile}, store.filePath());
        if (!problem.empty()) return leave(2, "--dump-state " + options.dumpState + ": " + problem);
    }

    eng::PlatformOptions window;
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
#ifdef __EMSCRIPTEN__
    window.title = "拯救海盗";  // SDL makes it the page's title; the page has its own icons
#else
    window.title = "拯救海盗 hangets";
    window.iconPath = assets.assets + "/icon.png";
#endif
    // The window opens as it was left, unless --size asks for another size this time.
    eng::WindowPlacement last;
    if (!options.headless && !options.sizeGiven && KrAppSettings::storedWindowPlacement(&last)) {
        window.width = last.width;
        window.height = last.height;
        window.positioned = true;
        window.x = last.x;
        window.y = last.y;
    }

    // Everything the loop uses lives here: in the browser main() is left while the
    // page runs the frames, so nothing may stay on its stack.
    auto* session = new Session(options, std::move(script), std::move(customLevel));
    if (options.headless) {
        session->platform = std::make_unique<eng::HeadlessPlatform>(
            eng::Size(static_cast<float>(options.width), static_cast<float>(options.height)));
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::RecordingBackend>());
    } else {
        std::string error;
#ifdef __EMSCRIPTEN__
        const eng::GlProfile profile = eng::GlProfile::Es;  // WebGL 1 is OpenGL ES 2.0
#else
        const eng::GlProfile profile = eng::GlProfile::Auto;
#endif
        session->platform = eng::SdlPlatform::create(window, &error, profile);
        if (!session->platform) {
            delete session;
            return leave(1, error);
        }
        // HANGETS_SOUND_REPORT: how loud the mix got, said at the end (the recorded-mix test).
        const bool soundReport = std::getenv("HANGETS_SOUND_REPORT") != nullptr;
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::SdlMixerBackend>(soundReport));
    }
#ifdef __EMSCRIPTEN__
    eng::web::syncStoreAfterEveryFlush();
#endif
    runningSession = session;
#ifndef __EMSCRIPTEN__
    // Where progress is kept, for whoever looks at the terminal (a page has no such reader).
    // Without one, the data folder's absence was said already.
    if (!files.writablePath().empty()) eng::log("%s", files.writablePath().c_str());
#endif

    eng::Application::RunOptions run;
    run.frames = options.frames;
    if (!options.screenshot.empty() && run.frames < 0) run.frames = 120;  // let the scene settle first
    run.screenshotPath = options.screenshot;
    // Headless frames all have one length; the game's step clock turns any length into the
    // same fixed steps, so --frame-rate shows what a display of that rate plays.
    if (options.headless) run.fixedDeltaTime = 1.0 / options.frameRate;
#ifdef __EMSCRIPTEN__
    // A scripted page run steps the same fixed frames as a headless one, so both end alike.
    if (!session->script.empty() || options.frames > 0) run.fixedDeltaTime = 1.0 / 60.0;
#endif
    if (!session->script.empty()) {
        run.beforeFrame = [session](int64_t frame) {
            const auto& script = session->script;
            for (size_t& next = session->nextEvent; next < script.size() && script[next].frame <= frame; ++next)
                eng::Director::instance().handleEvent(script[next].event);
        };
    }
#ifdef __EMSCRIPTEN__
    // The page's viewport changes for good when the browser's toolbar comes or goes or full
    // screen begins or ends: the screens follow it (a level only from the screen after it).
    run.beforeFrame = [session, scripted = run.beforeFrame](int64_t frame) {
        if (scripted) scripted(frame);
        if (session->relayoutPending && session->app.relayoutForWindowSize()) session->relayoutPending = false;
    };
#endif
    if (!options.dumpState.empty()) {
        session->dumped = false;
        run.beforeExit = [session] {
            session->finalState = hangets::stateAsJson(eng::Director::instance().frameCount());
            const std::string problem = writeDumpFile(session->options.dumpState, session->finalState);
            session->dumped = problem.empty();
            if (!session->dumped)
                std::fprintf(stderr, "hangets: cannot write '%s': %s\n", session->options.dumpState.c_str(),
                             problem.c_str());
        };
    }
    run.afterExit = [session](int status) {
        if (!session->dumped && status == 0) status = 1;
        session->exitStatus = status;
        eng::AudioEngine::instance().setBackend(nullptr);  // before the window closes SDL
        session->platform.reset();
        runningSession = nullptr;
#ifdef __EMSCRIPTEN__
        eng::web::reportExit(status, session->finalState,
                             status != 0 && session->finalState.empty()
                                 ? "the game could not start or stopped (status " + std::to_string(status) + ")"
                                 : "");
        delete session;  // main() returned long ago
#endif
    };
#ifdef __EMSCRIPTEN__
    session->app.run(*session->platform, run);  // returns only when the start failed
    return 1;
#else
    session->app.run(*session->platform, run);
    const int status = session->exitStatus;
    delete session;
    return status;
#endif
}
