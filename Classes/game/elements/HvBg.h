#pragma once

#include "scene/Node.h"

// The game scene's backdrop, laid out in screen pixels: sky, a pulsing sun, three
// clouds drifting to the right for ever, nets at the side edges, a wall at the bottom.
class HvBg : public eng::Node {
public:
    static HvBg* create();
    bool init() override;
};
