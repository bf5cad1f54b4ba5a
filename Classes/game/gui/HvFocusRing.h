#pragma once

#include <functional>
#include <vector>

#include "input/EventListener.h"
#include "scene/Node.h"

namespace eng {
class Sprite;
}

// Play without touching: the arrow keys (or a pad's d-pad and stick) move the focus between
// a screen's buttons, Enter or Space presses the one in focus, and a ring shows which it is.
// The ring shows from the first arrow key on, so that a finger's player never sees it.
class HvFocusRing : public eng::Node {
public:
    using Press = std::function<void()>;

    static HvFocusRing* create();
    bool init() override;

    // A button the focus can rest on; pressing it calls `press`. The first one added has the focus.
    void addTarget(eng::Node* target, Press press);
    // Moves or presses on the arrows, Enter and Space; true when the key was used.
    bool onKey(eng::KeyCode code);

    // The target in focus (null before any was added) and whether the ring shows.
    eng::Node* focused() const { return _targets.empty() ? nullptr : _targets[_focus].node; }
    bool isShown() const { return _shown; }
    void focus(eng::Node* target);

private:
    HvFocusRing() = default;
    struct Target {
        eng::Node* node;
        Press press;
    };
    // The target's box on screen.
    static eng::Rect screenBox(const eng::Node* node);
    void moveToward(float dx, float dy);
    void placeRing();

    std::vector<Target> _targets;
    size_t _focus = 0;
    bool _shown = false;
    eng::Sprite* _sides[4] = {};
};
