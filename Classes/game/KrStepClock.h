#pragma once

// Turns the frame times the engine hands the game into whole steps of one length, so that
// the world moves the same way whatever the display's rate: a 59.94, 75 or 144 Hz screen
// takes the very steps a 60 Hz one does, only spread differently over its frames. What a
// frame leaves over is carried to the next one.
class KrStepClock {
public:
    // A frame longer than this (seconds of game time) advances nothing: a stall, a debugger,
    // a window being dragged. Its time is not carried either.
    static constexpr float LONGEST_FRAME = 0.1f;
    // At most this many steps in one frame: a machine too slow to draw 15 frames a second
    // plays slower instead of falling further and further behind. The rest is dropped.
    static constexpr int MAX_STEPS_PER_FRAME = 4;
    // A step is taken once no more than this share of it is still to come. Sums of frame
    // times such as 1/144 s fall a hair short of whole steps, and a display's frames wobble
    // around their rate: without it a 60 Hz screen would now and then take no step in one
    // frame and two in the next. The world runs at most this far ahead of the clock. Not a
    // quarter: at 144 and 240 Hz some frames would end right on that mark, where the last
    // bit of a float decides between this frame and the next.
    static constexpr double EARLY_SHARE = 0.3;

    explicit KrStepClock(float step) : _step(step) {}

    // One frame of `time` seconds of game time: how many steps to take now.
    int frame(float time);
    float step() const { return _step; }
    // Game time carried to the next frame (negative when the last step came early).
    double carried() const { return _carried; }

private:
    float _step;
    double _carried = 0;
};
