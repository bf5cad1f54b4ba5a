#include "KrStateDump.h"

#include <sstream>

#include "base/Director.h"
#include "game/KrGameScene.h"
#include "scene/Scene.h"

namespace hangets {

namespace {
// The screen's layer: the first child of the running scene.
eng::Node* screenLayer() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}
}  // namespace

std::string stateAsJson(unsigned long frames) {
    std::ostringstream out;
    out << "{\"frames\": " << frames;
    eng::Node* layer = screenLayer();
    if (auto* game = dynamic_cast<KrGame*>(layer)) {
        out << ", \"screen\": \"game\", \"level\": " << game->getLevelIndex() + 1
            << ", \"arrowsLeft\": " << game->getArrowsLeftNum() << ", \"shotsFired\": " << game->getShotsFired()
            << ", \"savedLeft\": " << game->getSavedLeftNum() << ", \"projectiles\": " << game->getArrows().size()
            << ", \"pausedByWindow\": " << (game->isPausedByWindow() ? "true" : "false");
    } else {
        out << ", \"screen\": \"" << (layer ? "other" : "none") << "\"";
    }
    out << "}\n";
    return out.str();
}

}  // namespace hangets
