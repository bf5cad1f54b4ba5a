#include "solver/WorkerPool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

namespace hvsolver {

namespace {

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

// One job from the level's first frame.
Score playJob(const Job& j, const FrameTiming& timing) {
    return j.sample >= 0 ? reasonablePlay(j.level, j.seed, j.sample, timing)
                         : reduce(play(j.level, j.plan, j.seed, j.frames, true, timing));
}

// Plays a task's jobs (one level and seed) and writes their scores to `fd` in order. The shots
// all plans share are played once; each job then goes on in a forked child.
void runTask(const std::vector<Job>& jobs, const std::vector<size_t>& task, const FrameTiming& timing, int fd) {
    const Job& first = jobs[task[0]];
    if (first.sample >= 0 || task.size() == 1) {
        for (size_t i : task) {
            const Score s = playJob(jobs[i], timing);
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
    Play play(first.level, first.seed, timing);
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

// Tasks: jobs of one level and seed, in slices small enough to keep every worker busy, the
// longest first (a late long task would leave the other workers idle).
std::vector<std::vector<size_t>> makeTasks(const std::vector<Job>& jobs, int workers) {
    std::map<std::tuple<int, bool, long>, std::vector<size_t>> groups;
    for (size_t i = 0; i < jobs.size(); ++i) groups[{jobs[i].level, jobs[i].sample >= 0, jobs[i].seed}].push_back(i);
    const size_t slice = std::max<size_t>(1, (jobs.size() + 2 * workers - 1) / (2 * static_cast<size_t>(workers)));
    std::vector<std::vector<size_t>> tasks;
    for (auto& g : groups)
        for (size_t k = 0; k < g.second.size(); k += slice)
            tasks.emplace_back(g.second.begin() + static_cast<long>(k),
                               g.second.begin() + static_cast<long>(std::min(g.second.size(), k + slice)));
    std::stable_sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return tasks;
}

struct Running {
    size_t task;
    pid_t pid;
    int fd;
    std::vector<char> bytes;
};

// Starts a worker for `task`; it closes the pipes of the workers already running.
Running start(const std::vector<Job>& jobs, const std::vector<std::vector<size_t>>& tasks, size_t task,
              const FrameTiming& timing, const std::vector<Running>& running) {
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
        runTask(jobs, tasks[task], timing, fd[1]);
        close(fd[1]);
        _exit(0);  // no destructors: the parent still owns the shared state
    }
    close(fd[1]);
    return Running{task, pid, fd[0], {}};
}

}  // namespace

std::vector<Score> WorkerPool::run(const std::vector<Job>& jobs) {
    std::vector<Score> results(jobs.size());
    if (jobs.empty()) return results;
    if (_workers == 0) {
        // Each play starts its own scene and seeds the generator itself, so plays in a row
        // leave nothing to the next: the same scores as the forked plays.
        for (size_t i = 0; i < jobs.size(); ++i) results[i] = playJob(jobs[i], _timing);
        return results;
    }
    const std::vector<std::vector<size_t>> tasks = makeTasks(jobs, _workers);
    std::vector<Running> running;
    size_t nextTask = 0;
    std::fflush(stdout);
    std::fflush(stderr);
    while (nextTask < tasks.size() || !running.empty()) {
        while (nextTask < tasks.size() && static_cast<int>(running.size()) < _workers)
            running.push_back(start(jobs, tasks, nextTask++, _timing, running));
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
                if (++_crashes <= 20)
                    std::fprintf(stderr, "level_solver: %s seed %ld %s \"%s\" stopped the program (status %d)\n",
                                 levelName(bad.level).c_str(), bad.seed, bad.sample >= 0 ? "reasonable play" : "plan",
                                 bad.sample >= 0 ? std::to_string(bad.sample).c_str() : planText(bad.plan).c_str(),
                                 status);
            }
            running.erase(running.begin() + static_cast<long>(k));
        }
    }
    return results;
}

void warmUp(const std::vector<int>& levels) {
    for (int level : levels) play(level, {}, 1, 1, false);
}

int defaultJobs() { return static_cast<int>(std::min(10L, std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)))); }

}  // namespace hvsolver
