#include "solver/HvLevelSolver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "base/Director.h"
#include "base/Parse.h"
#include "game/HvLevelHelper.h"
#include "game/HvLevelPlan.h"
#include "game/KrGameScene.h"
#include "game/KrStepClock.h"
#include "game/elements/HvArrowPack.h"
#include "game/elements/HvAutoArrow.h"
#include "game/elements/HvBow.h"
#include "game/elements/HvHangedMan.h"
#include "game/elements/HvWoodenCrate.h"
#include "scene/Sprite.h"

namespace hvsolver {

namespace {

const float kGravity = 10.0f;  // m/s^2

// One 60 Hz frame as the engine hands it to the game: the unit of a plan's times.
const double kTick = static_cast<double>(1.0f / 60.0f);

// splitmix64: the jitter draws its own numbers, so the game's lrand48 sees no change.
uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The aiming arrow's tail and head, in screen pixels: a drag shorter than these adds no power.
float arrowEnds() {
    // Measured on the first call and then kept; the negative start value marks "not measured yet".
    static float ends = -1;
    if (ends < 0) {
        eng::Sprite* tail = eng::Sprite::create("a_1.png");
        eng::Sprite* head = eng::Sprite::create("a_3.png");
        ends = tail->getContentSize().height + head->getContentSize().height;
    }
    return ends;
}

float powerForDrag(float drag) {
    float p = (drag - arrowEnds()) / 144.0f;
    if (p > 1) p = 1;
    if (p < 0.3f) p = 0.3f;
    return p;
}

struct CustomLevel {
    std::shared_ptr<const HvLevelDefinition> definition;
    std::string name;
};
std::vector<CustomLevel>& customLevels() {
    static std::vector<CustomLevel> levels;
    return levels;
}
const CustomLevel& customLevel(int level) {
    return customLevels().at(static_cast<size_t>(level - HvLevelHelper::getLevelsNum()));
}

void fire(KrGame* game, const Shot& shot) {
    HvBow* bow = game->getBow();
    if (!bow) return;  // a level without a cannon: a shot cannot be fired, the play goes on
    const double reach = KrAppSettings::visibleSize().height * 0.3;
    // The same power on any screen: the drag is given for a 480-pixel-high one.
    const float length = static_cast<float>(powerForDrag(shot.drag) * reach) + arrowEnds();
    bow->onTouchBegan();
    bow->updateShotVec(length, static_cast<float>(degreesToRadians(shot.angle)));
    bow->onTouchEnded();
}

}  // namespace

// Inverse of powerForDrag() for powers from 0.3 to 1. Nothing is clamped here, so the drag for a
// power of 0.2 still shoots at 0.3.
float dragForPower(float power) { return power * 144.0f + arrowEnds(); }

float speedForPower(float power) {
    return (HvBow::MIN_BOW_POWER + power * (HvBow::MAX_BOW_POWER - HvBow::MIN_BOW_POWER)) * HvBow::MAGIC_POWER_KOEF;
}

// Solves the drag-free parabola for launch angles in degrees, flatter arc first. The result is
// empty when the target is out of reach. With a level target and v * v equal to 2 * g * dx, the
// tangents are 2 - sqrt(3) and 2 + sqrt(3), giving 15 and 75 degrees.
std::vector<float> anglesThrough(float fromX, float fromY, float toX, float toY, float speed) {
    std::vector<float> out;
    const double v = speed * kPixelsPerMetre, g = kGravity * kPixelsPerMetre;
    const double dx = std::fabs(toX - fromX), dy = toY - fromY;
    // Straight above or below, the formula further down would divide by almost zero. Upward, the
    // shot must be able to rise past dy, and v * v / (2 * g) is its peak height.
    if (dx < 1e-3) {
        if (dy < v * v / (2 * g)) out.push_back(dy >= 0 ? 90.0f : -90.0f);
        return out;
    }
    const double disc = v * v * v * v - g * (g * dx * dx + 2 * dy * v * v);
    if (disc < 0) return out;
    for (double sign : {-1.0, 1.0}) {
        double a = radiansToDegrees(std::atan((v * v + sign * std::sqrt(disc)) / (g * dx)));
        // The angle was solved for a target on the right, since dx is absolute, so it is mirrored
        // for one on the left: 60 becomes 120, and -80 becomes 260, then -100.
        if (toX < fromX) a = 180.0 - a;
        if (a > 180.0) a -= 360.0;
        out.push_back(static_cast<float>(a));
        // At the very limit of reach both arcs are the same, so one angle is enough.
        if (disc == 0) break;
    }
    return out;
}

int addCustomLevel(std::shared_ptr<const HvLevelDefinition> level, const std::string& name) {
    customLevels().push_back(CustomLevel{std::move(level), name});
    return HvLevelHelper::getLevelsNum() + static_cast<int>(customLevels().size()) - 1;
}

bool isCustomLevel(int level) { return level >= HvLevelHelper::getLevelsNum(); }

const HvLevelDefinition& levelDefinition(int level) {
    if (!isCustomLevel(level)) return HvLevelHelper::getLevel(level);
    return *customLevel(level).definition;
}

std::string levelName(int level) {
    if (!isCustomLevel(level)) return "level " + std::to_string(level + 1);
    return "level file " + customLevel(level).name;
}

std::string levelLabel(int level) {
    if (isCustomLevel(level)) return levelName(level);
    char label[24];
    std::snprintf(label, sizeof label, "level %2d", level + 1);
    return label;
}

Play::Play(int level, long seed, const FrameTiming& timing)
    : _timing(timing), _jitterState(static_cast<uint64_t>(seed) * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull) {
    eng::Director& director = eng::Director::instance();
    srand48(seed);  // before the men are built: each starts with a random swing
    eng::Scene* scene = isCustomLevel(level) ? KrGame::scene(customLevel(level).definition) : KrGame::scene(level);
    if (director.getRunningScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
    _game = KrGame::instance();
    _out.minArrowsAfterShot = _game->getArrowsLeftNum();
}

void Play::fire(const Shot& shot) {
    hvsolver::fire(_game, shot);
    if (_game->getArrowsLeftNum() < _out.minArrowsAfterShot) _out.minArrowsAfterShot = _game->getArrowsLeftNum();
}

int Play::clock() const {
    // The game steps once this much of a step is left to come; a shot due then is fired.
    return static_cast<int>(std::floor(_fed / kTick + KrStepClock::EARLY_SHARE));
}

void Play::step() {
    double seconds = 1.0 / _timing.rate;
    if (_timing.jitter > 0) {
        const double u = static_cast<double>(nextRandom(_jitterState) >> 11) * (1.0 / 9007199254740992.0);
        seconds *= 1.0 + _timing.jitter * (2.0 * u - 1.0);
    }
    // As the main loop does: the frame's time in float (at 60 Hz exactly the frames of old).
    const float dt = static_cast<float>(seconds);
    eng::Director::instance().step(dt);
    const int f = _out.frames;
    _fed += static_cast<double>(dt);
    _out.frames = clock();
    // Won as the game decides it: the last needed man saved finishes the level. A level that
    // needs no man starts with nothing left to save and is never finished by the game.
    if (!_out.won && _game->isFinished() && _game->getSavedLeftNum() <= 0) {
        _out.won = true;
        _out.winFrame = f;
    }
    if (!_out.won && _game->getSavedLeftNum() > _game->aliveHangedNum()) _out.lost = true;
}

void Play::run(const std::vector<Shot>& plan, int frames, bool stopWhenDecided) {
    // A play carried on from another stopped after a frame's check; the same check decides
    // first whether it would have gone on.
    if (stopWhenDecided && _out.frames > 0 && decided() && _next >= plan.size()) return;
    while (_out.frames < frames) {
        for (; _next < plan.size() && plan[_next].frame <= _out.frames; ++_next) fire(plan[_next]);
        step();
        if (stopWhenDecided && decided() && _next >= plan.size()) break;
    }
}

// Works on a copy of the running totals, so it can be called in mid-play and again later without
// counting anything twice.
Outcome Play::outcome() const {
    KrGame* game = _game;
    Outcome out = _out;
    out.savedLeft = game->getSavedLeftNum();
    out.arrowsLeft = game->getArrowsLeftNum();
    out.shotsFired = game->getShotsFired();
    for (HvGameElement* e : game->getElements()) {
        const bool pack = dynamic_cast<HvArrowPack*>(e) != nullptr;
        const bool launcher = dynamic_cast<HvAutoArrow*>(e) != nullptr;
        out.packsLeft += pack;
        out.launchersLeft += launcher;
        // Positions are stored flat as x, y pairs. An element without a view is counted above but
        // adds no position.
        if ((pack || launcher) && e->getView()) {
            out.targetsLeft.push_back(e->getView()->getPositionX());
            out.targetsLeft.push_back(e->getView()->getPositionY());
        }
    }
    for (HvGameElement* e : game->getUpdatedElements()) {
        auto* crate = dynamic_cast<HvWoodenCrate*>(e);
        if (b2Body* body = crate ? crate->getCrateBody() : nullptr) {
            out.crates.push_back(body->GetPosition().x * kPixelsPerMetre);
            out.crates.push_back(body->GetPosition().y * kPixelsPerMetre);
        }
    }
    for (HvHangedMan* man : game->getHangedMen()) {
        // 0 is still alive on the rope, 1 is saved, 2 is dead. A man no longer alive counts as
        // dead only if his health is below zero.
        int state = 0;
        if (man->isAlive()) {
            if (man->health() < out.minHealth) out.minHealth = man->health();
        } else {
            state = man->health() < 0 ? 2 : 1;
        }
        out.manState.push_back(state);
        out.saved += state == 1;
        out.dead += state == 2;
    }
    return out;
}

Outcome play(int level, const std::vector<Shot>& plan, long seed, int frames, bool stopWhenDecided,
             const FrameTiming& timing) {
    Play p(level, seed, timing);
    p.run(plan, frames, stopWhenDecided);
    return p.outcome();
}

// Runs of separators count as one, so no field is ever empty. The fields are views into text,
// which must outlive them.
std::vector<std::string_view> splitFields(std::string_view text, const char* separators) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of(separators, pos);
        if (pos == std::string_view::npos) break;
        const size_t end = text.find_first_of(separators, pos);
        out.push_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = end;
    }
    return out;
}

std::string planFileName(int level) {
    if (isCustomLevel(level)) return std::filesystem::path(customLevel(level).name).stem().string() + ".plan";
    return HvLevelPlan::fileName(level);
}

// The game reads the same files for its hints: one reader, so a plan the solver proves is
// the plan the player is shown.
bool readPlan(const std::string& path, std::vector<Shot>& plan, std::string& error) {
    plan.clear();
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<HvPlanShot> shots;
    if (!HvLevelPlan::parse(text, shots, error)) {
        const std::string line = "line ";
        error = path + ":" + (error.compare(0, line.size(), line) == 0 ? error.substr(line.size()) : " " + error);
        return false;
    }
    for (const HvPlanShot& s : shots) plan.push_back(Shot{s.frame, s.angle, s.drag});
    return true;
}

bool writePlan(const std::string& path, const std::vector<Shot>& plan, const std::string& comment, std::string& error) {
    // Written beside the target and renamed only once complete, so a failed write leaves the
    // earlier plan intact.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp);
        if (!out) {
            error = "cannot write " + temp;
            return false;
        }
        // Each line of the comment needs its own "#", or readPlan() would take it for a shot.
        for (std::string_view line : splitFields(comment, "\n")) out << "# " << line << "\n";
        out << "# frame angle drag\n";
        char line[64];
        for (const Shot& s : plan) {
            // Angles are rounded to two decimals and drags to one, so a plan read back can differ
            // slightly from the one in memory.
            std::snprintf(line, sizeof line, "%d %.2f %.1f\n", s.frame, s.angle, s.drag);
            out << line;
        }
        // Flushing here brings out write errors before the rename; the closing brace then closes
        // the file.
        if (!out.flush()) {
            error = "cannot write " + temp;
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp + " to " + path;
        return false;
    }
    return true;
}

}  // namespace hvsolver
