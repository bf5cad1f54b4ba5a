/*
 * Sorts the contacts Box2D reports during a step and passes each one that involves a projectile to
 * a rule chosen by the other fixture's category. The category only selects the rule; the object
 * itself comes from the body's HvBodyOwner record, and a mismatch ends the rule quietly. Effects
 * on the arrow or the man are applied at once, while ropes, launchers and packs go through KrGame.
 */
#include "game/HvContactListener.h"

#include "game/HvBodyOwner.h"
#include "game/KrGameScene.h"
#include "game/elements/HvArrow.h"
#include "game/elements/HvHangedMan.h"

namespace {
HvArrow* projectileOf(b2Body* body) { return HvBodyOwner::of<HvArrow>(body); }
}  // namespace

void HvContactListener::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const uint16_t a = fa->GetFilterData().categoryBits;
    const uint16_t b = fb->GetFilterData().categoryBits;
    b2Body* A = fa->GetBody();
    b2Body* B = fb->GetBody();
    using namespace HvCollision;
    // Every rule needs a projectile; a body not owned as its category says takes no part.
    HvArrow* projectile = a == PROJECTILE ? projectileOf(A) : b == PROJECTILE ? projectileOf(B) : nullptr;
    if (!projectile) return;
    // Box2D may report the pair in either order, so A is tested first. When two projectiles touch,
    // the category is PROJECTILE too and the switch does nothing.
    b2Body* other = a == PROJECTILE ? B : A;
    const uint16_t category = a == PROJECTILE ? b : a;
    switch (category) {
        case ROPE: arrowHitsRope(projectile, other); break;
        case SOLID: projectile->onStickIn(); break;
        case HANGED_MAN:
            if (!projectile->alreadyHitHanged()) arrowHitsHangman(projectile, other);
            break;
        case AUTO_LAUNCHER: autoArrowHit(other); break;
        case AMMO_PACK: arrowPackHit(other); break;
        default: break;
    }
}

void HvContactListener::arrowHitsRope(HvArrow* projectile, b2Body* sensorBody) {
    const VRope* rope = HvBodyOwner::of<VRope>(sensorBody);
    if (!rope) return;
    projectile->setIsHit(true);
    projectile->onRopeHit(rope);
    // The world is still locked by the step, so the sensor is only queued; KrGame::advance cuts
    // the rope once Step returns.
    KrGame::instance()->cutTheRopeOnSensor(sensorBody);
}

void HvContactListener::autoArrowHit(b2Body* launcherBody) { KrGame::instance()->onAutoArrowHit(launcherBody); }

void HvContactListener::arrowPackHit(b2Body* packBody) { KrGame::instance()->onArrowPackHit(packBody); }

void HvContactListener::arrowHitsHangman(HvArrow* projectile, b2Body* manBody) {
    HvHangedMan* man = HvBodyOwner::of<HvHangedMan>(manBody);
    if (!man) return;
    projectile->onHitHanged();  // one projectile hurts one man, once
    man->onArrowHit(projectile);
}
