#pragma once

#include "game/elements/HvGameElement.h"

// A loose crate that falls and tumbles; its sprite follows the body every frame.
class HvWoodenCrate : public HvGameElement {
public:
    bool init(b2World* world, eng::Node* parent, const Record& element);
    void update(float dt) override;

    // For the level tools and tests: the crate keeps its body out of the base fields.
    b2Body* getCrateBody() const { return crateBody; }
    eng::Sprite* getCrateSprite() const { return crateSprite; }

private:
    b2Body* crateBody = nullptr;
    eng::Sprite* crateSprite = nullptr;
};
