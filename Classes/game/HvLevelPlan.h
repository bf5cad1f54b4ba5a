#pragma once

#include <string>
#include <vector>

// A level's stored plan: the timed shots that were proven to win it from a fresh start. The
// level solver writes them (one shot a line, "frame angle drag", '#' starts a comment); the
// game reads them to show hints. They are found through the file search paths by the name
// fileName() gives.
struct HvPlanShot {
    int frame;    // 1/60 s counted from the level's first frame
    float angle;  // degrees counter-clockwise from +x
    float drag;   // the finger's distance from the launcher on a 480-pixel-high screen
};

class HvLevelPlan {
public:
    // A person's imprecision that the plans are proven to forgive: a shot this close to the
    // plan's still follows it.
    static constexpr int FRAME_SLACK = 6;
    static constexpr float ANGLE_SLACK = 1.0f;  // degrees
    static constexpr float DRAG_SLACK = 0.03f;  // share of the drag

    // "level_07.plan" for index 6.
    static std::string fileName(int levelIndex);
    // Shots in frame order; false with "line N: why" in `error` (and `shots` empty) on bad text.
    static bool parse(const std::string& text, std::vector<HvPlanShot>& shots, std::string& error);
    // The plan of a level through the search paths; empty when it has none. A plan that
    // cannot be read is said on stderr and gives no hint.
    static std::vector<HvPlanShot> load(int levelIndex);

    // The launch power (0.3 to 1) a drag gives on the plans' 480-pixel-high screen, as the
    // launcher computes it.
    static float powerForDrag(float drag);
    // The finger's distance from the launcher, in screen pixels on this screen, that gives
    // the power of `drag`.
    static float fingerDistance(float drag);
    // The drag that gives `power`.
    static float dragForPower(float power);
    // True when a shot fired at `frame` with that angle and power follows `planned`.
    static bool follows(const HvPlanShot& planned, int frame, float angle, float power);
};
