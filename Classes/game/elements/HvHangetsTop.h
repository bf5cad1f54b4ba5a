#pragma once

#include "game/elements/HvHangetsPart.h"

// The beam of a gallows. The man hanging under it makes his own anchor.
class HvHangetsTop : public HvHangetsPart {
public:
    void addView(eng::Node* parent, const Record& element) override;
};
