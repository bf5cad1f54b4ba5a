#pragma once

#include <vector>

#include "solver/SolverPlays.h"

// Plays jobs in forked worker processes. Plays that share their first shots share their
// start as well: a worker plays the common part once and forks a child for each play at the
// frame where they part (a forked child is the same state, so the result is the same as a
// play from the first frame). With no workers (0) the plays run one after another in this
// process instead, each from the level's first frame: no fork, so it builds where there is
// none (the page), at the cost of one core and of a play that stops the program stopping the
// solver with it.
namespace hvsolver {

class WorkerPool {
public:
    // Plays fed frames as `timing` says; workers 0: in this process.
    explicit WorkerPool(int workers, const FrameTiming& timing = FrameTiming())
        : _workers(workers < 0 ? 0 : workers), _timing(timing) {}

    // Plays every job, on up to `workers` processes at a time; the scores come back in job
    // order. A play that brings its worker down counts as crashed (and is reported on stderr).
    std::vector<Score> run(const std::vector<Job>& jobs);
    // Plays that stopped the program so far.
    int crashes() const { return _crashes; }

private:
    int _workers;
    FrameTiming _timing;
    int _crashes = 0;
};

// Builds each level once in this process, so that the workers start with its pictures loaded.
void warmUp(const std::vector<int>& levels);

}  // namespace hvsolver
