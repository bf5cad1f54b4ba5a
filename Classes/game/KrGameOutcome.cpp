// The game scene's bookkeeping of saves and deaths, the level's score, and the ways on
// from a finished level.
#include <limits>

#include "KrPlayerInfo.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvLevelCompleteWindow.h"
#include "game/gui/HvWindowManager.h"
#include "storage/UserDefault.h"
#include "ui/MenuItem.h"

namespace {
// The delays before the outcome windows, in steps of 1/60 s of frame time (1.5 s and 3 s): the
// men go on losing health meanwhile, so the score must not depend on how a display's frames
// fall. Steps stand still while a window is open, and so do the delays.
constexpr long kCompleteDelaySteps = 90;
constexpr long kFailDelaySteps = 180;
// A delay that has run out and shown its window.
constexpr long kShown = std::numeric_limits<long>::max();
}  // namespace

void KrGame::handleOutcomeEvent(const std::string& name) {
    if (name == HvHangedMan::EVENT_SAVED) {
        if (savedLeftNum <= 0) return;  // saves beyond the goal change nothing
        savedLeftNum -= 1;
        dispatchEvent(EVENT_SAVED_NUM_CHANGED);
        if (savedLeftNum == 0) onAllHangmanSaved();
    } else if (name == HvHangedMan::EVENT_DIED) {
        // The dying man has already marked himself dead, so he is not counted.
        // The window comes once that many more steps have passed, whether he died inside a step or not.
        if (savedLeftNum > aliveHangedNum() && _failDueStep < 0) _failDueStep = _stepsTaken + kFailDelaySteps;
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
    if (_completeDueStep < 0) _completeDueStep = _stepsTaken + kCompleteDelaySteps;
}

bool KrGame::runDueOutcome() {
    if (_completeDueStep >= 0 && _stepsTaken >= _completeDueStep) {
        _completeDueStep = kShown;
        onLevelCompleted();
    }
    if (_failDueStep >= 0 && _stepsTaken >= _failDueStep) {
        _failDueStep = kShown;
        onLevelFailed();
    }
    return _pausedByWindow;
}

void KrGame::onLevelFailed() {
    if (finished) return;
    finished = true;
    if (_replay)
        eng::log("the replay of level %d was lost where its play was won", levelIndex + 1);
    else
        ++_failedTries[levelIndex];
    if (_hintShown) updateHint();  // the ghost goes with the try
    HvWindowManager::instance()->showWindow(HvGameOverWindow::create());
}

void KrGame::onLevelCompleted() {
    _winStep = _stepsTaken;
    // Won: the next visit to the level starts without the hint.
    if (!_replay) {
        _failedTries.erase(levelIndex);
        _hintAsked.erase(levelIndex);
    }
    if (_hintShown) updateHint();
    for (const HvHangedMan* man : getHangedMen())
        if (man->health() > 0) score += static_cast<int>(man->health() * 1000.0f);
    // The bonus grows with the player's shots within the allowance; more shots give none.
    if (shotsFired <= initialArrowsNum && initialArrowsNum > 0)
        score += static_cast<int>(static_cast<float>(shotsFired) / static_cast<float>(initialArrowsNum) * 3000.0f);
    if (_replay) {
        // The play's own completion stands: a replay of it adds none.
        _replay->skipping = false;
        if (_skipButton) _skipButton->setVisible(false);
        HvWindowManager::instance()->showWindow(HvLevelCompleteWindow::create(levelIndex, score));
        return;
    }
    int saved = 0;
    for (const HvHangedMan* man : getHangedMen()) saved += !man->isAlive() && !man->isDead() ? 1 : 0;
    _recorder.finish(score, _stepsTaken, saved);
    rememberWonPlay(_recorder.recording());
    if (!isCustomLevel()) {                    // a level from a file is no step of the catalogue's progress
        eng::UserDefault::FlushBatch oneSave;  // progress, score and best play land together
        KrPlayerInfo::instance()->onLevelComplete(levelIndex);
        KrPlayerInfo::instance()->recordHintUse(levelIndex, _hintShown);  // before the score: it tells a first win
        KrPlayerInfo::instance()->recordScore(levelIndex, score);
        KrPlayerInfo::instance()->recordPlay(levelIndex, _recorder.recording());
    }
    HvWindowManager::instance()->showWindow(HvLevelCompleteWindow::create(levelIndex, score));
}

void KrGame::restart() {
    KrGame* game = KrGame::instance();
    if (game->_fromEditor)
        eng::Director::instance().replaceScene(KrGame::editorTryScene(game->_customLevel));
    else
        eng::Director::instance().replaceScene(game->_customLevel ? KrGame::scene(game->_customLevel)
                                                                  : KrGame::scene(game->levelIndex));
}

void KrGame::startNextLevel() {
    // A custom level has no next one: its windows never ask, and a caller that does gets it again.
    if (KrGame::instance()->isCustomLevel()) return restart();
    eng::Director::instance().replaceScene(KrGame::scene(KrGame::instance()->levelIndex + 1));
}
