#pragma once

#include "scene/Scene.h"

// The first scene's layer: seeds the random generator, loads the settings and the
// player's progress, and hands over to the main menu as soon as it is on stage.
class KrAppInitLayer : public eng::Layer {
public:
    static eng::Scene* scene();
    static KrAppInitLayer* create();
    bool init() override;
    void onEnter() override;

protected:
    KrAppInitLayer() = default;
};
