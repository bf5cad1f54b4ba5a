#pragma once

#include "game/elements/HvGameElement.h"

// The ground slab: a static block as wide as w times the window, its picture repeated
// side by side. Keeps neither body nor sprite, so getView()/getBody() are null.
class HvGroundRect : public HvGameElement {
public:
    bool init(b2World* world, eng::Node* parent, const Record& element);
};
