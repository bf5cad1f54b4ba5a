/*
 * Builds one line of JSON by appending fields to a string stream: first the progress, settings and
 * window state that apply on any screen, then fields that depend on the class of the running
 * scene's first child. Screens and windows are told apart by dynamic_cast, so a new kind reads as
 * "other" until it gets a branch here. Everything is read through getters when the text is built,
 * and nothing is kept between calls. Each field after the first brings its own leading comma, so
 * fields can be added or removed without touching their neighbours.
 */
#include "KrStateDump.h"

#include <sstream>

#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Scene.h"

namespace hangets {

namespace {
// The screen's layer: the first child of the running scene.
eng::Node* screenLayer() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    // The empty test must come before front(), which is undefined on an empty container. Null
    // stands for both no scene and a scene without children.
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

// A stream prints a bool as 1 or 0 by default, while JSON needs the words.
const char* boolText(bool b) { return b ? "true" : "false"; }

// The window on top, if any.
const char* windowName() {
    const auto& windows = HvWindowManager::instance()->windows();
    if (windows.empty()) return "none";
    const HvWindow* top = windows.back();
    // A dynamic_cast also matches derived classes: should one of these windows ever derive from
    // another, test the derived one first.
    if (dynamic_cast<const HvLevelCompleteWindow*>(top)) return "complete";
    if (dynamic_cast<const HvGameOverWindow*>(top)) return "failed";
    if (dynamic_cast<const HvGamePauseWindow*>(top)) return "pause";
    return "other";
}
}  // namespace

std::string stateAsJson(uint64_t frames) {
    std::ostringstream out;
    // Level indices count from 0 and are printed from 1, so index 0 reads as level 1. The texts
    // put between quotes are fixed words and need no escaping; a text that may hold a quote or a
    // backslash would.
    out << "{\"frames\": " << frames << ", \"lastUnlockedLevel\": " << KrPlayerInfo::instance()->lastLevelIndex() + 1
        << ", \"windows\": " << HvWindowManager::instance()->windows().size()
        << ", \"sound\": " << boolText(KrAppSettings::instance()->isSoundEnabled())
        << ", \"music\": " << boolText(KrAppSettings::instance()->isMusicEnabled()) << ", \"lang\": \""
        << hangets::texts::code(KrAppSettings::instance()->language()) << "\", \"window\": \"" << windowName() << "\"";
    // The size the screens are laid out for (the window's, unless it changed since).
    const eng::Size layout = KrAppSettings::visibleSize();
    out << ", \"layout\": [" << layout.width << ", " << layout.height << "]";
    eng::Node* layer = screenLayer();
    // A dynamic_cast of null gives null, so without a layer every test in this chain fails and the
    // last branch reports the screen.
    if (auto* game = dynamic_cast<KrGame*>(layer)) {
        out << ", \"screen\": \"game\", \"level\": " << game->getLevelIndex() + 1
            << ", \"custom\": " << boolText(game->isCustomLevel()) << ", \"editView\": " << boolText(game->isEditView())
            << ", \"fromEditor\": " << boolText(game->isFromEditor())
            << ", \"arrowsLeft\": " << game->getArrowsLeftNum() << ", \"shotsFired\": " << game->getShotsFired()
            << ", \"savedLeft\": " << game->getSavedLeftNum() << ", \"projectiles\": " << game->getArrows().size()
            << ", \"finished\": " << boolText(game->isFinished()) << ", \"score\": " << game->getScore()
            << ", \"pausedByWindow\": " << boolText(game->isPausedByWindow())
            << ", \"steps\": " << game->getStepsTaken() << ", \"winStep\": " << game->getWinStep()
            << ", \"seed\": " << game->getSeed() << ", \"replaying\": " << boolText(game->isReplaying());
        if (const HvBow* bow = game->getBow()) {
            // Where a drag aims from, in screen pixels from the bottom left (for scripted touches).
            const eng::Vec2 at = bow->getParent()->convertToWorldSpace(bow->getPosition());
            // Without a bow the key is left out altogether, unlike "hint", which is written as
            // null.
            out << ", \"launcher\": [" << at.x << ", " << at.y << "]";
        }
        // The shot the hint shows (as the plans write it), where its hand points, the frames
        // until it is due (< 0: late) and whether the hint offers a restart instead.
        if (const HvPlanShot* hint = game->hintShot()) {
            const eng::Vec2 at = game->hintTouchPoint();
            // With the shot planned for frame 120 and 90 steps taken, "wait" is 30; after 130
            // steps it is -10.
            out << ", \"hint\": {\"frame\": " << hint->frame << ", \"angle\": " << hint->angle
                << ", \"drag\": " << hint->drag << ", \"at\": [" << at.x << ", " << at.y
                << "], \"wait\": " << hint->frame - game->getStepsTaken()
                << ", \"restart\": " << boolText(game->isHintOffPlan()) << "}";
        } else {
            out << ", \"hint\": null";
        }
        out << ", \"men\": [";
        // Empty before the first man and a comma after it, so no men give [] and two men give one
        // comma between them.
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
