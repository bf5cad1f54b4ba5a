#pragma once

#include "game/elements/HvGameElement.h"

// A static brick block (walls and islands), its picture repeated upward.
// Keeps neither body nor sprite, so getView()/getBody() are null.
class HvBrickWall : public HvGameElement {
public:
    static std::unique_ptr<HvBrickWall> create(b2World* world, eng::Node* parent, const Record& element) {
        return make<HvBrickWall>(world, parent, element);
    }
    bool init(b2World* world, eng::Node* parent, const Record& element);
};
