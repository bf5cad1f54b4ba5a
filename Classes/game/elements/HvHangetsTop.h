#pragma once

#include "game/elements/HvHangetsPart.h"

// The beam of a gallows. The man hanging under it makes his own anchor.
class HvHangetsTop : public HvHangetsPart {
public:
    static std::unique_ptr<HvHangetsTop> create(b2World* world, eng::Node* parent, const Record& element) {
        return make<HvHangetsTop>(world, parent, element);
    }
    void addView(eng::Node* parent, const Record& element) override;
};
