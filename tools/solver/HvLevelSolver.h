#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KrGame;
class HvLevelDefinition;

// Plays a level headless from a list of timed shots and reports what happened, and finds
// the aims that carry a ball through a chosen point. The level solver searches plans with
// it; the level tests replay stored plans with it. The game itself does not link it.
//
// A play needs a running headless director with the game's assets on the search path
// (a test fixture or the solver tool sets that up); each play replaces the running scene
// with a fresh game scene. Plays read the scene's state only: turn the director's drawing
// off (setDrawing(false)) and they run faster with the same results.
namespace hvsolver {

// The solver names a level by an index: 0 to 29 the built-in ones, from 30 on the levels
// read from files, as addCustomLevel handed them out. Plays, geometry and reports take any of them.
// A custom level is kept for the rest of the process (and is there in every forked worker).
int addCustomLevel(std::shared_ptr<const HvLevelDefinition> level, const std::string& name);
bool isCustomLevel(int level);
const HvLevelDefinition& levelDefinition(int level);
// "level 7", or "level file FILE" for a custom level.
std::string levelName(int level);
// The same at the head of a line in a list: a built-in level's number padded to two places
// ("level  7"), so that the lines align.
std::string levelLabel(int level);

// A person needs about half a second to take in a level and aim: no plan fires earlier.
constexpr int kEarliestShotFrame = 30;

// The frames plays feed the game: `rate` frames a second (the display's refresh rate), each
// longer or shorter by up to `jitter` of its length (0.25: +-25 %) when set, drawn afresh for
// every frame from the play's seed. 60 Hz without jitter is how the plans were found; at any
// rate a plan's frames are times in 1/60 s, and its shots are fired at the first frame that
// starts once the game's clock has reached them.
struct FrameTiming {
    double rate = 60;
    double jitter = 0;
};

// One shot of a plan: fired at `frame` (1/60 s counted from the level's first frame), aimed `angle` degrees
// counter-clockwise from +x, with the finger `drag` pixels from the launcher on a 480-pixel-high screen.
struct Shot {
    int frame;
    float angle;
    float drag;
};

// What a play ended with.
struct Outcome {
    bool won = false;            // every man needed was saved
    bool lost = false;           // too few hanging men left to win
    int winFrame = -1;           // when the last needed man was saved (1/60 s)
    int frames = 0;              // time played (1/60 s; frames at 60 Hz)
    int savedLeft = 0;           // men still needed
    int saved = 0;               // men saved
    int dead = 0;                // men dead
    int arrowsLeft = 0;          // the shot counter at the end (packs add to it)
    int minArrowsAfterShot = 0;  // the counter's lowest value just after a shot; < 0: over the allowance
    int shotsFired = 0;
    int packsLeft = 0;               // ammo packs not collected yet
    int launchersLeft = 0;           // auto launchers not fired yet
    float minHealth = 1;             // the lowest health of a man still hanging at the end
    std::vector<int> manState;       // per man in level order: 0 hanging, 1 saved, 2 dead
    std::vector<float> targetsLeft;  // x, y pairs (design pixels) of the packs and launchers left
    std::vector<float> crates;       // x, y pairs (design pixels) of the crates
};

// One play of a level, frame by frame: what play() does, in pieces, so that a caller can
// look at the scene between frames or carry on a play from where another left off.
class Play {
public:
    // Seeds the generator (each man starts with a random swing) and starts a fresh scene,
    // to be fed frames as `timing` says.
    Play(int level, long seed, const FrameTiming& timing = FrameTiming());
    // Fires one shot now, before the next frame.
    void fire(const Shot& shot);
    // One frame of the frame timing's length.
    void step();
    // Fires the shots of `plan` from the first not yet fired, each at its time, and plays
    // until `frames` (1/60 s) have been played; with stopWhenDecided it stops early once the
    // level is won or lost and the plan has no shot left. Shots must be in frame order.
    // Two plays of one level and seed that fire the same shots at the same frames are in
    // the same state; carrying on either with the same plan ends the same way.
    void run(const std::vector<Shot>& plan, int frames, bool stopWhenDecided);
    // The time played, in 1/60 s: at 60 Hz the frames played. A shot of this time or
    // earlier is due before the next frame.
    int frame() const { return _out.frames; }
    size_t shotsFiredFromPlan() const { return _next; }
    bool decided() const { return _out.won || _out.lost; }
    KrGame* game() const { return _game; }
    // The play so far.
    Outcome outcome() const;

private:
    // The time fed to the game so far, in 1/60 s, as the game's step clock counts it.
    int clock() const;

    KrGame* _game = nullptr;
    Outcome _out;
    size_t _next = 0;
    FrameTiming _timing;
    double _fed = 0;        // seconds of frame time fed to the game
    uint64_t _jitterState;  // the jitter's own generator: the game's lrand48 stays untouched
};

// Plays `level` (index 0 to 29) from seed `seed` for up to `frames` frames, firing the
// plan's shots at their frames (shots must be in frame order). With stopWhenDecided the
// play ends as soon as the level is won or lost.
Outcome play(int level, const std::vector<Shot>& plan, long seed, int frames, bool stopWhenDecided = true,
             const FrameTiming& timing = FrameTiming());

// Finger distance (pixels, 480-pixel-high screen) that gives launch power `power`
// (0.3 to 1): the aiming arrow's tail and head do not count toward the power.
float dragForPower(float power);
// Launch speed in m/s of a shot with that power.
float speedForPower(float power);

// The up to two launch angles (degrees) that carry a ball fired at `speed` m/s from
// `from` through `to` (design pixels) under the game's gravity; empty when out of reach.
std::vector<float> anglesThrough(float fromX, float fromY, float toX, float toY, float speed);

// Plan files: one shot a line, "frame angle drag"; '#' starts a comment. The level tests
// replay the plans kept in tests/data/plans/; the solver tool writes them.
std::string planFileName(int level);  // "level_07.plan" for index 6; "NAME.plan" for a custom level read from NAME.xml
// The non-empty fields of `text` between any of the separator characters.
std::vector<std::string_view> splitFields(std::string_view text, const char* separators = " \t\r");
bool readPlan(const std::string& path, std::vector<Shot>& plan, std::string& error);
bool writePlan(const std::string& path, const std::vector<Shot>& plan, const std::string& comment, std::string& error);

}  // namespace hvsolver
