#pragma once

#include "game/elements/HvHangetsPart.h"

// The post of a gallows, in front of a mast that rises from the ground.
class HvHangetsBottom : public HvHangetsPart {
public:
    void addView(eng::Node* parent, const Record& element) override;
};
