#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <set>

#include "game/HvBodyOwner.h"

namespace eng {
class Sprite;
}
class VRope;

// One shot: a small, heavy, fast ball that keeps facing its flight until it crosses a
// rope or touches a block. The game scene owns it and adds its picture to the game layer.
class HvArrow {
public:
    static const float CANNON_BALL_VIEW_RADIUS;
    // The lightest a spent ball gets (its fixture density), however often it touches blocks:
    // a hundredth of its first density (16). Lighter, a limb resting on it pulls the man's joints
    // apart.
    static constexpr float MIN_DENSITY = 0.16f;
    // Below the screen's bottom by this much (metres) nothing can meet a ball again.
    static constexpr float OUT_OF_PLAY_DEPTH = 1.0f;
    static const float CANNON_BALL_VIEW_SCALE;

    // position in metres, angle in radians
    static std::unique_ptr<HvArrow> create(b2World* world, b2Vec2 position, float angle);
    bool init(b2World* world, b2Vec2 position, float angle);
    ~HvArrow();

    eng::Sprite* getView() const { return view; }
    b2Body* getBody() const { return body; }
    // After the world step: faces the flight; a spent ball that has come to rest stops
    // being a bullet, and a ball that fell below the screen leaves the simulation.
    void update();
    // Whether the ball can never meet anything again: it is beyond a side of what the window
    // shows (left and right in metres), heading outward, and nothing it could touch lies out
    // there but the flat slabs it rolls along, so it can only roll on and fall off their end.
    bool hasLeftThePlay(float left, float right) const;

    void setIsHit(bool hit);
    bool getIsHit() const { return isHit; }
    // Touched a solid block: ten times lighter (down to MIN_DENSITY) and no more turning; it
    // rolls and bounces on as before.
    void onStickIn();
    void enableSleep();
    void onHitHanged() { hitHanged = true; }
    bool alreadyHitHanged() const { return hitHanged; }
    // Remembers a crossed rope; the pointer is only compared, never followed.
    void onRopeHit(const VRope* rope);
    size_t crossedRopeCount() const { return crossedRopes.size(); }
    bool isSleeping() const { return sleeping; }
    void setIsLast() { isLast = true; }
    bool getIsLast() const { return isLast; }

private:
    HvArrow() = default;

    bool isHit = false;
    b2Body* body = nullptr;
    eng::Sprite* view = nullptr;
    bool hitHanged = false;
    bool sleeping = false;
    bool isLast = false;
    float viewTurn = 0;  // the picture's angle less the body's (radians)
    std::set<const VRope*> crossedRopes;
    HvBodyOwner owner{this};
};
