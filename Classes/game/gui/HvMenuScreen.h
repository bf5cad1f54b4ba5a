#pragma once

#include <string>

#include "input/KeyboardHook.h"
#include "scene/Scene.h"

namespace eng {
class Sprite;
}

// What the main menu and the level selection share as full screens of their own.
namespace HvMenuScreen {

// A scene holding just a new T (T::create()).
template <typename T>
eng::Scene* sceneOf() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(T::create());
    return scene;
}

// Touches on, and the keys to the screen's own handlers at `priority`.
void listenToInput(eng::Layer* screen, eng::KeyboardHook& keys, int priority);

// The picture `file` across the visible width, centred on the full screen, under the rest.
eng::Sprite* addBackground(eng::Layer* screen, const std::string& file);

}  // namespace HvMenuScreen
