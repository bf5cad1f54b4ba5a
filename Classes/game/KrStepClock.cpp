#include "game/KrStepClock.h"

#include <cmath>

int KrStepClock::frame(float time) {
    if (!(time >= 0.0f) || time > LONGEST_FRAME) return 0;
    // Double: the carried time must not drift over a long play. A 60 Hz frame brings exactly
    // one step (the step is that frame's time) and leaves exactly nothing.
    _carried += static_cast<double>(time);
    const double step = static_cast<double>(_step);
    const double due = step * (1.0 - EARLY_SHARE);
    int steps = 0;
    while (_carried >= due && steps < MAX_STEPS_PER_FRAME) {
        _carried -= step;
        ++steps;
    }
    if (_carried >= due) _carried = std::fmod(_carried, step);  // what the cap left over is dropped
    return steps;
}
