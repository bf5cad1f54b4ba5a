// level_solver: proves that levels can be won by finding a plan of timed shots.
//
//   level_solver --level N [--seeds 1,2,3] [--jobs J]   search one level (1 to 30)
//   level_solver --all [--seeds 1,2,3] [--jobs J]       search every level, print a table
//   level_solver --level N --replay "f,a,d;f,a,d"       replay a plan given on the command line
//   ... --save DIR    write each plan found to DIR/level_NN.plan (the tests keep theirs in
//                     tests/data/plans)
//   ... --check DIR   replay DIR/level_NN.plan for the levels given instead of searching
//   level_solver --level N --survey                   how many opening shots help or win: a
//                     rough measure of how forgiving a layout is
//
// The search is greedy: from the state the plan so far leaves, it looks for the shot
// that saves the most men (or collects an ammo pack) at every seed, keeps it and goes
// on, replaying the whole plan from scratch each time (the physics cannot be rewound).
// Candidate aims are the ballistic arcs through each hanging man's rope, each auto
// launcher and each ammo pack at a range of powers; a sweep of every direction, degree by degree,
// follows when none of them helps. Plays run in forked worker processes.
//
// Exit status: 0 when every requested level was solved, 1 when one was not, 2 on a bad
// command line.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "KrAppSettings.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/levels/HvLevelSolver.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "storage/UserDefault.h"

namespace {

using hvsolver::Outcome;
using hvsolver::Shot;

const int kFirstShotFrame = 30;
const int kShotGap = 90;        // frames between shots: the last ball has mostly done its work
const int kSettleFrames = 480;  // a full-power lob can stay in the air this long
const int kWinWithin = 2400;    // 40 s at 60 frames per second

// A play's result reduced to what the search compares; it crosses a pipe as bytes.
struct Score {
    int won, lost, winFrame, saved, dead, arrowsLeft, minArrowsAfterShot, packsLeft, launchersLeft;
    float minHealth;
    unsigned savedMen;  // bit i: man i (level order, the first 32) was saved
    int crashed;        // the play stopped the program
};

Score reduce(const Outcome& o) {
    unsigned savedMen = 0;
    for (size_t i = 0; i < o.manState.size() && i < 32; ++i)
        if (o.manState[i] == 1) savedMen |= 1u << i;
    return Score{o.won, o.lost, o.winFrame, o.saved, o.dead, o.arrowsLeft, o.minArrowsAfterShot,
                 o.packsLeft, o.launchersLeft, o.minHealth, savedMen, 0};
}

struct Job {
    std::vector<Shot> plan;
    long seed;
    int frames;
};

int gLevel = 0;
int gJobs = 8;
int gCrashes = 0;

// Plays every job, spread over gJobs forked workers; results come back in job order.
// A play that brings its worker down counts as crashed; the worker's other jobs are
// played again by fresh workers.
std::vector<Score> runAll(const std::vector<Job>& jobs) {
    std::vector<Score> results(jobs.size());
    std::vector<size_t> pending(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) pending[i] = i;
    while (!pending.empty()) {
        const int workers = std::max(1, std::min<int>(gJobs, static_cast<int>(pending.size())));
        std::vector<std::vector<size_t>> slices(workers);
        for (size_t k = 0; k < pending.size(); ++k) slices[k % workers].push_back(pending[k]);
        pending.clear();
        std::vector<int> fds(workers);
        std::vector<pid_t> pids(workers);
        for (int w = 0; w < workers; ++w) {
            int fd[2];
            if (pipe(fd) != 0) {
                std::perror("level_solver: pipe");
                std::exit(1);
            }
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("level_solver: fork");
                std::exit(1);
            }
            if (pid == 0) {
                close(fd[0]);
                // The scene's own diagnostics would drown the report.
                if (!getenv("LEVEL_SOLVER_WORKER_LOG")) {
                    const int devnull = open("/dev/null", O_WRONLY);
                    if (devnull >= 0) dup2(devnull, 2);
                }
                for (size_t i : slices[w]) {
                    const Score s = reduce(hvsolver::play(gLevel, jobs[i].plan, jobs[i].seed, jobs[i].frames));
                    const char* p = reinterpret_cast<const char*>(&s);
                    size_t left = sizeof s;
                    while (left > 0) {
                        const ssize_t n = write(fd[1], p, left);
                        if (n <= 0) _exit(1);
                        p += n;
                        left -= static_cast<size_t>(n);
                    }
                }
                close(fd[1]);
                _exit(0);  // no destructors: the parent still owns the shared state
            }
            close(fd[1]);
            fds[w] = fd[0];
            pids[w] = pid;
        }
        for (int w = 0; w < workers; ++w) {
            size_t done = 0;
            for (; done < slices[w].size(); ++done) {
                char* p = reinterpret_cast<char*>(&results[slices[w][done]]);
                size_t left = sizeof(Score);
                while (left > 0) {
                    const ssize_t n = read(fds[w], p, left);
                    if (n <= 0) break;
                    p += n;
                    left -= static_cast<size_t>(n);
                }
                if (left > 0) break;
            }
            close(fds[w]);
            int status = 0;
            waitpid(pids[w], &status, 0);
            if (done < slices[w].size()) {
                const Job& bad = jobs[slices[w][done]];
                results[slices[w][done]] = Score{};
                results[slices[w][done]].crashed = 1;
                ++gCrashes;
                if (gCrashes <= 20) {
                    std::string text;
                    char buf[64];
                    for (const Shot& s : bad.plan) {
                        std::snprintf(buf, sizeof buf, "%s%d,%.2f,%.1f", text.empty() ? "" : ";", s.frame, s.angle, s.drag);
                        text += buf;
                    }
                    std::fprintf(stderr, "level_solver: level %d seed %ld plan \"%s\" stopped the program (status %d)\n",
                                 gLevel + 1, bad.seed, text.c_str(), status);
                }
                for (size_t k = done + 1; k < slices[w].size(); ++k) pending.push_back(slices[w][k]);
            }
        }
    }
    return results;
}

// How much a shot helped, compared with not firing it; negative: useless or harmful.
double value(const Score& c, const Score& base) {
    if (c.crashed || c.minArrowsAfterShot < 0 || c.lost) return -1;
    if (c.won) return 10000.0 - c.winFrame;
    if (c.arrowsLeft < 1) return -1;  // nothing left to fire the rest with
    const int saved = c.saved - base.saved;
    const int packs = base.packsLeft - c.packsLeft;
    if (saved <= 0 && packs <= 0) return -1;
    return saved * 100.0 + packs * 40.0 - (c.dead - base.dead) * 60.0 + c.minHealth * 10.0;
}

struct LevelGeometry {
    float bowX = 0, bowY = 0;
    std::vector<std::pair<float, float>> men;  // hanging points, design pixels
    int arrows = 0, needed = 0;
};

LevelGeometry geometryOf(int level) {
    LevelGeometry g;
    const HvLevelDefinition& def = HvLevelHelper::getLevel(level);
    g.arrows = def.getArrowsNum();
    g.needed = def.getSavedMenNeeded();
    for (const auto& e : def.elements()) {
        if (e.type == HvLevelDefinition::TYPE_BOW) {
            g.bowX = 640 * e.x;
            g.bowY = 480 * e.y;
        }
        if (e.type == HvLevelDefinition::TYPE_HANGMAN) g.men.emplace_back(640 * e.x, 480 * e.y);
    }
    return g;
}

float round2(float v) { return std::round(v * 100.0f) / 100.0f; }
float round1(float v) { return std::round(v * 10.0f) / 10.0f; }

// Aims through the given points (design pixels) at powers 0.3 to 1.
void aimsThrough(const LevelGeometry& g, const std::vector<std::pair<float, float>>& targets, int frame,
                 const std::vector<float>& powers, std::vector<Shot>& out) {
    for (const auto& t : targets)
        for (float power : powers)
            for (float a : hvsolver::anglesThrough(g.bowX, g.bowY, t.first, t.second, hvsolver::speedForPower(power)))
                out.push_back(Shot{frame, round2(a), round1(hvsolver::dragForPower(power))});
}

std::vector<float> finePowers() {
    std::vector<float> p;
    for (int k = 0; k <= 14; ++k) p.push_back(0.3f + 0.05f * k);
    return p;
}

// Shots that may help directly: through each hanging man's rope, each launcher and pack.
std::vector<Shot> candidates(const LevelGeometry& g, const Outcome& state, int frame) {
    std::vector<std::pair<float, float>> targets;
    for (size_t i = 0; i < g.men.size(); ++i) {
        if (state.manState[i] != 0) continue;
        // Along the rope, closest to its top where it swings least; the highest point a ball
        // can cross under a beam is about 10 pixels down, the head starts about 24 down.
        for (float below : {8.0f, 11.0f, 14.0f, 17.0f, 20.0f})
            targets.emplace_back(g.men[i].first, g.men[i].second - below);
    }
    for (size_t i = 0; i + 1 < state.targetsLeft.size(); i += 2)
        targets.emplace_back(state.targetsLeft[i], state.targetsLeft[i + 1]);
    std::vector<Shot> out;
    aimsThrough(g, targets, frame, finePowers(), out);
    return out;
}

// Every direction at many powers: for what no aimed shot finds. A rope is a thin target, so
// the steps stay small: one degree is about seven pixels at the far side of the field.
std::vector<Shot> sweep(int frame) {
    std::vector<Shot> out;
    for (float power : finePowers())
        for (float a = -180; a < 180; a += 1.0f)
            out.push_back(Shot{frame, round2(a), round1(hvsolver::dragForPower(power))});
    return out;
}

// Shots that only clear the way: at each crate and launcher.
std::vector<Shot> setups(const LevelGeometry& g, const Outcome& state, int frame) {
    std::vector<std::pair<float, float>> targets;
    for (size_t i = 0; i + 1 < state.crates.size(); i += 2) targets.emplace_back(state.crates[i], state.crates[i + 1]);
    for (size_t i = 0; i + 1 < state.targetsLeft.size(); i += 2)
        targets.emplace_back(state.targetsLeft[i], state.targetsLeft[i + 1]);
    std::vector<Shot> out;
    aimsThrough(g, targets, frame, {0.4f, 0.7f, 1.0f}, out);
    return out;
}

struct Pick {
    double value = -1;
    std::vector<Shot> shots;
    size_t helped = 0;  // options that helped at the first seed: how forgiving the step is
};

// The continuation of `plan` that does best at its worst seed. Continuations are
// scored at the first seed; the best few are checked at the others.
Pick pickBest(const std::vector<Shot>& plan, const std::vector<std::vector<Shot>>& options,
              const std::vector<long>& seeds, int horizon) {
    Pick best;
    if (options.empty()) return best;
    std::vector<Job> jobs;
    for (long seed : seeds) jobs.push_back(Job{plan, seed, horizon});
    const std::vector<Score> bases = runAll(jobs);
    jobs.clear();
    for (const auto& o : options) {
        std::vector<Shot> p = plan;
        p.insert(p.end(), o.begin(), o.end());
        jobs.push_back(Job{p, seeds[0], horizon});
    }
    const std::vector<Score> first = runAll(jobs);
    std::vector<std::pair<double, size_t>> ranked;
    for (size_t i = 0; i < options.size(); ++i) {
        const double v = value(first[i], bases[0]);
        if (v > 0) ranked.emplace_back(v, i);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    best.helped = ranked.size();
    if (ranked.size() > 24) ranked.resize(24);
    jobs.clear();
    for (const auto& rk : ranked)
        for (size_t s = 1; s < seeds.size(); ++s) {
            std::vector<Shot> p = plan;
            p.insert(p.end(), options[rk.second].begin(), options[rk.second].end());
            jobs.push_back(Job{p, seeds[s], horizon});
        }
    const std::vector<Score> others = runAll(jobs);
    for (size_t k = 0; k < ranked.size(); ++k) {
        double v = ranked[k].first;
        for (size_t s = 1; s < seeds.size(); ++s)
            v = std::min(v, value(others[k * (seeds.size() - 1) + s - 1], bases[s]));
        if (v > best.value) {
            best.value = v;
            best.shots = options[ranked[k].second];
        }
    }
    return best;
}

std::vector<std::vector<Shot>> singles(const std::vector<Shot>& shots) {
    std::vector<std::vector<Shot>> out;
    for (const Shot& s : shots) out.push_back({s});
    return out;
}

std::string planText(const std::vector<Shot>& plan) {
    std::string s = "{";
    char buf[96];
    for (size_t i = 0; i < plan.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s{%d, %.2ff, %.1ff}", i ? ", " : "", plan[i].frame, plan[i].angle,
                      plan[i].drag);
        s += buf;
    }
    return s + "}";
}

struct Result {
    bool solved = false;
    std::vector<Shot> plan;
    int arrows = 0, packsTaken = 0, winFrame = 0;
};

Result prove(int level, const std::vector<Shot>& plan, const std::vector<long>& seeds);

std::string seedText(const std::vector<long>& seeds) {
    std::string s;
    for (long seed : seeds) s += (s.empty() ? "" : ",") + std::to_string(seed);
    return s;
}

Result solve(int level, const std::vector<long>& seeds, bool verbose) {
    gLevel = level;
    const LevelGeometry g = geometryOf(level);
    std::vector<Shot> plan;
    auto report = [&](int frame, const char* kind, size_t aims, const Pick& p) {
        if (verbose)
            std::fprintf(stderr, "  level %d shot %zu frame %d %s: %zu aims, %zu helped, best %.1f\n", level + 1,
                         plan.size() + 1, frame, kind, aims, p.helped, p.value);
    };
    for (int step = 0; step < 40; ++step) {
        const int after = plan.empty() ? kFirstShotFrame : plan.back().frame + kShotGap;
        Pick best;
        for (int delay : {0, 60, 150}) {
            const int frame = after + delay;
            const int horizon = frame + kSettleFrames;
            if (horizon > kWinWithin) break;
            const Outcome now = hvsolver::play(level, plan, seeds[0], frame, false);
            const std::vector<Shot> aimed = candidates(g, now, frame);
            best = pickBest(plan, singles(aimed), seeds, horizon);
            report(frame, "aimed", aimed.size(), best);
            if (best.value > 0) break;
            const std::vector<Shot> swept = sweep(frame);
            best = pickBest(plan, singles(swept), seeds, horizon);
            report(frame, "sweep", swept.size(), best);
            if (best.value > 0) break;
            // Two shots: one that clears the way, then an aimed one.
            const int second = frame + kShotGap;
            if (second + kSettleFrames > kWinWithin) break;
            std::vector<std::vector<Shot>> pairs;
            const std::vector<Shot> then = candidates(g, now, second);
            for (const Shot& a : setups(g, now, frame))
                for (const Shot& b : then) pairs.push_back({a, b});
            best = pickBest(plan, pairs, seeds, second + kSettleFrames);
            report(frame, "clear, then aimed", pairs.size(), best);
            if (best.value > 0) break;
        }
        if (best.value <= 0) break;
        plan.insert(plan.end(), best.shots.begin(), best.shots.end());
        if (best.value >= 5000) break;  // won
    }
    return prove(level, plan, seeds);
}

// The proof: the whole plan, at every seed, within the time limit and the allowance.
Result prove(int level, const std::vector<Shot>& plan, const std::vector<long>& seeds) {
    gLevel = level;
    const LevelGeometry g = geometryOf(level);
    Result r;
    r.arrows = g.arrows;
    r.plan = plan;
    r.solved = !plan.empty();
    std::vector<Job> jobs;
    for (long seed : seeds) jobs.push_back(Job{plan, seed, kWinWithin});
    const std::vector<Score> proof = runAll(jobs);
    for (const Score& o : proof)
        if (o.crashed || !o.won || o.minArrowsAfterShot < 0) r.solved = false;
    r.winFrame = proof[0].winFrame;
    r.packsTaken = proof[0].crashed ? 0 : proof[0].arrowsLeft + static_cast<int>(plan.size()) - g.arrows;
    return r;
}

// How forgiving the opening shot is: of every direction and power fired at frame 30 from
// the level's start, how many save a man (or take a pack) and how many win, at the first seed.
void survey(int level, const std::vector<long>& seeds) {
    gLevel = level;
    const std::vector<Shot> shots = sweep(kFirstShotFrame);
    std::vector<Job> jobs{Job{{}, seeds[0], kFirstShotFrame + kSettleFrames}};
    for (const Shot& s : shots) jobs.push_back(Job{{s}, seeds[0], kFirstShotFrame + kSettleFrames});
    const std::vector<Score> r = runAll(jobs);
    int helped = 0, won = 0;
    for (size_t i = 1; i < r.size(); ++i) {
        helped += value(r[i], r[0]) > 0;
        won += r[i].won && !r[i].crashed;
    }
    std::printf("level %2d: of %zu opening shots %d help, %d win\n", level + 1, shots.size(), helped, won);
    // Which men the opening shots reach: a man none of them saves needs another way in.
    const LevelGeometry g = geometryOf(level);
    for (size_t m = 0; m < g.men.size() && m < 32; ++m) {
        int saves = 0;
        for (size_t i = 1; i < r.size(); ++i) saves += !r[i].crashed && (r[i].savedMen >> m & 1);
        std::printf("  man %zu at (%.0f, %.0f): saved by %d\n", m + 1, g.men[m].first, g.men[m].second, saves);
    }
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

bool parseSeeds(const char* text, std::vector<long>& seeds) {
    seeds.clear();
    std::string s(text);
    size_t pos = 0;
    while (pos <= s.size()) {
        const size_t comma = s.find(',', pos);
        const std::string part = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end) return false;
        seeds.push_back(v);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return !seeds.empty();
}

int usage(const char* error) {
    if (error) std::fprintf(stderr, "level_solver: %s\n", error);
    std::fprintf(stderr,
                 "usage: level_solver (--level N | --all) [--seeds 1,2,3] [--jobs J] [--root DIR] [--quiet]\n"
                 "  --level N   search level N (1 to 30)\n"
                 "  --all       search every level and print a table\n"
                 "  --seeds     seeds every plan must win at (default 1,2,3)\n"
                 "  --jobs      worker processes (default: the number of cores)\n"
                 "  --root DIR  the folder holding assets/ (default: found from the program)\n"
                 "  --save DIR  write each plan found to DIR/level_NN.plan\n"
                 "  --check DIR replay DIR/level_NN.plan instead of searching\n"
                 "  --replay P  with --level: replay the plan P, \"frame,angle,drag;...\"\n"
                 "  --survey    count the opening shots (every direction and power) that help and that win\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    eng::setAppInfo(AppDelegate::appInfo());
    std::vector<int> levels;
    std::vector<long> seeds = {1, 2, 3};
    std::string root;
    bool verbose = true;
    bool surveyOnly = false;
    std::string replay;
    std::string saveDir, checkDir;
    gJobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--all") {
            for (int l = 0; l < 30; ++l) levels.push_back(l);
        } else if (a == "--level") {
            const char* v = value();
            char* end = nullptr;
            const long n = v ? std::strtol(v, &end, 10) : 0;
            if (!v || *end || n < 1 || n > 30) return usage("--level needs a number from 1 to 30");
            levels.push_back(static_cast<int>(n - 1));
        } else if (a == "--seeds") {
            const char* v = value();
            if (!v || !parseSeeds(v, seeds)) return usage("--seeds needs numbers separated by commas");
        } else if (a == "--jobs") {
            const char* v = value();
            char* end = nullptr;
            const long n = v ? std::strtol(v, &end, 10) : 0;
            if (!v || *end || n < 1) return usage("--jobs needs a positive number");
            gJobs = static_cast<int>(n);
        } else if (a == "--root") {
            const char* v = value();
            if (!v) return usage("--root needs a folder");
            root = v;
        } else if (a == "--replay") {
            // --replay "frame,angle,drag;..." plays that plan on the --level given before it
            const char* v = value();
            if (!v || levels.empty()) return usage("--replay needs --level first and a plan");
            replay = v;
        } else if (a == "--save" || a == "--check") {
            const char* v = value();
            if (!v || !std::filesystem::is_directory(v)) return usage((a + " needs an existing folder").c_str());
            (a == "--save" ? saveDir : checkDir) = v;
        } else if (a == "--survey") {
            surveyOnly = true;
        } else if (a == "--quiet") {
            verbose = false;
        } else if (a == "--help" || a == "-h") {
            usage(nullptr);
            return 0;
        } else {
            return usage(("unknown argument '" + a + "'").c_str());
        }
    }
    if (levels.empty()) return usage("give --level N or --all");
    if (root.empty()) root = findResourceRoot();
    if (!std::filesystem::is_directory(std::filesystem::path(root) / "assets")) {
        std::fprintf(stderr, "level_solver: no assets folder in '%s' (use --root)\n", root.c_str());
        return 2;
    }

    // A headless engine with a 640 x 480 screen, silent audio and a throw-away store.
    eng::HeadlessPlatform platform(eng::Size(640, 480));
    eng::Director::instance().setPlatform(&platform);
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setResourceRoot(root);
    files.clearSearchPaths();
    files.addSearchPath("assets");
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("hangets-solver-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    files.setWritablePath(data.string());
    eng::UserDefault::instance().setFilePath((data / "store.txt").string());
    eng::AudioEngine::instance().setBackend(std::make_unique<eng::RecordingBackend>());
    KrAppSettings::instance()->init();

    if (!replay.empty()) {
        std::vector<Shot> plan;
        for (const char* p = replay.c_str(); *p;) {
            Shot shot{};
            int used = 0;
            if (std::sscanf(p, " %d , %f , %f %n", &shot.frame, &shot.angle, &shot.drag, &used) != 3)
                return usage("--replay: a plan is frame,angle,drag shots separated by ';'");
            plan.push_back(shot);
            p += used;
            if (*p == ';') ++p;
        }
        for (long seed : seeds) {
            const Outcome o = hvsolver::play(levels[0], plan, seed, kWinWithin);
            std::printf("seed %ld: %s at frame %d, saved %d dead %d, shots %d, counter %d (lowest %d), packs left %d, "
                        "launchers left %d, men:",
                        seed, o.won ? "won" : (o.lost ? "lost" : "undecided"), o.won ? o.winFrame : o.frames, o.saved,
                        o.dead, o.shotsFired, o.arrowsLeft, o.minArrowsAfterShot, o.packsLeft, o.launchersLeft);
            for (int m : o.manState) std::printf(" %s", m == 0 ? "hanging" : (m == 1 ? "saved" : "dead"));
            std::printf("\n");
        }
        return 0;
    }
    if (surveyOnly) {
        for (int level : levels) survey(level, seeds);
        eng::AudioEngine::instance().setBackend(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
        return 0;
    }
    std::vector<Result> results;
    for (int level : levels) {
        Result r;
        if (!checkDir.empty()) {
            gLevel = level;
            std::string error;
            if (!hvsolver::readPlan(checkDir + "/" + hvsolver::planFileName(level), r.plan, error)) {
                std::fprintf(stderr, "level_solver: %s\n", error.c_str());
            } else {
                r = prove(level, r.plan, seeds);
            }
        } else {
            r = solve(level, seeds, verbose);
        }
        if (r.solved && !saveDir.empty()) {
            char comment[160];
            std::snprintf(comment, sizeof comment, "level %d: won at frame %d at seeds %s; %zu shots of %d, +%d from packs",
                          level + 1, r.winFrame, seedText(seeds).c_str(), r.plan.size(), r.arrows, r.packsTaken);
            std::string error;
            if (!hvsolver::writePlan(saveDir + "/" + hvsolver::planFileName(level), r.plan, comment, error))
                std::fprintf(stderr, "level_solver: %s\n", error.c_str());
        }
        std::printf("level %2d: %s, %d shots of %d (+%d from packs), won at frame %d\n  plan %s\n", level + 1,
                    r.solved ? "solvable" : "NOT SOLVED", static_cast<int>(r.plan.size()), r.arrows, r.packsTaken,
                    r.winFrame, planText(r.plan).c_str());
        std::fflush(stdout);
        results.push_back(r);
    }
    if (gCrashes > 0) std::printf("\n%d plays stopped the program (not used in any plan)\n", gCrashes);
    bool all = true;
    if (levels.size() > 1) {
        std::printf("\n| level | solvable | shots | allowance | from packs | won at (s) |\n|---|---|---|---|---|---|\n");
        for (size_t i = 0; i < levels.size(); ++i) {
            const Result& r = results[i];
            std::printf("| %d | %s | %d | %d | %d | %.1f |\n", levels[i] + 1, r.solved ? "yes" : "no",
                        static_cast<int>(r.plan.size()), r.arrows, r.packsTaken, r.winFrame / 60.0);
        }
    }
    for (const Result& r : results) all = all && r.solved;
    eng::AudioEngine::instance().setBackend(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return all ? 0 : 1;
}
