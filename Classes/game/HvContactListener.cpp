#include "game/HvContactListener.h"

#include "game/KrGameScene.h"
#include "game/elements/HvArrow.h"
#include "game/elements/HvGameElement.h"
#include "game/elements/HvHangedMan.h"

namespace {
HvArrow* projectileOf(b2Body* body) { return HvGameElement::userData<HvArrow>(body); }
}  // namespace

void HvContactListener::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const uint16_t a = fa->GetFilterData().categoryBits;
    const uint16_t b = fb->GetFilterData().categoryBits;
    b2Body* A = fa->GetBody();
    b2Body* B = fb->GetBody();
    using namespace HvCollision;
    // The first pair that matches decides.
    if (a == PROJECTILE && b == ROPE) {
        arrowHitsRope(A, B);
    } else if (a == ROPE && b == PROJECTILE) {
        arrowHitsRope(B, A);
    } else if (a == PROJECTILE && b == SOLID) {
        projectileOf(A)->onStickIn();
    } else if (a == SOLID && b == PROJECTILE) {
        projectileOf(B)->onStickIn();
    } else if (a == PROJECTILE && b == HANGED_MAN) {
        if (!projectileOf(A)->alreadyHitHanged()) arrowHitsHangman(projectileOf(A), B);
    } else if (a == HANGED_MAN && b == PROJECTILE) {
        if (!projectileOf(B)->alreadyHitHanged()) arrowHitsHangman(projectileOf(B), A);
    } else if (a == PROJECTILE && b == AUTO_LAUNCHER) {
        autoArrowHit(B);
    } else if (a == AUTO_LAUNCHER && b == PROJECTILE) {
        autoArrowHit(A);
    } else if (a == PROJECTILE && b == AMMO_PACK) {
        arrowPackHit(B);
    } else if (a == AMMO_PACK && b == PROJECTILE) {
        arrowPackHit(A);
    }
}

void HvContactListener::arrowHitsRope(b2Body* projectileBody, b2Body* sensorBody) {
    HvArrow* projectile = projectileOf(projectileBody);
    projectile->setIsHit(true);
    // The sensor's user data is its rope; the projectile only remembers the pointer.
    projectile->onRopeHit(HvGameElement::userData<HvHangedMan>(sensorBody));
    KrGame::instance()->cutTheRopeOnSensor(sensorBody);
}

void HvContactListener::autoArrowHit(b2Body* launcherBody) { KrGame::instance()->onAutoArrowHit(launcherBody); }

void HvContactListener::arrowPackHit(b2Body* packBody) { KrGame::instance()->onArrowPackHit(packBody); }

void HvContactListener::arrowHitsHangman(HvArrow* projectile, b2Body* manBody) {
    projectile->onHitHanged();  // one projectile hurts one man, once
    HvGameElement::userData<HvHangedMan>(manBody)->onArrowHit(projectile);
}
