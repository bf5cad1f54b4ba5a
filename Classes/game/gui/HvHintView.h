#pragma once

#include <vector>

#include "scene/Node.h"

namespace eng {
class Label;
class Menu;
class Sprite;
}  // namespace eng

// The hint drawn over a level: the aim of the plan's next shot as a ghost (the dotted flight
// the trajectory helper draws, fainter, and a hand on the point to drag to), when to fire it,
// and, once the play has left the plan, a notice with a button that starts the level again.
// Lives on the game scene's unscaled root, so its positions are screen pixels.
class HvHintView : public eng::Node {
public:
    static constexpr int DOT_TAG = 556;
    static constexpr int BTN_RESTART = 0;

    static HvHintView* create();
    bool init() override;

    // A new ghost: the dots of the flight, the point to drag to; offPlan adds the notice and
    // the restart button.
    void showShot(const std::vector<eng::Vec2>& dots, eng::Vec2 touchPoint, bool offPlan);
    // Nothing shown.
    void clear();
    // Seconds until the shot is due (<= 0: fire now); `pulse` runs 0..1 for the hand's beat.
    void setTiming(float secondsToWait, float pulse);
    // Writes the notice and the restart button anew in the language chosen now (the
    // countdown is written every frame anyway).
    void refreshTexts();

    eng::Sprite* hand() const { return _hand; }
    eng::Label* timingLabel() const { return _timing; }
    eng::Menu* restartMenu() const { return _restartMenu; }
    int dotCount() const;

private:
    eng::Sprite* _hand = nullptr;
    eng::Label* _timing = nullptr;
    eng::Label* _notice = nullptr;
    eng::Menu* _restartMenu = nullptr;
    float _handScale = 1;
};
