// The game scene's side of aiming and shooting: touches to the launcher, the dotted
// trajectory preview, and queued projectiles.
#include <cmath>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrUnits.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "scene/Sprite.h"

void KrGame::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (_pausedByWindow || !bow || bow->isAiming() || touches.empty()) return;
    // Shots are never refused: the shot counter does not gate a touch.
    bow->onTouchBegan();
    UpdateShotVector(touches.front()->getLocation());
}

void KrGame::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (bow && bow->isAiming() && !touches.empty()) UpdateShotVector(touches.front()->getLocation());
}

void KrGame::onTouchesEnded(const std::vector<eng::Touch*>&, eng::Event*) {
    KrAppSettings* settings = KrAppSettings::instance();
    if (settings->isTrajectoryEnabled()) {
        // One use of the preview lasts one aim.
        removeTrajectoryDots();
        settings->setTrajectoryEnabled(false);
    }
    if (bow && bow->isAiming()) bow->onTouchEnded();  // "fire" reaches handleEvent before this returns
}

void KrGame::onTouchesCancelled(const std::vector<eng::Touch*>&, eng::Event*) {
    if (bow && bow->isAiming()) bow->onTouchEnded();
}

void KrGame::UpdateShotVector(eng::Vec2 location) {
    const eng::Vec2 launcher = bow->getParent()->convertToWorldSpace(bow->getPosition());
    const eng::Vec2 d = location - launcher;
    bow->updateShotVec(d.length(), atan2f(d.y, d.x));
    if (!KrAppSettings::instance()->isTrajectoryEnabled()) return;
    // The dots live on the unscaled root while the ball flies in the scaled layers: the
    // launch speed times the square root of the scale gives the same parabola on screen.
    const b2Vec2 origin = ptm(launcher);
    const float k = static_cast<float>(std::sqrt(static_cast<double>(sceneScale)));
    b2Vec2 v = bow->shotVector();
    v.x *= k;
    v.y *= k;
    drawTrajectory(origin, v);
}

void KrGame::removeTrajectoryDots() {
    while (eng::Node* dot = getChildByTag(TRAJECTORY_TAG)) dot->removeFromParentAndCleanup(true);
}

void KrGame::drawTrajectory(b2Vec2 origin, b2Vec2 velocity) {
    removeTrajectoryDots();
    for (int i = 1; i <= 45; ++i) {
        const b2Vec2 p = getTrajectoryPoint(origin, velocity, static_cast<float>(4 * i));
        eng::Sprite* dot = eng::Sprite::create("explode4.png");
        dot->setScale(0.5f);
        dot->setOpacity(static_cast<uint8_t>(255.0f - (static_cast<float>(i) / 60.0f) * 200.0f));
        addChild(dot, 0, TRAJECTORY_TAG);
        dot->setPosition(mtp(p));
    }
}

b2Vec2 KrGame::getTrajectoryPoint(b2Vec2& start, b2Vec2& velocity, float n) {
    const float h = 1.0f / 60.0f;
    const b2Vec2 stepVelocity = h * velocity;
    const b2Vec2 stepGravity = h * h * world->GetGravity();
    return start + n * stepVelocity + ((n * n + n) * 0.5f) * stepGravity;
}

void KrGame::launchArrow(float angle, b2Vec2 velocity, b2Vec2 position, bool byPlayer) {
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_CANNON, false);
    arrowsToAdd.emplace_back(angle, velocity, position);
    if (!byPlayer) return;
    shotsFired += 1;
    arrowsLeftNum -= 1;
    dispatchEvent(EVENT_ARROWS_NUM_CHANGED);
}
