// The game scene's bookkeeping of the level's outcome and the ways on from it.
#include "base/Director.h"
#include "game/KrGameScene.h"

void KrGame::restart() {
    eng::Director::instance().replaceScene(KrGame::scene(KrGame::instance()->levelIndex));
}

void KrGame::startNextLevel() {
    eng::Director::instance().replaceScene(KrGame::scene(KrGame::instance()->levelIndex + 1));
}
