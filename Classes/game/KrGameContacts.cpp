// The game scene's part of the contact rules: work recorded during the physics step.
#include <algorithm>
#include <cmath>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrUnits.h"
#include "actions/Action.h"
#include "game/KrGameScene.h"
#include "game/elements/HvArrowPack.h"
#include "game/elements/HvAutoArrow.h"
#include "game/elements/HvBow.h"
#include "scene/Sprite.h"

void KrGame::cutTheRopeOnSensor(b2Body* sensorBody) {
    // Two arrows may touch one sensor in the same step; queued twice, the body would be handed to
    // cutRope twice in advance.
    if (std::find(bodiesToCut.begin(), bodiesToCut.end(), sensorBody) == bodiesToCut.end())
        bodiesToCut.push_back(sensorBody);
}

void KrGame::onAutoArrowHit(b2Body* launcherBody) {
    auto* launcher = HvBodyOwner::of<HvAutoArrow>(launcherBody);
    if (!launcher) return;
    eng::Node* picture = launcher->getView();
    const float r = picture->getRotation();
    // The picture turns clockwise in degrees, the physics angle counter-clockwise in radians,
    // hence the minus: a rotation of 90 gives (0, -1), straight down.
    const float a = static_cast<float>(degreesToRadians(-static_cast<double>(r)));
    b2Vec2 velocity(cosf(a), sinf(a));
    velocity.Normalize();
    velocity *= HvBow::MAX_BOW_POWER;
    const eng::Vec2 at = picture->getPosition();
    launchArrow(r, velocity, ptm(at), false);
    // Only queued, because a body cannot be destroyed inside the step; advance does it after Step
    // and skips a launcher queued twice.
    elementsToRemove.push_back(launcher);

    eng::Sprite* flash = eng::Sprite::create("shot_anim/1.png");
    eng::Animation* animation = eng::Animation::createWithFiles(
        {"shot_anim/2.png", "shot_anim/3.png", "shot_anim/4.png", "shot_anim/5.png"}, 0.075f);
    flash->setScale(KrAppSettings::visibleSize().height * 0.1f / flash->getContentSize().height);
    // The flash is a child of the scene, not of gameLayer, so the layer's scale and offset are
    // applied by hand: with scale 1.5 and offset (80, 0), (100, 200) becomes (230, 300).
    flash->setPosition(gameLayer->getPosition() + at * sceneScale);
    addChild(flash, 0);
    flash->runAction(eng::Sequence::create({eng::Animate::create(animation), eng::RemoveSelf::create()}));
}

void KrGame::onArrowPackHit(b2Body* packBody) {
    auto* pack = HvBodyOwner::of<HvArrowPack>(packBody);
    if (!pack) return;
    // Raised before the event, so that a listener reading the count finds the new one.
    arrowsLeftNum += pack->getAmount();
    dispatchEvent(EVENT_ARROWS_NUM_CHANGED);
    elementsToRemove.push_back(pack);
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BONUS, false);
}
