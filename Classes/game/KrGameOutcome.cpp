// The game scene's bookkeeping of saves and deaths, the level's score, and the ways on
// from a finished level.
#include "KrPlayerInfo.h"
#include "actions/Action.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvWindowManager.h"
#include "storage/UserDefault.h"

namespace {
// Delays run on the scene's own actions, so they stand still while a window is open.
constexpr float kCompleteDelay = 1.5f;
constexpr float kFailDelay = 3.0f;
}  // namespace

void KrGame::handleOutcomeEvent(const std::string& name) {
    if (name == HvHangedMan::EVENT_SAVED) {
        if (savedLeftNum <= 0) return;  // saves beyond the goal change nothing
        savedLeftNum -= 1;
        dispatchEvent(EVENT_SAVED_NUM_CHANGED);
        if (savedLeftNum == 0) onAllHangmanSaved();
    } else if (name == HvHangedMan::EVENT_DIED) {
        // The dying man has already marked himself dead, so he is not counted.
        if (savedLeftNum > aliveHangedNum() && !failAction) {
            failAction = runAction(eng::Sequence::create(
                {eng::DelayTime::create(kFailDelay), eng::CallFunc::create([this] { onLevelFailed(); })}));
        }
    }
}

int KrGame::aliveHangedNum() const {
    int alive = 0;
    for (const HvHangedMan* man : getHangedMen()) alive += man->isAlive() ? 1 : 0;
    return alive;
}

void KrGame::onAllHangmanSaved() {
    if (finished) return;
    finished = true;
    if (completeAction) return;
    completeAction = runAction(eng::Sequence::create(
        {eng::DelayTime::create(kCompleteDelay), eng::CallFunc::create([this] { onLevelCompleted(); })}));
}

void KrGame::onLevelFailed() {
    if (finished) return;
    finished = true;
    HvWindowManager::instance()->showWindow(HvGameOverWindow::create());
}

void KrGame::onLevelCompleted() {
    for (const HvHangedMan* man : getHangedMen())
        if (man->health() > 0) score += static_cast<int>(man->health() * 1000.0f);
    // The bonus grows with the player's shots within the allowance; more shots give none.
    if (shotsFired <= initialArrowsNum && initialArrowsNum > 0)
        score += static_cast<int>(static_cast<float>(shotsFired) / static_cast<float>(initialArrowsNum) * 3000.0f);
    {
        eng::UserDefault::FlushBatch oneSave;  // progress and score land together
        KrPlayerInfo::instance()->onLevelComplete(levelIndex);
        KrPlayerInfo::instance()->recordScore(levelIndex, score);
    }
    HvWindowManager::instance()->showWindow(HvLevelCompleteWindow::create(levelIndex, score));
}

void KrGame::restart() { eng::Director::instance().replaceScene(KrGame::scene(KrGame::instance()->levelIndex)); }

void KrGame::startNextLevel() {
    eng::Director::instance().replaceScene(KrGame::scene(KrGame::instance()->levelIndex + 1));
}
