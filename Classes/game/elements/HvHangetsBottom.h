#pragma once

#include "game/elements/HvHangetsPart.h"

// The post of a gallows, in front of a mast that rises from the ground.
class HvHangetsBottom : public HvHangetsPart {
public:
    static std::unique_ptr<HvHangetsBottom> create(b2World* world, eng::Node* parent, const Record& element) {
        return make<HvHangetsBottom>(world, parent, element);
    }
    void addView(eng::Node* parent, const Record& element) override;
};
