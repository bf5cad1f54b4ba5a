// level_solver: proves that levels can be won by finding a plan of timed shots, and measures
// how fair (tolerance) and how hard (difficulty) each level is.
//
//   level_solver --level N [--level M ...] | --levels A-B | --all   the levels to work on
//   ... (no mode)        search a plan for each level
//   ... --check DIR      replay DIR/level_NN.plan instead of searching
//   ... --save DIR       write each plan found to DIR/level_NN.plan (the tests keep theirs in
//                        tests/data/plans)
//   ... --tolerance      also the plan's tolerance: the share of plays that still win when every
//                        shot is off by a person's imprecision (frame +-6, angle +-1 degree,
//                        drag +-3 %), at 10 seeds
//   ... --difficulty     also the level's difficulty: the share of a fixed sample of reasonable
//                        plays (aimed at the ropes, packs and launchers with a person's
//                        imprecision) that lose; the same sample for every level
//   ... --table FILE     write the levels' figures as tab-separated values
//   ... --improve R      nudge each plan's shots for up to R rounds toward a higher tolerance
//   ... --retries        then add second tries: the plan's shots fired again after a miss
//   ... --frame-rate HZ  play with frames of 1/HZ s, as a display of that rate gives them (the
//                        plans' frames stay times in 1/60 s); --frame-jitter P makes each frame
//                        up to P % longer or shorter, drawn from the seed
//   level_solver --level-file FILE [--plan P]       a level from a file, searched or its plan P
//                        checked, with the same figures (--level-file may be given with the others)
//   ... --jobs 0         every play in this process, one after another, without fork
//   level_solver --level N --replay "f,a,d;f,a,d"   replay a plan given on the command line
//   level_solver --level N --survey                 how many opening shots help or win
//
// The search (tools/solver/Search.h), the tolerance and difficulty (Robustness.h), the worker
// processes that play (WorkerPool.h), the report (Report.h) and this command line
// (CommandLine.h) live in tools/solver/, where the tests reach them too.
//
// Exit status: 0 when every requested level was solved (and, with --min-tolerance, every
// tolerance reached it), 1 when one was not, 2 on a bad command line.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "KrAppSettings.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "solver/CommandLine.h"
#include "solver/Report.h"
#include "solver/Robustness.h"
#include "solver/Search.h"
#include "solver/WorkerPool.h"
#include "storage/UserDefault.h"

namespace {

using namespace hvsolver;

int usage(const std::string& error) {
    std::fprintf(stderr, "level_solver: %s\n%s", error.c_str(), solverUsage().c_str());
    return 2;
}

// The folder holding "assets": beside the program or any folder above it.
std::string findResourceRoot() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::is_directory(dir / "assets", ec)) return dir.string();
    return fs::current_path(ec).string();
}

// A headless engine with a 640 x 480 screen, silent audio and a throw-away store, for as
// long as it lives; the plays only read the scene, so nothing is drawn.
class HeadlessEngine {
public:
    explicit HeadlessEngine(const std::string& root)
        : _platform(eng::Size(640, 480)),
          _data(std::filesystem::temp_directory_path() / ("hangets-solver-" + std::to_string(getpid()))) {
        eng::Director::instance().setPlatform(&_platform);
        eng::Director::instance().setDrawing(false);
        eng::FileUtils& files = eng::FileUtils::instance();
        files.setResourceRoot(root);
        files.clearSearchPaths();
        files.addSearchPath("assets");
        std::filesystem::create_directories(_data);
        files.setWritablePath(_data.string());
        eng::UserDefault::instance().setFilePath((_data / "store.txt").string());
        eng::AudioEngine::instance().setBackend(std::make_unique<eng::RecordingBackend>());
        KrAppSettings::instance()->init();
    }
    ~HeadlessEngine() {
        eng::Director::instance().reset();  // the last play's scene and the pictures it loaded
        eng::Director::instance().setPlatform(nullptr);
        eng::AudioEngine::instance().setBackend(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(_data, ec);
    }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

private:
    eng::HeadlessPlatform _platform;
    std::filesystem::path _data;
};

// Each level's plan, stored or searched, then nudged and given second tries as asked.
std::vector<LevelResult> findPlans(const SolverConfig& config, WorkerPool& pool) {
    std::vector<LevelResult> results(config.levels.size());
    for (size_t i = 0; i < config.levels.size(); ++i) {
        const int level = config.levels[i];
        LevelResult& r = results[i];
        if (!config.checkDir.empty() || !config.planFile.empty()) {
            std::string error;
            const std::string path =
                config.planFile.empty() ? config.checkDir + "/" + planFileName(level) : config.planFile;
            if (!readPlan(path, r.plan, error)) std::fprintf(stderr, "level_solver: %s\n", error.c_str());
        } else {
            r.plan = search(config, pool, level);
        }
        if (config.improveRounds > 0) r.plan = improve(config, pool, level, r.plan);
        if (config.secondTries) r.plan = addSecondTries(config, pool, level, r.plan, r.secondTryRounds);
    }
    return results;
}

bool allPassed(const SolverConfig& config, const std::vector<LevelResult>& results) {
    bool all = true;
    for (const LevelResult& r : results) {
        all = all && r.solved;
        if (config.minTolerance >= 0 && r.tolerance < config.minTolerance) all = false;
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    eng::setAppInfo(AppDelegate::appInfo());
    SolverConfig config;
    const CommandLineResult commandLine = parseCommandLine(argc, argv, config);
    if (commandLine.status == CommandLineResult::Help) {
        std::fputs(solverUsage().c_str(), stderr);
        return 0;
    }
    if (commandLine.status == CommandLineResult::Error) return usage(commandLine.error);
    if (config.root.empty()) config.root = findResourceRoot();
    if (!std::filesystem::is_directory(std::filesystem::path(config.root) / "assets")) {
        std::fprintf(stderr, "level_solver: no assets folder in '%s' (use --root)\n", config.root.c_str());
        return 2;
    }
    const HeadlessEngine engine(config.root);
    WorkerPool pool(config.jobs, config.timing);

    if (!config.replayPlan.empty()) {
        for (long seed : config.seeds)
            printReplay(play(config.levels[0], config.replayPlan, seed, kWinWithin, true, config.timing), seed);
        return 0;
    }
    if (config.survey) {
        for (int level : config.levels) survey(config, pool, level);
        return 0;
    }
    std::vector<LevelResult> results = findPlans(config, pool);
    prove(config, pool, results);
    if (config.timing.rate != 60 || config.timing.jitter > 0) {
        std::printf("played with frames of 1/%g s", config.timing.rate);
        if (config.timing.jitter > 0) std::printf(", each up to %g %% longer or shorter", config.timing.jitter * 100);
        std::printf("\n");
    }
    savePlans(config, results);
    printReport(config, results, pool.crashes());
    writeTable(config, results);
    return allPassed(config, results) ? 0 : 1;
}
