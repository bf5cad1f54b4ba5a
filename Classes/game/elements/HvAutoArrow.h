#pragma once

#include "game/elements/HvGameElement.h"

// An auto launcher: a small arrow pointing where it fires. A projectile passing through
// it makes it fire a full-power shot along its picture's +x axis and vanish.
class HvAutoArrow : public HvGameElement {
public:
    bool init(b2World* world, eng::Node* parent, const Record& element);

private:
    HvBodyOwner owner{this};
};
