#pragma once

#include "game/elements/HvGameElement.h"

// An ammo pack floating in the level: a projectile passing through it adds `amount`
// shots, and the pack vanishes with a short puff.
class HvArrowPack : public HvGameElement {
public:
    bool init(b2World* world, eng::Node* parent, const Record& element);
    int getAmount() const { return amount; }
    // Grows and fades the picture away; the running animation keeps it until then.
    void leaveStage() override;

private:
    int amount = 0;
    HvBodyOwner owner{this};
};
