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
//   level_solver --level N --replay "f,a,d;f,a,d"   replay a plan given on the command line
//   level_solver --level N --survey                 how many opening shots help or win
//
// The search is greedy: from the state the plan so far leaves, it looks for the shot that
// saves the most men (or collects an ammo pack) at every seed; among the shots that do, it
// keeps the one that still helps most often when fired with a person's imprecision, and goes
// on. Candidate aims are the ballistic arcs through each hanging man's rope, each auto
// launcher and each ammo pack at a range of powers; a sweep of every direction, degree by
// degree, follows when none of them helps.
//
// Plays run in forked worker processes. Plays that share their first shots share their
// start as well: a worker plays the common part once and forks a child for each play at the
// frame where they part (a forked child is the same state, so the result is the same as a
// play from the first frame).
//
// Exit status: 0 when every requested level was solved (and, with --min-tolerance, every
// tolerance reached it), 1 when one was not, 2 on a bad command line.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "AppDelegate.h"
#include "KrAppSettings.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingBackend.h"
#include "base/Director.h"
#include "base/Parse.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "platform/FileUtils.h"
#include "platform/HeadlessPlatform.h"
#include "solver/HvLevelSolver.h"
#include "storage/UserDefault.h"

namespace {

using hvsolver::kEarliestShotFrame;
using hvsolver::Outcome;
using hvsolver::Shot;

const int kShotGap = 90;        // frames between shots: the last ball has mostly done its work
const int kSettleFrames = 480;  // a full-power lob can stay in the air this long
const int kWinWithin = 2400;    // 40 s at 60 frames per second

// A person's imprecision: how far off a shot may be.
const int kFrameSlack = 6;
const float kAngleSlack = 1.0f;  // degrees
const float kDragSlack = 0.03f;  // share of the drag
const std::vector<long> kFairSeeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Small, fast and the same everywhere: the samples must not depend on the C library.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() >> 11) * (1.0 / 9007199254740992.0); }
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
};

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
    return Score{o.won,       o.lost,          o.winFrame,  o.saved,  o.dead, o.arrowsLeft, o.minArrowsAfterShot,
                 o.packsLeft, o.launchersLeft, o.minHealth, savedMen, 0};
}

bool wins(const Score& s) { return !s.crashed && s.won && s.minArrowsAfterShot >= 0; }

// One play: a plan, or (sample >= 0) reasonable play number `sample` of the difficulty sample.
struct Job {
    int level;
    std::vector<Shot> plan;
    long seed;
    int frames;
    int sample = -1;
};

int gJobs = 8;
int gCrashes = 0;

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

// A reasonable play, as a person might play the level: every one and a half to two and a
// half seconds, while shots are left, one shot at a target in sight (a hanging man's rope,
// an ammo pack or an auto launcher, chosen at random), with a power of the person's choosing
// on the direct or the high arc through it, off by a person's imprecision. Each sample
// number draws the same choices on every level.
Score reasonablePlay(int level, long seed, int sample) {
    const LevelGeometry g = geometryOf(level);
    hvsolver::Play play(level, seed);
    Rng rng(static_cast<uint64_t>(seed) * 1000003u + static_cast<uint64_t>(sample));
    int nextShot = kEarliestShotFrame + rng.between(0, 60);
    int lastShot = 0;
    while (play.frame() < kWinWithin && !play.decided()) {
        if (play.frame() >= nextShot) {  // at other frame rates the clock may pass a time over
            nextShot += kShotGap + rng.between(0, 60);
            if (play.game()->getArrowsLeftNum() <= 0) {
                if (play.frame() > lastShot + kSettleFrames) break;  // nothing left to happen
            } else {
                const Outcome now = play.outcome();
                std::vector<std::pair<float, float>> targets;
                for (size_t i = 0; i < g.men.size(); ++i)
                    if (now.manState[i] == 0)
                        targets.emplace_back(g.men[i].first, g.men[i].second - static_cast<float>(rng.uniform(8, 20)));
                for (size_t i = 0; i + 1 < now.targetsLeft.size(); i += 2)
                    targets.emplace_back(now.targetsLeft[i], now.targetsLeft[i + 1]);
                if (!targets.empty()) {
                    const auto target =
                        targets[static_cast<size_t>(rng.between(0, static_cast<int>(targets.size()) - 1))];
                    for (int attempt = 0; attempt < 8; ++attempt) {
                        const float power = static_cast<float>(rng.uniform(0.3, 1.0));
                        const std::vector<float> arcs = hvsolver::anglesThrough(
                            g.bowX, g.bowY, target.first, target.second, hvsolver::speedForPower(power));
                        if (arcs.empty()) continue;
                        const float angle =
                            arcs[static_cast<size_t>(rng.between(0, static_cast<int>(arcs.size()) - 1))];
                        const float drag = hvsolver::dragForPower(power);
                        play.fire(Shot{play.frame(), angle + static_cast<float>(rng.uniform(-kAngleSlack, kAngleSlack)),
                                       drag * static_cast<float>(1 + rng.uniform(-kDragSlack, kDragSlack))});
                        lastShot = play.frame();
                        break;
                    }
                }
            }
        }
        play.step();
    }
    return reduce(play.outcome());
}

// --- running plays in worker processes

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

size_t commonPrefix(const std::vector<Shot>& a, const std::vector<Shot>& b) {
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k].frame == b[k].frame && a[k].angle == b[k].angle &&
           a[k].drag == b[k].drag)
        ++k;
    return k;
}

// Plays a task's jobs (one level and seed) and writes their scores to `fd` in order. The shots
// all plans share are played once; each job then goes on in a forked child.
void runTask(const std::vector<Job>& jobs, const std::vector<size_t>& task, int fd) {
    const Job& first = jobs[task[0]];
    if (first.sample >= 0 || task.size() == 1) {
        for (size_t i : task) {
            const Job& j = jobs[i];
            const Score s = j.sample >= 0 ? reasonablePlay(j.level, j.seed, j.sample)
                                          : reduce(hvsolver::play(j.level, j.plan, j.seed, j.frames));
            if (!writeAll(fd, &s, sizeof s)) _exit(1);
        }
        return;
    }
    size_t shared = first.plan.size();
    for (size_t i : task) shared = std::min(shared, commonPrefix(first.plan, jobs[i].plan));
    int branch = kWinWithin * 4;
    bool stop = false;  // a job with no shot of its own stops where the shared play is decided
    for (size_t i : task) {
        const Job& j = jobs[i];
        branch = std::min(branch, shared < j.plan.size() ? j.plan[shared].frame : j.frames);
        stop = stop || shared == j.plan.size();
    }
    const std::vector<Shot> prefix(first.plan.begin(), first.plan.begin() + static_cast<long>(shared));
    hvsolver::Play play(first.level, first.seed);
    play.run(prefix, branch, stop);
    for (size_t i : task) {
        int result[2];
        if (pipe(result) != 0) _exit(1);
        const pid_t pid = fork();
        if (pid < 0) _exit(1);
        if (pid == 0) {
            close(result[0]);
            play.run(jobs[i].plan, jobs[i].frames, true);
            const Score s = reduce(play.outcome());
            _exit(writeAll(result[1], &s, sizeof s) ? 0 : 1);
        }
        close(result[1]);
        Score s{};
        size_t got = 0;
        while (got < sizeof s) {
            const ssize_t n = read(result[0], reinterpret_cast<char*>(&s) + got, sizeof s - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        close(result[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (got < sizeof s) {
            s = Score{};
            s.crashed = 1;
        }
        if (!writeAll(fd, &s, sizeof s)) _exit(1);
    }
}

std::string planText(const std::vector<Shot>& plan, const char* format = "%s%d,%.2f,%.1f", const char* sep = ";") {
    std::string text;
    char buf[96];
    for (size_t i = 0; i < plan.size(); ++i) {
        std::snprintf(buf, sizeof buf, format, i ? sep : "", plan[i].frame, plan[i].angle, plan[i].drag);
        text += buf;
    }
    return text;
}

// Plays every job, on up to gJobs worker processes at a time; results come back in job
// order. A play that brings its worker down counts as crashed.
std::vector<Score> runAll(const std::vector<Job>& jobs) {
    std::vector<Score> results(jobs.size());
    if (jobs.empty()) return results;
    // Tasks: jobs of one level and seed, in slices small enough to keep every worker busy.
    std::map<std::tuple<int, bool, long>, std::vector<size_t>> groups;
    for (size_t i = 0; i < jobs.size(); ++i) groups[{jobs[i].level, jobs[i].sample >= 0, jobs[i].seed}].push_back(i);
    const size_t slice = std::max<size_t>(1, (jobs.size() + 2 * gJobs - 1) / (2 * static_cast<size_t>(gJobs)));
    std::vector<std::vector<size_t>> tasks;
    for (auto& g : groups)
        for (size_t k = 0; k < g.second.size(); k += slice)
            tasks.emplace_back(g.second.begin() + static_cast<long>(k),
                               g.second.begin() + static_cast<long>(std::min(g.second.size(), k + slice)));
    // Longest first: a late long task would leave the other workers idle.
    std::stable_sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });

    struct Running {
        size_t task;
        pid_t pid;
        int fd;
        std::vector<char> bytes;
    };
    std::vector<Running> running;
    size_t nextTask = 0;
    std::fflush(stdout);
    std::fflush(stderr);
    while (nextTask < tasks.size() || !running.empty()) {
        while (nextTask < tasks.size() && static_cast<int>(running.size()) < gJobs) {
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
                for (const Running& r : running) close(r.fd);
                // The scene's own diagnostics would drown the report.
                if (!getenv("LEVEL_SOLVER_WORKER_LOG")) {
                    const int devnull = open("/dev/null", O_WRONLY);
                    if (devnull >= 0) dup2(devnull, 2);
                }
                runTask(jobs, tasks[nextTask], fd[1]);
                close(fd[1]);
                _exit(0);  // no destructors: the parent still owns the shared state
            }
            close(fd[1]);
            running.push_back(Running{nextTask++, pid, fd[0], {}});
        }
        std::vector<pollfd> fds;
        for (const Running& r : running) fds.push_back(pollfd{r.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (size_t k = running.size(); k-- > 0;) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Running& r = running[k];
            char buf[4096];
            const ssize_t n = read(r.fd, buf, sizeof buf);
            if (n > 0) {
                r.bytes.insert(r.bytes.end(), buf, buf + n);
                continue;
            }
            close(r.fd);
            int status = 0;
            waitpid(r.pid, &status, 0);
            const std::vector<size_t>& task = tasks[r.task];
            const size_t done = std::min(task.size(), r.bytes.size() / sizeof(Score));
            for (size_t d = 0; d < task.size(); ++d) {
                Score& s = results[task[d]];
                if (d < done) {
                    std::memcpy(&s, r.bytes.data() + d * sizeof(Score), sizeof(Score));
                } else {
                    s = Score{};
                    s.crashed = 1;
                }
                if (!s.crashed) continue;
                const Job& bad = jobs[task[d]];
                if (++gCrashes <= 20)
                    std::fprintf(stderr, "level_solver: level %d seed %ld %s \"%s\" stopped the program (status %d)\n",
                                 bad.level + 1, bad.seed, bad.sample >= 0 ? "reasonable play" : "plan",
                                 bad.sample >= 0 ? std::to_string(bad.sample).c_str() : planText(bad.plan).c_str(),
                                 status);
            }
            running.erase(running.begin() + static_cast<long>(k));
        }
    }
    return results;
}

// Builds each level once in this process, so that the workers start with its pictures loaded.
void warmUp(const std::vector<int>& levels) {
    for (int level : levels) hvsolver::play(level, {}, 1, 1, false);
}

// --- fairness and difficulty

// The plan as a person might fire it: every shot off by up to the imprecision allowed.
std::vector<Shot> perturbed(const std::vector<Shot>& plan, size_t from, Rng& rng) {
    std::vector<Shot> out = plan;
    for (size_t i = from; i < out.size(); ++i) {
        out[i].frame = std::max(0, out[i].frame + rng.between(-kFrameSlack, kFrameSlack));
        out[i].angle += static_cast<float>(rng.uniform(-kAngleSlack, kAngleSlack));
        out[i].drag *= static_cast<float>(1 + rng.uniform(-kDragSlack, kDragSlack));
    }
    std::stable_sort(out.begin(), out.end(), [](const Shot& a, const Shot& b) { return a.frame < b.frame; });
    return out;
}

int gTolerancePlays = 10;   // perturbed plays per seed
int gDifficultyPlays = 10;  // reasonable plays per seed

// `salt` 0 is the sample every report uses; the improvement draws its own, so that it cannot
// fit a plan to the sample it is then measured with.
std::vector<Job> toleranceJobs(int level, const std::vector<Shot>& plan, uint64_t salt = 0) {
    std::vector<Job> jobs;
    for (long seed : kFairSeeds)
        for (int k = 0; k < gTolerancePlays; ++k) {
            Rng rng(static_cast<uint64_t>(level) * 7919u + static_cast<uint64_t>(seed) * 104729u +
                    static_cast<uint64_t>(k) + salt * 0x51ED27u);
            jobs.push_back(Job{level, perturbed(plan, 0, rng), seed, kWinWithin});
        }
    return jobs;
}

std::vector<Job> difficultyJobs(int level) {
    std::vector<Job> jobs;
    for (long seed : kFairSeeds)
        for (int k = 0; k < gDifficultyPlays; ++k) jobs.push_back(Job{level, {}, seed, kWinWithin, k});
    return jobs;
}

double shareWon(const std::vector<Score>& scores, size_t from, size_t count) {
    if (count == 0) return 0;
    size_t won = 0;
    for (size_t i = from; i < from + count; ++i) won += wins(scores[i]);
    return static_cast<double>(won) / static_cast<double>(count);
}

// --- the search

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
    double robust = 0;  // share of imprecise versions that still help
    std::vector<Shot> shots;
    size_t helped = 0;  // options that helped at the first seed: how forgiving the step is
};

int gRobustPlays = 3;    // imprecise versions of a candidate per seed; 0: exact shots only
size_t gRobustKeep = 8;  // candidates checked for imprecision

// The continuation of `plan` that does best at its worst seed. Continuations are scored at
// the first seed; the best few are checked at the others, and the best of those for how
// often they still help when fired imprecisely; the most forgiving one wins.
Pick pickBest(int level, const std::vector<Shot>& plan, const std::vector<std::vector<Shot>>& options,
              const std::vector<long>& seeds, int horizon) {
    Pick best;
    if (options.empty()) return best;
    std::vector<Job> jobs;
    for (long seed : seeds) jobs.push_back(Job{level, plan, seed, horizon});
    const std::vector<Score> bases = runAll(jobs);
    jobs.clear();
    for (const auto& o : options) {
        std::vector<Shot> p = plan;
        p.insert(p.end(), o.begin(), o.end());
        jobs.push_back(Job{level, p, seeds[0], horizon});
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
            jobs.push_back(Job{level, p, seeds[s], horizon});
        }
    const std::vector<Score> others = runAll(jobs);
    std::vector<std::pair<double, size_t>> good;  // value at the worst seed, option
    for (size_t k = 0; k < ranked.size(); ++k) {
        double v = ranked[k].first;
        for (size_t s = 1; s < seeds.size(); ++s)
            v = std::min(v, value(others[k * (seeds.size() - 1) + s - 1], bases[s]));
        if (v > 0) good.emplace_back(v, ranked[k].second);
    }
    std::stable_sort(good.begin(), good.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (good.empty()) return best;
    best.value = good[0].first;
    best.shots = options[good[0].second];
    if (gRobustPlays <= 0) return best;

    if (good.size() > gRobustKeep) good.resize(gRobustKeep);
    jobs.clear();
    for (size_t k = 0; k < good.size(); ++k)
        for (size_t s = 0; s < seeds.size(); ++s)
            for (int r = 0; r < gRobustPlays; ++r) {
                std::vector<Shot> p = plan;
                const std::vector<Shot>& o = options[good[k].second];
                p.insert(p.end(), o.begin(), o.end());
                Rng rng(k * 1000u + s * 10u + static_cast<uint64_t>(r) + 17u);
                // The shots already chosen stay exact; the new ones come a shot gap after them.
                jobs.push_back(Job{level, perturbed(p, plan.size(), rng), seeds[s], horizon});
            }
    const std::vector<Score> rough = runAll(jobs);
    const size_t per = seeds.size() * static_cast<size_t>(gRobustPlays);
    best.robust = -1;
    for (size_t k = 0; k < good.size(); ++k) {
        size_t helped = 0;
        for (size_t s = 0; s < seeds.size(); ++s)
            for (int r = 0; r < gRobustPlays; ++r)
                helped += value(rough[k * per + s * gRobustPlays + static_cast<size_t>(r)], bases[s]) > 0;
        const double share = static_cast<double>(helped) / static_cast<double>(per);
        if (share > best.robust) {
            best.robust = share;
            best.value = good[k].first;
            best.shots = options[good[k].second];
        }
    }
    return best;
}

std::vector<std::vector<Shot>> singles(const std::vector<Shot>& shots) {
    std::vector<std::vector<Shot>> out;
    for (const Shot& s : shots) out.push_back({s});
    return out;
}

struct Result {
    bool solved = false;
    std::vector<Shot> plan;
    int arrows = 0, packsTaken = 0, winFrame = 0;
    double tolerance = -1, difficulty = -1;  // shares 0 to 1; -1: not measured
    int secondTryRounds = 0;                 // times the searched shots are fired again
};

// Shots the packs added during a play of `plan`: what the counter ends with beyond the allowance
// less what the plan fired.
int packsTaken(const Score& s, const std::vector<Shot>& plan, int allowance) {
    return s.crashed ? 0 : s.arrowsLeft + static_cast<int>(plan.size()) - allowance;
}

std::string seedText(const std::vector<long>& seeds) {
    std::string s;
    for (long seed : seeds) s += (s.empty() ? "" : ",") + std::to_string(seed);
    return s;
}

std::vector<Shot> search(int level, const std::vector<long>& seeds, bool verbose) {
    warmUp({level});
    const LevelGeometry g = geometryOf(level);
    std::vector<Shot> plan;
    auto report = [&](int frame, const char* kind, size_t aims, const Pick& p) {
        if (verbose)
            std::fprintf(stderr, "  level %d shot %zu frame %d %s: %zu aims, %zu helped, best %.1f, forgiving %.0f%%\n",
                         level + 1, plan.size() + 1, frame, kind, aims, p.helped, p.value, p.robust * 100);
    };
    for (int step = 0; step < 40; ++step) {
        const int after = plan.empty() ? kEarliestShotFrame : plan.back().frame + kShotGap;
        Pick best;
        for (int delay : {0, 60, 150}) {
            const int frame = after + delay;
            const int horizon = frame + kSettleFrames;
            if (horizon > kWinWithin) break;
            const Outcome now = hvsolver::play(level, plan, seeds[0], frame, false);
            const std::vector<Shot> aimed = candidates(g, now, frame);
            best = pickBest(level, plan, singles(aimed), seeds, horizon);
            report(frame, "aimed", aimed.size(), best);
            if (best.value > 0) break;
            const std::vector<Shot> swept = sweep(frame);
            best = pickBest(level, plan, singles(swept), seeds, horizon);
            report(frame, "sweep", swept.size(), best);
            if (best.value > 0) break;
            // Two shots: one that clears the way, then an aimed one.
            const int second = frame + kShotGap;
            if (second + kSettleFrames > kWinWithin) break;
            std::vector<std::vector<Shot>> pairs;
            const std::vector<Shot> then = candidates(g, now, second);
            for (const Shot& a : setups(g, now, frame))
                for (const Shot& b : then) pairs.push_back({a, b});
            best = pickBest(level, plan, pairs, seeds, second + kSettleFrames);
            report(frame, "clear, then aimed", pairs.size(), best);
            if (best.value > 0) break;
        }
        if (best.value <= 0) break;
        plan.insert(plan.end(), best.shots.begin(), best.shots.end());
        if (best.value >= 5000) break;  // won
    }
    return plan;
}

// The proof of each level's plan: the whole plan, at every seed, within the time limit and
// the allowance; with the figures asked for. Every level's plays run together.
void prove(std::vector<Result>& results, const std::vector<int>& levels, const std::vector<long>& seeds, bool tolerance,
           bool difficulty) {
    std::vector<Job> jobs;
    std::vector<size_t> proofAt, toleranceAt, difficultyAt;
    for (size_t i = 0; i < levels.size(); ++i) {
        proofAt.push_back(jobs.size());
        for (long seed : seeds) jobs.push_back(Job{levels[i], results[i].plan, seed, kWinWithin});
        toleranceAt.push_back(jobs.size());
        if (tolerance && !results[i].plan.empty())
            for (const Job& j : toleranceJobs(levels[i], results[i].plan)) jobs.push_back(j);
        difficultyAt.push_back(jobs.size());
        if (difficulty)
            for (const Job& j : difficultyJobs(levels[i])) jobs.push_back(j);
    }
    warmUp(levels);
    const std::vector<Score> scores = runAll(jobs);
    for (size_t i = 0; i < levels.size(); ++i) {
        Result& r = results[i];
        const LevelGeometry g = geometryOf(levels[i]);
        r.arrows = g.arrows;
        r.solved = !r.plan.empty();
        for (size_t s = 0; s < seeds.size(); ++s) r.solved = r.solved && wins(scores[proofAt[i] + s]);
        const Score& first = scores[proofAt[i]];
        r.winFrame = first.winFrame;
        r.packsTaken = packsTaken(first, r.plan, g.arrows);
        const size_t tolerancePlays = difficultyAt[i] - toleranceAt[i];
        if (tolerance) r.tolerance = r.plan.empty() ? 0 : shareWon(scores, toleranceAt[i], tolerancePlays);
        if (difficulty) r.difficulty = 1 - shareWon(scores, difficultyAt[i], kFairSeeds.size() * gDifficultyPlays);
    }
}

// Each plan's tolerance on a sample of the tuning's own (so that a plan is not fitted to the
// sample it is then reported with), or -1 when it does not win at every seed.
std::vector<double> tuningTolerance(int level, const std::vector<std::vector<Shot>>& plans,
                                    const std::vector<long>& seeds) {
    std::vector<Job> jobs;
    for (const auto& p : plans) {
        for (long seed : seeds) jobs.push_back(Job{level, p, seed, kWinWithin});
        for (const Job& j : toleranceJobs(level, p, 1)) jobs.push_back(j);
    }
    const std::vector<Score> scores = runAll(jobs);
    const size_t per = seeds.size() + kFairSeeds.size() * static_cast<size_t>(gTolerancePlays);
    std::vector<double> out;
    for (size_t i = 0; i < plans.size(); ++i) {
        bool ok = true;
        for (size_t s = 0; s < seeds.size(); ++s) ok = ok && wins(scores[i * per + s]);
        out.push_back(ok ? shareWon(scores, i * per + seeds.size(), per - seeds.size()) : -1);
    }
    return out;
}

// Nudges a winning plan's shots toward the middle of what wins: each round tries every shot a
// little earlier and later, higher and lower, softer and harder, and keeps the one change
// that raises the tolerance most while the plan still wins at every seed.
std::vector<Shot> improve(int level, std::vector<Shot> plan, const std::vector<long>& seeds, int rounds, bool verbose) {
    if (plan.empty()) return plan;
    warmUp({level});
    double current = tuningTolerance(level, {plan}, seeds)[0];
    for (int round = 0; round < rounds && current >= 0 && current < 1; ++round) {
        std::vector<std::vector<Shot>> variants;
        for (size_t i = 0; i < plan.size(); ++i) {
            for (int df : {-12, -6, -3, 3, 6, 12}) {
                std::vector<Shot> v = plan;
                v[i].frame += df;
                const bool ordered = v[i].frame >= kEarliestShotFrame && (i == 0 || v[i].frame >= v[i - 1].frame) &&
                                     (i + 1 == v.size() || v[i].frame <= v[i + 1].frame);
                if (ordered) variants.push_back(v);
            }
            for (float da : {-1.2f, -0.6f, -0.3f, 0.3f, 0.6f, 1.2f}) {
                std::vector<Shot> v = plan;
                v[i].angle = round2(v[i].angle + da);
                variants.push_back(v);
            }
            for (float k : {0.94f, 0.97f, 0.985f, 1.015f, 1.03f, 1.06f}) {
                std::vector<Shot> v = plan;
                v[i].drag = round1(v[i].drag * k);
                variants.push_back(v);
            }
        }
        const std::vector<double> t = tuningTolerance(level, variants, seeds);
        const size_t best = static_cast<size_t>(std::max_element(t.begin(), t.end()) - t.begin());
        if (verbose)
            std::fprintf(stderr, "  level %d improve round %d: %.0f %% -> best of %zu nudges %.0f %%\n", level + 1,
                         round + 1, current * 100, variants.size(), t[best] * 100);
        if (t[best] <= current) break;
        current = t[best];
        plan = variants[best];
    }
    return plan;
}

// Second tries, as a person fires again after a miss: the plan's shots once more, a shot gap
// after its last one and as far apart as before, while the allowance (and the packs the plan
// takes) leaves shots for them and the level's time lasts. Each round is kept only when the
// plan still wins at every seed and its tolerance rises; `rounds` is set to the rounds kept.
std::vector<Shot> addSecondTries(int level, std::vector<Shot> plan, const std::vector<long>& seeds, int& rounds,
                                 bool verbose) {
    rounds = 0;
    if (plan.empty()) return plan;
    warmUp({level});
    const std::vector<Shot> tries = plan;
    const Score first = runAll({Job{level, plan, seeds[0], kWinWithin}})[0];
    const int allowance = geometryOf(level).arrows;
    const size_t shots = static_cast<size_t>(allowance + std::max(0, packsTaken(first, plan, allowance)));
    double current = tuningTolerance(level, {plan}, seeds)[0];
    while (current >= 0 && current < 1 && plan.size() + tries.size() <= shots) {
        std::vector<Shot> longer = plan;
        const int shift = plan.back().frame + kShotGap - tries.front().frame;
        for (Shot s : tries) {
            s.frame += shift;
            longer.push_back(s);
        }
        if (longer.back().frame + kSettleFrames > kWinWithin) break;
        const double t = tuningTolerance(level, {longer}, seeds)[0];
        if (verbose)
            std::fprintf(stderr, "  level %d second tries, round %d: %.0f %% -> %.0f %%\n", level + 1, rounds + 1,
                         current * 100, t * 100);
        if (t <= current) break;
        current = t;
        plan = longer;
        ++rounds;
    }
    return plan;
}

// How forgiving the opening shot is: of every direction and power fired at frame 30 from
// the level's start, how many save a man (or take a pack) and how many win, at the first seed.
void survey(int level, const std::vector<long>& seeds) {
    warmUp({level});
    const std::vector<Shot> shots = sweep(kEarliestShotFrame);
    std::vector<Job> jobs{Job{level, {}, seeds[0], kEarliestShotFrame + kSettleFrames}};
    for (const Shot& s : shots) jobs.push_back(Job{level, {s}, seeds[0], kEarliestShotFrame + kSettleFrames});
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

// Where the figures break the curve a player should meet: harder through each block of ten,
// the hardest late in it, and after level 10 none easier than level 2 or level 3. Only what the
// measured levels allow is checked.
void reportCurve(const std::vector<int>& levels, const std::vector<Result>& results, bool tolerance, bool difficulty) {
    std::map<int, double> d;  // level number -> difficulty
    for (size_t i = 0; i < levels.size(); ++i)
        if (results[i].difficulty >= 0) d[levels[i] + 1] = results[i].difficulty;
    std::vector<std::string> lines;
    char buf[200];
    if (difficulty && d.count(2) && d.count(3)) {
        const double floor = std::max(d[2], d[3]);
        for (const auto& [level, v] : d)
            if (level > 10 && v < floor) {
                std::snprintf(buf, sizeof buf, "level %d (%.0f %%) is easier than level 2 or 3 (%.0f %%, %.0f %%)",
                              level, v * 100, d[2] * 100, d[3] * 100);
                lines.push_back(buf);
            }
    }
    for (int block = 0; difficulty && block < 3; ++block) {
        const int a = block * 10 + 1, b = a + 9;
        bool whole = true;
        for (int l = a; l <= b; ++l) whole = whole && d.count(l);
        if (!whole) continue;
        int hardest = a;
        for (int l = a; l <= b; ++l)
            if (d[l] >= d[hardest]) hardest = l;  // of equals, the latest
        if (hardest < b - 2) {
            std::snprintf(buf, sizeof buf, "levels %d-%d: the hardest, level %d (%.0f %%), is not among the last three",
                          a, b, hardest, d[hardest] * 100);
            lines.push_back(buf);
        }
        // A rise: the first half's levels no harder than the second half on average, and the
        // second half's no easier than the first.
        double early = 0, late = 0;
        for (int l = a; l < a + 5; ++l) early += d[l] / 5;
        for (int l = a + 5; l <= b; ++l) late += d[l] / 5;
        for (int l = a; l <= b; ++l) {
            const bool first = l < a + 5;
            if (first ? d[l] > late : d[l] < early) {
                std::snprintf(
                    buf, sizeof buf, "level %d (%.0f %%) is %s than the %s half of its block on average (%.0f %%)", l,
                    d[l] * 100, first ? "harder" : "easier", first ? "second" : "first", (first ? late : early) * 100);
                lines.push_back(buf);
            }
        }
    }
    for (size_t i = 0; tolerance && i < levels.size(); ++i)
        if (results[i].tolerance >= 0 && results[i].tolerance < 0.5) {
            std::snprintf(buf, sizeof buf, "level %d: the plan's tolerance %.0f %% is below 50 %%", levels[i] + 1,
                          results[i].tolerance * 100);
            lines.push_back(buf);
        }
    if (lines.empty()) return;
    std::printf("\nTo rework:\n");
    for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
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

// Fields between one separator, empty ones kept (so that "1,,2" is an error, not "1,2").
std::vector<std::string> splitKeep(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        const size_t at = text.find(separator, pos);
        out.push_back(text.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
        if (at == std::string::npos) return out;
        pos = at + 1;
    }
}

// "3" or "1-10": a number or an inclusive range.
bool parseRange(const std::string& text, long& from, long& to) {
    const size_t dash = text.find('-', 1);
    if (dash == std::string::npos) return eng::parseInt(text, from) && eng::parseInt(text, to);
    return eng::parseInt(std::string_view(text).substr(0, dash), from) &&
           eng::parseInt(std::string_view(text).substr(dash + 1), to) && from <= to;
}

// Seeds separated by commas, each a number or a range: "1,2,3", "1-10".
bool parseSeeds(const std::string& text, std::vector<long>& seeds) {
    seeds.clear();
    for (const std::string& part : splitKeep(text, ',')) {
        long from = 0, to = 0;
        if (!parseRange(part, from, to) || to - from > 10000) return false;
        for (long s = from; s <= to; ++s) seeds.push_back(s);
    }
    return !seeds.empty();
}

bool parseReplay(const std::string& text, std::vector<Shot>& plan) {
    plan.clear();
    for (const std::string& shotText : splitKeep(text, ';')) {
        const std::vector<std::string> f = splitKeep(shotText, ',');
        Shot shot{};
        if (f.size() != 3 || !eng::parseInt(f[0], shot.frame) || !eng::parseFloat(f[1], shot.angle) ||
            !eng::parseFloat(f[2], shot.drag) || shot.frame < 0 || (!plan.empty() && shot.frame < plan.back().frame))
            return false;
        plan.push_back(shot);
    }
    return !plan.empty();
}

std::string percent(double share) {
    if (share < 0) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.0f %%", share * 100);
    return buf;
}

int usage(const char* error) {
    if (error) std::fprintf(stderr, "level_solver: %s\n", error);
    std::fprintf(stderr,
                 "usage: level_solver (--level N ... | --levels A-B | --all) [options]\n"
                 "  --level N      a level (1 to 30); may be given more than once\n"
                 "  --levels A-B   the levels A to B\n"
                 "  --all          every level\n"
                 "  --seeds LIST   seeds every plan must win at, e.g. 1,2,3 or 1-10 (default 1-10)\n"
                 "  --jobs J       worker processes (default: the number of cores, at most 10)\n"
                 "  --root DIR     the folder holding assets/ (default: found from the program)\n"
                 "  --check DIR    replay DIR/level_NN.plan instead of searching\n"
                 "  --save DIR     write each plan found to DIR/level_NN.plan\n"
                 "  --tolerance    report each plan's tolerance (perturbed plays that win)\n"
                 "  --difficulty   report each level's difficulty (reasonable plays that lose)\n"
                 "  --table FILE   write level, allowance, needed, shots, tolerance, difficulty as TSV\n"
                 "  --min-tolerance P  fail (exit 1) when a plan's tolerance is below P percent\n"
                 "  --plays N      perturbed and reasonable plays per seed (default 10)\n"
                 "  --robust N     imprecise versions per seed of each candidate in a search (default 3;\n"
                 "                 0: pick the best exact shot, as a first win)\n"
                 "  --improve R    nudge each plan (searched or --check'ed) for up to R rounds toward a\n"
                 "                 higher tolerance; with --save the nudged plan is stored\n"
                 "  --retries      then fire the plan's shots again later, as second tries after a miss,\n"
                 "                 as often as the allowance allows and each round raises the tolerance\n"
                 "  --replay P     with --level: replay the plan P, \"frame,angle,drag;...\"\n"
                 "  --survey       count the opening shots (every direction and power) that help and that win\n"
                 "  --frame-rate HZ  frames of 1/HZ s (5 to 1000, default 60), as a display of that rate\n"
                 "                 gives them; the plans' frames are times in 1/60 s at any rate\n"
                 "  --frame-jitter P  each frame up to P percent (0 to 50) longer or shorter, drawn from the seed\n"
                 "  --quiet        no progress lines while searching\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    eng::setAppInfo(AppDelegate::appInfo());
    std::vector<int> levels;
    std::vector<long> seeds = kFairSeeds;
    std::string root;
    bool verbose = true;
    bool surveyOnly = false;
    bool tolerance = false, difficulty = false;
    double minTolerance = -1;
    int improveRounds = 0;
    bool secondTries = false;
    std::string replay;
    std::string saveDir, checkDir, tableFile;
    hvsolver::FrameTiming timing;
    gJobs = static_cast<int>(std::min(10L, std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto number = [&](long lo, long hi, long& out) {
            const char* v = value();
            return v && eng::parseInt(std::string_view(v), out) && out >= lo && out <= hi;
        };
        long n = 0;
        if (a == "--all") {
            for (int l = 0; l < 30; ++l) levels.push_back(l);
        } else if (a == "--level") {
            if (!number(1, 30, n)) return usage("--level needs a number from 1 to 30");
            levels.push_back(static_cast<int>(n - 1));
        } else if (a == "--levels") {
            const char* v = value();
            long from = 0, to = 0;
            if (!v || !parseRange(v, from, to) || from < 1 || to > 30)
                return usage("--levels needs a range such as 11-20 within 1 to 30");
            for (long l = from; l <= to; ++l) levels.push_back(static_cast<int>(l - 1));
        } else if (a == "--seeds") {
            const char* v = value();
            if (!v || !parseSeeds(v, seeds)) return usage("--seeds needs numbers or ranges separated by commas");
        } else if (a == "--jobs") {
            if (!number(1, 1024, n)) return usage("--jobs needs a positive number");
            gJobs = static_cast<int>(n);
        } else if (a == "--plays") {
            if (!number(1, 1000, n)) return usage("--plays needs a positive number");
            gTolerancePlays = gDifficultyPlays = static_cast<int>(n);
        } else if (a == "--robust") {
            if (!number(0, 100, n)) return usage("--robust needs a number from 0 to 100");
            gRobustPlays = static_cast<int>(n);
        } else if (a == "--improve") {
            if (!number(1, 100, n)) return usage("--improve needs a number of rounds");
            improveRounds = static_cast<int>(n);
            tolerance = true;
        } else if (a == "--retries") {
            secondTries = true;
            tolerance = true;
        } else if (a == "--min-tolerance") {
            if (!number(0, 100, n)) return usage("--min-tolerance needs a percentage");
            minTolerance = n / 100.0;
            tolerance = true;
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
        } else if (a == "--table") {
            const char* v = value();
            if (!v) return usage("--table needs a file name");
            tableFile = v;
        } else if (a == "--tolerance") {
            tolerance = true;
        } else if (a == "--difficulty") {
            difficulty = true;
        } else if (a == "--frame-rate" || a == "--frame-jitter") {
            const bool rate = a == "--frame-rate";
            const char* v = value();
            float f = 0;
            if (!v || !eng::parseFloat(v, f) || (rate ? (f < 5 || f > 1000) : (f < 0 || f > 50)))
                return usage(rate ? "--frame-rate needs a rate from 5 to 1000 (Hz)"
                                  : "--frame-jitter needs a percentage from 0 to 50");
            (rate ? timing.rate : timing.jitter) = rate ? static_cast<double>(f) : static_cast<double>(f) / 100.0;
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
    if (levels.empty()) return usage("give --level N, --levels A-B or --all");
    hvsolver::setFrameTiming(timing);
    std::vector<Shot> replayPlan;
    if (!replay.empty() && !parseReplay(replay, replayPlan))
        return usage("--replay: a plan is frame,angle,drag shots separated by ';', in frame order");
    if (root.empty()) root = findResourceRoot();
    if (!std::filesystem::is_directory(std::filesystem::path(root) / "assets")) {
        std::fprintf(stderr, "level_solver: no assets folder in '%s' (use --root)\n", root.c_str());
        return 2;
    }

    // A headless engine with a 640 x 480 screen, silent audio and a throw-away store; the
    // plays only read the scene, so nothing is drawn.
    eng::HeadlessPlatform platform(eng::Size(640, 480));
    eng::Director::instance().setPlatform(&platform);
    eng::Director::instance().setDrawing(false);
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
    auto cleanUp = [&] {
        eng::Director::instance().reset();  // the last play's scene and the pictures it loaded
        eng::Director::instance().setPlatform(nullptr);
        eng::AudioEngine::instance().setBackend(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    };

    if (!replayPlan.empty()) {
        for (long seed : seeds) {
            const Outcome o = hvsolver::play(levels[0], replayPlan, seed, kWinWithin);
            std::printf(
                "seed %ld: %s at frame %d, saved %d dead %d, shots %d, counter %d (lowest %d), packs left %d, "
                "launchers left %d, men:",
                seed, o.won ? "won" : (o.lost ? "lost" : "undecided"), o.won ? o.winFrame : o.frames, o.saved, o.dead,
                o.shotsFired, o.arrowsLeft, o.minArrowsAfterShot, o.packsLeft, o.launchersLeft);
            for (int m : o.manState) std::printf(" %s", m == 0 ? "hanging" : (m == 1 ? "saved" : "dead"));
            std::printf("\n");
        }
        cleanUp();
        return 0;
    }
    if (surveyOnly) {
        for (int level : levels) survey(level, seeds);
        cleanUp();
        return 0;
    }

    std::vector<Result> results(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!checkDir.empty()) {
            std::string error;
            if (!hvsolver::readPlan(checkDir + "/" + hvsolver::planFileName(levels[i]), results[i].plan, error))
                std::fprintf(stderr, "level_solver: %s\n", error.c_str());
        } else {
            results[i].plan = search(levels[i], seeds, verbose);
        }
        if (improveRounds > 0) results[i].plan = improve(levels[i], results[i].plan, seeds, improveRounds, verbose);
        if (secondTries)
            results[i].plan = addSecondTries(levels[i], results[i].plan, seeds, results[i].secondTryRounds, verbose);
    }
    prove(results, levels, seeds, tolerance, difficulty);
    if (timing.rate != 60 || timing.jitter > 0) {
        std::printf("played with frames of 1/%g s", timing.rate);
        if (timing.jitter > 0) std::printf(", each up to %g %% longer or shorter", timing.jitter * 100);
        std::printf("\n");
    }

    for (size_t i = 0; i < levels.size(); ++i) {
        const Result& r = results[i];
        const int level = levels[i];
        if (r.solved && !saveDir.empty()) {
            char comment[300];
            std::snprintf(comment, sizeof comment,
                          "level %d: won at frame %d at seeds %s; %zu shots of %d, +%d from packs%s%s%s", level + 1,
                          r.winFrame, seedText(seeds).c_str(), r.plan.size(), r.arrows, r.packsTaken,
                          r.tolerance >= 0 ? "; tolerance " : "", r.tolerance >= 0 ? percent(r.tolerance).c_str() : "",
                          r.secondTryRounds > 0
                              ? "\nthe searched shots, fired again later as second tries in case the first ones miss"
                              : "");
            std::string error;
            if (!hvsolver::writePlan(saveDir + "/" + hvsolver::planFileName(level), r.plan, comment, error))
                std::fprintf(stderr, "level_solver: %s\n", error.c_str());
        }
        std::printf("level %2d: %s, %d shots of %d (+%d from packs), won at frame %d", level + 1,
                    r.solved ? "solvable" : "NOT SOLVED", static_cast<int>(r.plan.size()), r.arrows, r.packsTaken,
                    r.winFrame);
        if (tolerance) std::printf(", tolerance %s", percent(r.tolerance).c_str());
        if (difficulty) std::printf(", difficulty %s", percent(r.difficulty).c_str());
        std::printf("\n  plan %s\n", planText(r.plan, "%s%d %.2f %.1f", "; ").c_str());
    }
    if (gCrashes > 0) std::printf("\n%d plays stopped the program (not used in any plan)\n", gCrashes);
    if (levels.size() > 1) {
        std::printf(
            "\n| level | solvable | shots | allowance | from packs | won at (s) |%s%s\n|---|---|---|---|---|---|%s%s\n",
            tolerance ? " tolerance |" : "", difficulty ? " difficulty |" : "", tolerance ? "---|" : "",
            difficulty ? "---|" : "");
        for (size_t i = 0; i < levels.size(); ++i) {
            const Result& r = results[i];
            std::printf("| %d | %s | %d | %d | %d | %.1f |", levels[i] + 1, r.solved ? "yes" : "no",
                        static_cast<int>(r.plan.size()), r.arrows, r.packsTaken, r.winFrame / 60.0);
            if (tolerance) std::printf(" %s |", percent(r.tolerance).c_str());
            if (difficulty) std::printf(" %s |", percent(r.difficulty).c_str());
            std::printf("\n");
        }
    }
    reportCurve(levels, results, tolerance, difficulty);
    if (!tableFile.empty()) {
        FILE* f = std::fopen(tableFile.c_str(), "w");
        if (!f) {
            std::fprintf(stderr, "level_solver: cannot write %s\n", tableFile.c_str());
        } else {
            std::fprintf(f, "level\tallowance\tneeded\tshots\tsolved\ttolerance\tdifficulty\n");
            for (size_t i = 0; i < levels.size(); ++i) {
                const Result& r = results[i];
                std::fprintf(f, "%d\t%d\t%d\t%zu\t%d\t%.3f\t%.3f\n", levels[i] + 1, r.arrows,
                             geometryOf(levels[i]).needed, r.plan.size(), r.solved ? 1 : 0, r.tolerance, r.difficulty);
            }
            if (std::fclose(f) != 0) std::fprintf(stderr, "level_solver: cannot write %s\n", tableFile.c_str());
        }
    }
    bool all = true;
    for (const Result& r : results) {
        all = all && r.solved;
        if (minTolerance >= 0 && r.tolerance < minTolerance) all = false;
    }
    cleanUp();
    return all ? 0 : 1;
}
