#include "game/HvLevelPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "KrAppSettings.h"
#include "base/Log.h"
#include "base/Parse.h"
#include "platform/FileUtils.h"
#include "scene/Sprite.h"

namespace {

// The drag the plans are given in is measured on a 480-pixel-high screen, where the full
// power needs this much finger beyond the aiming arrow's ends.
constexpr float kFullPowerDrag = 144.0f;

// The aiming arrow's pieces, in pixels: its tail and head add no power, and its body is never
// drawn shorter than its picture, which sets the least power a short drag gives.
struct ArrowPieces {
    float ends = 0, body = 0;
};
const ArrowPieces& arrowPieces() {
    static ArrowPieces pieces;
    static bool measured = false;
    if (!measured) {
        eng::Sprite* tail = eng::Sprite::create("a_1.png");
        eng::Sprite* body = eng::Sprite::create("a_2.png");
        eng::Sprite* head = eng::Sprite::create("a_3.png");
        if (tail && body && head) {
            pieces.ends = tail->getContentSize().height + head->getContentSize().height;
            pieces.body = body->getContentSize().height;
            measured = true;
        }
    }
    return pieces;
}
float arrowEnds() { return arrowPieces().ends; }

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = line.find_first_not_of(" \t\r", pos)) != std::string::npos) {
        const size_t end = line.find_first_of(" \t\r", pos);
        out.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
    return out;
}

// Angles as the launcher turns, in (-180, 180].
float angleBetween(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return std::fabs(d);
}

}  // namespace

std::string HvLevelPlan::fileName(int levelIndex) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.plan", levelIndex + 1);
    return name;
}

bool HvLevelPlan::parse(const std::string& text, std::vector<HvPlanShot>& shots, std::string& error) {
    shots.clear();
    size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> words = fields(line);
        if (words.empty()) continue;  // blank or comment
        HvPlanShot shot{};
        if (words.size() != 3 || !eng::parseInt(words[0], shot.frame) || !eng::parseFloat(words[1], shot.angle) ||
            !eng::parseFloat(words[2], shot.drag) || shot.frame < 0 || !(shot.drag > 0) ||
            (!shots.empty() && shot.frame < shots.back().frame)) {
            error = "line " + std::to_string(number) + ": expected \"frame angle drag\" in frame order";
            shots.clear();
            return false;
        }
        shots.push_back(shot);
    }
    return true;
}

std::vector<HvPlanShot> HvLevelPlan::load(int levelIndex) {
    std::vector<HvPlanShot> shots;
    const eng::FileUtils& files = eng::FileUtils::instance();
    const std::string name = fileName(levelIndex);
    const std::string path = files.fullPathForFilename(name);
    std::string text, error;
    if (path.empty() || !files.readFile(path, text)) return shots;
    if (!parse(text, shots, error))
        eng::log("hangets: no hint for level %d: %s, %s", levelIndex + 1, path.c_str(), error.c_str());
    return shots;
}

float HvLevelPlan::powerForDrag(float drag) {
    // As the launcher turns a finger's distance into power (HvBow::updateShotVec).
    float p = std::max(drag - arrowEnds(), arrowPieces().body) / kFullPowerDrag;
    if (p > 1) p = 1;
    if (p < 0.3f) p = 0.3f;
    return p;
}

float HvLevelPlan::dragForPower(float power) { return power * kFullPowerDrag + arrowEnds(); }

float HvLevelPlan::fingerDistance(float drag) {
    // The launcher's reach is a share of the screen's height: the same power on any screen.
    const double reach = KrAppSettings::visibleSize().height * 0.3;
    return static_cast<float>(powerForDrag(drag) * reach) + arrowEnds();
}

bool HvLevelPlan::follows(const HvPlanShot& planned, int frame, float angle, float power) {
    const float dragOff = std::fabs(dragForPower(power) - dragForPower(powerForDrag(planned.drag)));
    return std::abs(frame - planned.frame) <= FRAME_SLACK &&
           angleBetween(angle, planned.angle) <= ANGLE_SLACK + 0.01f && dragOff <= planned.drag * DRAG_SLACK + 0.5f;
}
