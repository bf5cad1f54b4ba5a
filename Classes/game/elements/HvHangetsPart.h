#pragma once

#include "game/elements/HvGameElement.h"

// A piece of a gallows: a solid static block that builds its own pictures. Keeps
// neither body nor sprite, so getView()/getBody() are null and leaveStage() does nothing.
class HvHangetsPart : public HvGameElement {
public:
    // The body from the record, then the piece's pictures.
    bool init(b2World* world, eng::Node* parent, const Record& element);
    virtual void addView(eng::Node* parent, const Record& element) = 0;
};
