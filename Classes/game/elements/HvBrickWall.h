#pragma once

#include "game/elements/HvGameElement.h"

// A static brick block (walls and islands), its picture repeated upward.
// Keeps neither body nor sprite, so getView()/getBody() are null.
class HvBrickWall : public HvGameElement {
public:
    bool init(b2World* world, eng::Node* parent, const Record& element);
};
