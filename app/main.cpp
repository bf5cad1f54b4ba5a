// hangets: command line, backend choice, then the game's application delegate.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "AssetSearch.h"
#include "DumpTarget.h"
#include "Host.h"
#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "KrStateDump.h"
#include "PlayScript.h"
#include "Session.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "audio/SdlMixerBackend.h"
#include "base/AppInfo.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/HvPlayRecording.h"
#include "game/KrGameScene.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "storage/UserDefault.h"

namespace {

using Stop = std::optional<int>;  // set: main() ends now with this status

// Ends main() before the game runs: the reason on stderr (usage and version on stdout) as
// always, and in the browser also in the page, which shows it: there nobody reads stderr.
int leave(int status, const std::string& reason, const std::string& more = "") {
    std::FILE* out = status == 0 ? stdout : stderr;
    if (status == 0)
        std::fputs(reason.c_str(), out);
    else
        std::fprintf(out, "hangets: %s\n%s", reason.c_str(), more.c_str());
    host::reportEarlyExit(status, reason);
    return status;
}

Stop readScript(const std::string& path, std::vector<ScriptEvent>& script) {
    if (path.empty()) return {};
    std::string text, error;
    if (!readScriptFile(path, text, error)) return leave(2, "cannot read script '" + path + "': " + error);
    ScriptParseResult parsed = parseScript(text);
    if (!parsed.ok) return leave(2, "script '" + path + "', " + parsed.error);
    script = std::move(parsed.events);
    return {};
}

// Read and judged before anything opens: a level that cannot be played is a bad argument.
// Only shown (--edit-view): any level the reader builds will do.
Stop readLevel(const std::string& path, bool onlyShown, std::shared_ptr<const HvLevelDefinition>& customLevel) {
    if (path.empty()) return {};
    std::string text, error;
    // Through leave(): in the page the reason shows in its failure panel.
    if (!readScriptFile(path, text, error)) return leave(2, "cannot read level file '" + path + "': " + error);
    auto level = std::make_shared<HvLevelDefinition>();
    if (onlyShown) {
        if (!HvLevelHelper::parseLevel(text, *level, &error))
            return leave(2, "level file '" + path + "' cannot be read: " + error);
    } else if (!HvLevelHelper::readPlayableLevel(text, *level, &error))
        return leave(2, "level file '" + path + "' cannot be played: " + error);
    customLevel = std::move(level);
    return {};
}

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

// Finds the assets and checks the folders the run will write to, before anything opens.
Stop prepareFiles(const Options& options, const char* argv0, std::string& assetsDir) {
    AssetSearch search;
    search.option = options.assetsDir;
    if (const char* env = std::getenv("HANGETS_ASSETS")) search.environment = env;
    search.exeDir = executableDir(argv0);
    // Both come from the build: the data folder as installed, and the source tree (empty
    // unless a development build).
    search.dataDirFromExe = HANGETS_DATA_DIR_FROM_BIN;
    search.devDir = HANGETS_DEV_DATA_DIR;
    const AssetLocation assets = findAssets(search);
    if (!assets.found) return leave(1, describeNotFound(search, assets));
    assetsDir = assets.assets;
    eng::FileUtils& files = eng::FileUtils::instance();
    useAssets(files, assets.assets);
    if (!options.dataDir.empty() && !files.setWritablePath(options.dataDir)) {
        host::reportEarlyExit(2, "--data-dir: cannot use the folder '" + options.dataDir + "'");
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
    return {};
}

// --export-best: the level's best play, as kept with the progress, written as a script for
// the --size window; nothing runs.
int exportBestPlay(const Options& options) {
    const std::string flag = "--export-best " + std::to_string(options.exportBestLevel) + "=" + options.exportBestFile;
    const eng::UserDefault& store = eng::UserDefault::instance();
    HvPlayRecording play;
    if (!KrPlayerInfo::instance()->bestPlay(options.exportBestLevel - 1, play))
        return leave(2, flag + ": level " + std::to_string(options.exportBestLevel) + " has no best play kept" +
                            (store.filePath().empty() ? " (there is no data folder)" : " in " + store.filePath()));
    std::string problem = dumpTargetProblem(options.exportBestFile, {store.filePath()}, store.filePath());
    if (!problem.empty()) return leave(2, flag + ": " + problem);
    PlayScriptTarget target;
    target.width = options.width;
    target.height = options.height;
    target.scriptFile = options.exportBestFile;
    problem = writeDumpFile(options.exportBestFile, scriptForPlay(play, target));
    if (!problem.empty()) return leave(2, flag + ": cannot write it: " + problem);
    return leave(0, "level " + std::to_string(options.exportBestLevel) + ": the best play (score " +
                        std::to_string(play.score) + ") is in " + options.exportBestFile + "\n");
}

eng::PlatformOptions windowOptions(const Options& options, const std::string& assetsDir) {
    eng::PlatformOptions window;
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    host::describeWindow(window, assetsDir);
    // The window opens as it was left, unless --size asks for another size this time.
    eng::WindowPlacement last;
    if (!options.headless && !options.sizeGiven && KrAppSettings::storedWindowPlacement(&last)) {
        window.width = last.width;
        window.height = last.height;
        window.positioned = true;
        window.x = last.x;
        window.y = last.y;
    }
    return window;
}

// The window (or none, headless) and the sound's way out; null with the reason when the
// window cannot open.
std::unique_ptr<eng::Platform> openPlatform(const Options& options, const eng::PlatformOptions& window,
                                            std::string& error) {
    if (options.headless) {
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::RecordingBackend>());
        return std::make_unique<eng::HeadlessPlatform>(
            eng::Size(static_cast<float>(options.width), static_cast<float>(options.height)));
    }
    std::unique_ptr<eng::Platform> platform = eng::SdlPlatform::create(window, &error, host::glProfile());
    if (!platform) return nullptr;
    // HANGETS_SOUND_REPORT: how loud the mix got, said at the end (the recorded-mix test).
    const bool soundReport = std::getenv("HANGETS_SOUND_REPORT") != nullptr;
    eng::AudioEngine::instance().setBackend(std::make_unique<eng::SdlMixerBackend>(soundReport));
    return platform;
}

eng::Application::RunOptions runOptions(Session& session) {
    const Options& options = session.options;
    eng::Application::RunOptions run;
    run.frames = options.frames;
    if (!options.screenshot.empty() && run.frames < 0) run.frames = 120;  // let the scene settle first
    run.screenshotPath = options.screenshot;
    // Headless frames all have one length; the game's step clock turns any length into the
    // same fixed steps, so --frame-rate shows what a display of that rate plays.
    if (options.headless) run.fixedDeltaTime = 1.0 / options.frameRate;
    if (!session.script.empty()) {
        run.beforeFrame = [&session](int64_t frame) {
            const auto& script = session.script;
            for (size_t& next = session.nextEvent; next < script.size() && script[next].frame <= frame; ++next) {
                const ScriptEvent& e = script[next];
                if (!e.aim)
                    eng::Director::instance().handleEvent(e.event);
                else if (KrGame* game = KrGame::instance())
                    game->pinNextShot(e.aimAngle, e.aimPower);
            }
        };
    }
    if (!options.dumpState.empty()) {
        run.beforeExit = [&session] {
            session.finalState = hangets::stateAsJson(eng::Director::instance().frameCount());
            const std::string problem = writeDumpFile(session.options.dumpState, session.finalState);
            if (problem.empty()) return true;
            std::fprintf(stderr, "hangets: cannot write '%s': %s\n", session.options.dumpState.c_str(),
                         problem.c_str());
            return false;
        };
    }
    // The engine closes the window next: the sound's way out goes first, while SDL is up.
    run.afterExit = [](int) { eng::AudioEngine::instance().setBackend(nullptr); };
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    eng::setAppInfo(AppDelegate::appInfo());
    const ParseResult parsed = parseOptions(argc, argv);
    if (!parsed.ok) return leave(2, parsed.error, "\n" + usageText(argv[0]));
    const Options& options = parsed.options;
    if (options.help) return leave(0, usageText(argv[0]));
    if (options.version) return leave(0, std::string("hangets ") + HANGETS_VERSION + "\n");

    std::vector<ScriptEvent> script;
    if (const Stop stop = readScript(options.script, script)) return *stop;
    std::shared_ptr<const HvLevelDefinition> customLevel;
    if (const Stop stop = readLevel(options.levelFile, options.editView, customLevel)) return *stop;
    std::string assetsDir;
    if (const Stop stop = prepareFiles(options, argv[0], assetsDir)) return *stop;
    if (options.exportBestLevel > 0) return exportBestPlay(options);

    std::string error;
    std::unique_ptr<eng::Platform> platform = openPlatform(options, windowOptions(options, assetsDir), error);
    if (!platform) return leave(1, error);
    auto session = std::make_unique<Session>(options, std::move(script), std::move(customLevel));
    eng::Application::RunOptions run = runOptions(*session);
    host::prepareRun(*session, run);
    return eng::Application::launch(std::move(session), std::move(platform), std::move(run));
}
