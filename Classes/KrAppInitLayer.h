#pragma once

#include <memory>

#include "scene/Scene.h"

class HvLevelDefinition;

// The first scene's layer: seeds the random generator, loads the settings and the
// player's progress, and hands over to the main menu (or straight to a level, which then
// builds no menu at all) as soon as it is on stage.
class KrAppInitLayer : public eng::Layer {
public:
    // levelIndex -1: the main menu; a custom level, when given, is played instead of either.
    // editView: the level editor's view of the custom level (an empty frame without one).
    static eng::Scene* scene(int levelIndex = -1, std::shared_ptr<const HvLevelDefinition> customLevel = nullptr,
                             bool editView = false);
    static KrAppInitLayer* create(int levelIndex = -1, std::shared_ptr<const HvLevelDefinition> customLevel = nullptr,
                                  bool editView = false);
    bool init() override;
    void onEnter() override;

protected:
    KrAppInitLayer() = default;
    int _levelIndex = -1;
    std::shared_ptr<const HvLevelDefinition> _customLevel;
    bool _editView = false;
};
