// The game scene's side of aiming and shooting: touches to the launcher, the dotted
// trajectory preview, and queued projectiles.
#include <algorithm>
#include <cmath>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrUnits.h"
#include "game/KrGameScene.h"
#include "game/elements/HvBow.h"
#include "scene/Sprite.h"

// The player's touches: written down for a replay, then handled. A replay takes none of
// them (its skip control is a button of its own).
void KrGame::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (_replay || touches.empty()) return;
    recordTouch(HvPlayInput::TOUCH_DOWN, touches);
    const bool aimWasOn = bow && bow->isAiming() && !_aimingByKeys;
    touchBegan(touches.front()->getLocation());
    if (bow && bow->isAiming() && !aimWasOn) _recorder.touchBeganAim();
}

void KrGame::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (_replay || touches.empty()) return;
    recordTouch(HvPlayInput::TOUCH_MOVE, touches);
    touchMoved(touches.front()->getLocation());
}

void KrGame::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (_replay) return;
    recordTouch(HvPlayInput::TOUCH_UP, touches);
    touchEnded();
}

void KrGame::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (_replay) return;
    recordTouch(HvPlayInput::TOUCH_CANCEL, touches);
    touchCancelled();
}

void KrGame::recordTouch(HvPlayInput::Kind kind, const std::vector<eng::Touch*>& touches) {
    // A window takes the touches then; an aim it broke off is struck out (pauseByWindow).
    if (_pausedByWindow || touches.empty() || !gameLayer) return;
    // The game aims with the first finger of a batch; so does the recording.
    const eng::Touch* touch = touches.front();
    _recorder.touch(kind, _stepsTaken, touch->getId(), gameLayer->convertToNodeSpace(touch->getLocation()));
}

void KrGame::touchBegan(eng::Vec2 location) {
    if (_pausedByWindow || !bow) return;
    if (_aimingByKeys) {
        // A finger takes over the aim the keys were making.
        dropKeyAim();
        UpdateShotVector(location);
        return;
    }
    if (bow->isAiming()) return;
    // Shots are never refused: the shot counter does not gate a touch.
    bow->onTouchBegan();
    UpdateShotVector(location);
}

void KrGame::touchMoved(eng::Vec2 location) {
    if (bow && bow->isAiming()) UpdateShotVector(location);
}

void KrGame::touchEnded() {
    KrAppSettings* settings = KrAppSettings::instance();
    // One use of the preview lasts one aim; a replay leaves the player's switch alone.
    if (settings->isTrajectoryEnabled()) {
        removeTrajectoryDots();
        if (!_replay) settings->setTrajectoryEnabled(false);
    }
    if (bow && bow->isAiming()) bow->onTouchEnded();  // "fire" reaches handleEvent before this returns
}

void KrGame::touchCancelled() {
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

std::vector<eng::Vec2> KrGame::trajectoryDots(b2Vec2 origin, b2Vec2 velocity) {
    std::vector<eng::Vec2> dots;
    dots.reserve(TRAJECTORY_DOTS);
    for (int i = 1; i <= TRAJECTORY_DOTS; ++i)
        dots.push_back(mtp(getTrajectoryPoint(origin, velocity, static_cast<float>(4 * i))));
    return dots;
}

void KrGame::drawTrajectory(b2Vec2 origin, b2Vec2 velocity) {
    removeTrajectoryDots();
    const std::vector<eng::Vec2> dots = trajectoryDots(origin, velocity);
    for (size_t i = 0; i < dots.size(); ++i) {
        eng::Sprite* dot = eng::Sprite::create("explode4.png");
        dot->setScale(0.5f);
        dot->setOpacity(static_cast<uint8_t>(255.0f - (static_cast<float>(i + 1) / 60.0f) * 200.0f));
        addChild(dot, 0, TRAJECTORY_TAG);
        dot->setPosition(dots[i]);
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

bool KrGame::onAimKey(eng::KeyCode code, bool pressed) {
    using K = eng::KeyCode;
    const bool aims = eng::isArrowKey(code) || code == K::Space || code == K::Enter;
    if (!aims) return false;
    if (_replay) return true;  // the replay's own keys only
    if (!_pausedByWindow) _recorder.key(pressed, _stepsTaken, code);
    return aimKey(code, pressed);
}

bool KrGame::aimKey(eng::KeyCode code, bool pressed) {
    using K = eng::KeyCode;
    const bool turnsOrPowers = eng::isArrowKey(code);
    if (!turnsOrPowers && code != K::Space && code != K::Enter) return false;
    if (!pressed) {
        if (code == _heldKey) _heldKey = K::None;
        return true;
    }
    if (_pausedByWindow || !bow) return true;
    if (!turnsOrPowers) {
        fireByKeys();
        return true;
    }
    _heldKey = code;
    _heldFrames = 0;
    stepKeyAim(code);
    return true;
}

void KrGame::beginKeyAim() {
    // From where the cannon points now: after a shot or a drag the keys go on from there.
    _keyAngle = bow->getAimDegrees();
    _keyPower = bow->getPower() > 0 ? bow->getPower() : KEY_START_POWER;
    if (!bow->isAiming()) bow->onTouchBegan();
    _aimingByKeys = true;
}

void KrGame::stepKeyAim(eng::KeyCode code) {
    if (_pausedByWindow || !bow) return;
    if (bow->isAiming() && !_aimingByKeys) return;  // a finger is aiming
    if (!_aimingByKeys) beginKeyAim();
    switch (code) {
        case eng::KeyCode::Left: _keyAngle += KEY_TURN_STEP; break;
        case eng::KeyCode::Right: _keyAngle -= KEY_TURN_STEP; break;
        case eng::KeyCode::Up: _keyPower = std::min(1.0f, _keyPower + KEY_POWER_STEP); break;
        case eng::KeyCode::Down: _keyPower = std::max(0.3f, _keyPower - KEY_POWER_STEP); break;
        default: return;
    }
    if (_keyAngle > 180) _keyAngle -= 360;
    if (_keyAngle <= -180) _keyAngle += 360;
    aimAsKeysHold();
}

void KrGame::aimAsKeysHold() {
    // The point a finger would be at for this aim, so that the launcher, the aiming arrow and
    // the dots are the drag's own.
    const eng::Vec2 launcher = bow->getParent()->convertToWorldSpace(bow->getPosition());
    const float reach = bow->fingerDistanceForPower(_keyPower);
    const float radians = _keyAngle * static_cast<float>(M_PI) / 180.0f;
    UpdateShotVector(launcher + eng::Vec2(cosf(radians) * reach, sinf(radians) * reach));
}

void KrGame::fireByKeys() {
    if (bow->isAiming() && !_aimingByKeys) return;  // a finger is aiming: its lift fires
    if (!_aimingByKeys) {
        // Fires the last aim again (or the first aim of the level, straight up).
        beginKeyAim();
        aimAsKeysHold();
    }
    _aimingByKeys = false;
    _heldKey = eng::KeyCode::None;
    KrAppSettings* settings = KrAppSettings::instance();
    if (settings->isTrajectoryEnabled()) {
        // As a lifted finger: one use of the preview lasts one aim.
        removeTrajectoryDots();
        if (!_replay) settings->setTrajectoryEnabled(false);
    }
    bow->onTouchEnded();  // "fire" reaches handleEvent before this returns
}

void KrGame::dropKeyAim() {
    _aimingByKeys = false;
    _heldKey = eng::KeyCode::None;
}
