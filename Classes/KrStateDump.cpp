#include "KrStateDump.h"

#include <sstream>

#include "KrPlayerInfo.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Scene.h"

namespace hangets {

namespace {
// The screen's layer: the first child of the running scene.
eng::Node* screenLayer() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

const char* boolText(bool b) { return b ? "true" : "false"; }
}  // namespace

std::string stateAsJson(unsigned long frames) {
    std::ostringstream out;
    out << "{\"frames\": " << frames << ", \"lastUnlockedLevel\": " << KrPlayerInfo::instance()->lastLevelIndex() + 1
        << ", \"windows\": " << HvWindowManager::instance()->windows().size();
    eng::Node* layer = screenLayer();
    if (auto* game = dynamic_cast<KrGame*>(layer)) {
        out << ", \"screen\": \"game\", \"level\": " << game->getLevelIndex() + 1
            << ", \"arrowsLeft\": " << game->getArrowsLeftNum() << ", \"shotsFired\": " << game->getShotsFired()
            << ", \"savedLeft\": " << game->getSavedLeftNum() << ", \"projectiles\": " << game->getArrows().size()
            << ", \"finished\": " << boolText(game->isFinished()) << ", \"score\": " << game->getScore()
            << ", \"pausedByWindow\": " << boolText(game->isPausedByWindow()) << ", \"men\": [";
        const char* separator = "";
        for (const HvHangedMan* man : game->getHangedMen()) {
            out << separator << "{\"hanging\": " << boolText(man->isAlive()) << ", \"health\": " << man->health()
                << "}";
            separator = ", ";
        }
        out << "]";
    } else if (dynamic_cast<HvMainMenuScene*>(layer)) {
        out << ", \"screen\": \"menu\"";
    } else if (dynamic_cast<HvLevelSelectScene*>(layer)) {
        out << ", \"screen\": \"levels\"";
    } else {
        out << ", \"screen\": \"" << (layer ? "other" : "none") << "\"";
    }
    out << "}\n";
    return out.str();
}

}  // namespace hangets
