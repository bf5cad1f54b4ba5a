#pragma once

#include <box2d/box2d.h>

#include <string>

#include "KrEventDispatcher.h"
#include "game/elements/HvGameElement.h"
#include "scene/Node.h"

namespace eng {
class Sprite;
}

// The player's cannon. Turns toward the finger while aiming, shows a stretchable aiming
// arrow, derives the shot's power from the finger's distance and announces "fire" on
// release. The game scene positions it and launches the projectiles.
class HvBow : public eng::Node, public KrEventDispatcher, public HvGameElement {
public:
    static const float BOW_HEIGHT_RATIO;
    static const float MIN_BOW_POWER;
    static const float MAX_BOW_POWER;
    static const float MAGIC_POWER_KOEF;
    static const std::string EVENT_FIRE;

    static HvBow* create();
    bool init() override;

    bool isAiming() const { return aiming; }
    const b2Vec2& shotVector() const { return shotVec; }
    float getPower() const { return power; }
    // The angle of the last aim (radians, counter-clockwise from +x): with the power it is
    // all a shot is made of.
    float getAimAngle() const { return aimAngle; }
    // Where the cannon points now, in degrees counter-clockwise from +x in (-180, 180]: the
    // way the plans and the aiming keys write an angle.
    float getAimDegrees() const;
    // The ball's launch speed (metres a second) a power of 0.3 to 1 gives.
    static float launchSpeed(float power);
    void onTouchBegan();
    // length: screen pixels from the launcher to the finger; angle: radians, counter-clockwise from +x.
    void updateShotVec(float length, float angle);
    void recalcShotVec();
    // Takes exactly this aim for the shot about to be fired, as updateShotVec would have made
    // it from a finger: a replayed shot is the recorded one to the last bit, whatever the
    // window's size. Draws nothing.
    void pinAim(float angle, float pinnedPower);
    // The finger's distance from the launcher, in screen pixels, that gives `power` (while aiming).
    float fingerDistanceForPower(float power) const;
    void onTouchEnded();
    // Drops an aim in progress without firing.
    void cancelAim();
    void showShotAnim();

    eng::Sprite* getCannon() const { return cannon; }
    eng::Node* getAimLayer() const { return aimLayer; }
    eng::Sprite* getAimBody() const { return aimBody; }

private:
    HvBow() = default;

    bool aiming = false;
    eng::Sprite* cannon = nullptr;
    eng::Sprite* aimTail = nullptr;
    eng::Sprite* aimBody = nullptr;
    eng::Sprite* aimHead = nullptr;
    eng::Node* aimLayer = nullptr;
    float power = 0;
    float aimAngle = 1.57079633f;  // straight up, as the cannon stands until aimed
    b2Vec2 shotVec{0, 0};
};
