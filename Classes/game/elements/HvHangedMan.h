#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KrEventDispatcher.h"
#include "KrPointerView.h"
#include "game/elements/HvGameElement.h"

class HvArrow;
class VRope;

// The man to save: a ragdoll of twelve bodies hanging by the head from a rope joint that
// a verlet rope draws and makes cuttable. He loses health slowly while he hangs and
// faster when struck; cutting his rope saves him, losing all health kills him. Either
// ends his part in the level.
class HvHangedMan : public HvGameElement, public KrEventDispatcher {
public:
    static const float ROPE_HEIGHT_RATIO;
    static const float MAN_HEIGHT_RATIO;
    static const float HEAD_HEIGHT_RATIO;
    static const float TORSO_HEIGHT_RATIO;
    static const float TORSO_WIDTH_RATIO;
    static const float UPPER_ARM_HEIGHT_RATIO;
    static const float LOWER_ARM_HEIGHT_RATIO;
    static const float ARM_WIDTH_RATIO;
    static const float UPPER_LEG_HEIGHT_RATIO;
    static const float LOWER_LEG_HEIGHT_RATIO;
    static const float LEG_WIDTH_RATIO;
    static const float ARROW_DAMAGE;
    static const float HEALTH_TOTAL;
    static const float DAMAGE_PER_SECOND;
    static const std::string EVENT_SAVED;
    static const std::string EVENT_DIED;
    // How a dead man is drawn: his pictures greyed, his head dropping onto his chest
    // by this angle over this many seconds.
    static const eng::Color3B DEAD_COLOR;
    static const float DEAD_HEAD_DROOP_DEGREES;
    static const float DEAD_HEAD_DROOP_SECONDS;

    using Part = std::pair<b2Body*, eng::Sprite*>;

    bool init(b2World* world, eng::Node* parent, const Record& element);
    HvHangedMan();
    ~HvHangedMan() override;  // where a rope is a complete type

    // dt is the physics step (frame time x the game's time scale).
    void update(float dt) override;
    // Called after the world step for a sensor of one of his ropes that a projectile touched.
    void cutRope(VRope* rope, b2Body* sensor, b2World* world);
    void onArrowHit(HvArrow* arrow);
    void onHit(float damage);
    void removeHealthBar();
    // Still hanging and not dead.
    bool isAlive() const { return !finished; }
    bool isDead() const { return finished && currentHealth < 0; }
    // How far the dead man's head has dropped so far, in degrees.
    float headDroop() const { return _droop; }
    float health() const { return currentHealth; }

    KrPointerView<VRope> getRopes() const { return KrPointerView<VRope>(ropes); }
    const std::vector<Part>& getParts() const { return parts; }
    eng::Sprite* getHead() const { return head; }
    eng::Sprite* getRedBar() const { return redBar; }
    eng::Sprite* getGreenBar() const { return greenBar; }
    float getDamageClock() const { return damageClock; }

private:
    // Draws the dead man's head dropping onto his chest; dt is the physics step.
    void showDeath(float dt);

    std::vector<std::unique_ptr<VRope>> ropes;
    std::vector<Part> parts;
    float currentHealth = 0;
    float damageClock = 0;
    float fullGreenScaleX = 0;
    eng::Sprite* greenBar = nullptr;
    eng::Sprite* redBar = nullptr;
    eng::Sprite* head = nullptr;
    bool finished = false;
    float _droop = 0;
    HvBodyOwner owner{this};
};
