// hangets: command line, backend choice, then the game's application delegate.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "AssetSearch.h"
#include "KrStateDump.h"
#include "Options.h"
#include "Script.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "audio/SdlMixerBackend.h"
#include "base/AppInfo.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"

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

}  // namespace

int main(int argc, char** argv) {
    eng::setAppInfo(AppDelegate::appInfo());
    const ParseResult parsed = parseOptions(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "hangets: %s\n\n%s", parsed.error.c_str(), usageText(argv[0]).c_str());
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(usageText(argv[0]).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("hangets %s\n", HANGETS_VERSION);
        return 0;
    }

    std::vector<ScriptEvent> script;
    if (!options.script.empty()) {
        std::string text, error;
        if (!readScriptFile(options.script, text, error)) {
            std::fprintf(stderr, "hangets: cannot read script '%s': %s\n", options.script.c_str(), error.c_str());
            return 2;
        }
        ScriptParseResult parsedScript = parseScript(text);
        if (!parsedScript.ok) {
            std::fprintf(stderr, "hangets: script '%s', %s\n", options.script.c_str(), parsedScript.error.c_str());
            return 2;
        }
        script = std::move(parsedScript.events);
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
    if (!assets.found) {
        std::fprintf(stderr, "hangets: %s\n", describeNotFound(search, assets).c_str());
        return 1;
    }
    eng::FileUtils& files = eng::FileUtils::instance();
    useAssets(files, assets.assets);
    if (!options.dataDir.empty() && !files.setWritablePath(options.dataDir)) return 2;

    eng::PlatformOptions window;
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    window.title = "拯救海盗 hangets";
    window.iconPath = assets.assets + "/icon.png";

    std::unique_ptr<eng::Platform> platform;
    if (options.headless) {
        platform = std::make_unique<eng::HeadlessPlatform>(
            eng::Size(static_cast<float>(options.width), static_cast<float>(options.height)));
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::RecordingBackend>());
    } else {
        std::string error;
        platform = eng::SdlPlatform::create(window, &error);
        if (!platform) {
            std::fprintf(stderr, "hangets: %s\n", error.c_str());
            return 1;
        }
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::SdlMixerBackend>());
    }

    AppDelegate::StartOptions start;
    start.seedGiven = options.seedGiven;
    start.seed = options.seed;
    start.levelIndex = options.level - 1;  // -1 without --level: the main menu
    AppDelegate app(start);

    eng::Application::RunOptions run;
    run.frames = options.frames;
    if (!options.screenshot.empty() && run.frames < 0) run.frames = 120;  // let the scene settle first
    run.screenshotPath = options.screenshot;
    if (options.headless) run.fixedDeltaTime = 1.0 / 60.0;
    size_t nextEvent = 0;
    if (!script.empty()) {
        run.beforeFrame = [&script, &nextEvent](long frame) {
            for (; nextEvent < script.size() && script[nextEvent].frame <= frame; ++nextEvent)
                eng::Director::instance().handleEvent(script[nextEvent].event);
        };
    }
    bool dumped = true;
    if (!options.dumpState.empty()) {
        dumped = false;
        run.beforeExit = [&options, &dumped] {
            std::ofstream out(options.dumpState);
            out << hangets::stateAsJson(eng::Director::instance().frameCount());
            // Checked after closing: a full disk shows only when the buffer is written out.
            out.close();
            dumped = !out.fail();
            if (!dumped) std::fprintf(stderr, "hangets: cannot write '%s'\n", options.dumpState.c_str());
        };
    }
    int status = app.run(*platform, run);
    if (!dumped && status == 0) status = 1;

    eng::AudioEngine::instance().setBackend(nullptr);  // before the window closes SDL
    platform.reset();
    return status;
}
