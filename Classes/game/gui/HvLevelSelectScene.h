#pragma once

#include <vector>

#include "game/gui/HvWindowsContainer.h"
#include "input/EventListener.h"
#include "input/KeyboardHook.h"
#include "scene/Scene.h"

namespace eng {
class MenuItem;
}
class HvFocusRing;

// The 30 levels as a grid of numbered buttons (later ones locked until reached), a
// back button to the main menu and, while levels remain locked, a button that opens
// the next one at once.
class HvLevelSelectScene : public eng::Layer, public HvWindowsContainer {
public:
    static constexpr int TAG_BACK = 100;
    static constexpr int TAG_UNLOCK_NEXT = 102;
    static constexpr int KEYBOARD_PRIORITY = -111;
    // The first levels are open from the start, whatever the progress says.
    static constexpr int ALWAYS_OPEN_LEVELS = 3;
    // The name of the hint's hand on the tile of a level won only with its hint.
    static constexpr const char* HINT_MARK_NAME = "hintMark";

    static eng::Scene* scene();
    static HvLevelSelectScene* create();
    bool init() override;
    void onKeyPressed(eng::KeyCode code, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode code, eng::Event* event) override;

    void btnOnPress(eng::MenuItem* item);
    void unlockNextLevel();
    // Not open yet: its button shows a lock and only shakes when tapped.
    bool isLocked(int index) const;

    const std::vector<eng::MenuItem*>& levelButtons() const { return _levelBtns; }
    eng::MenuItem* backButton() const { return _backBtn; }
    eng::MenuItem* unlockNextButton() const { return _unlockNextBtn; }
    HvFocusRing* focusRing() const { return _focusRing; }

protected:
    HvLevelSelectScene() = default;

private:
    eng::KeyboardHook _keys;
    eng::MenuItem* _unlockNextBtn = nullptr;
    eng::MenuItem* _backBtn = nullptr;
    std::vector<eng::MenuItem*> _levelBtns;
    std::vector<eng::Vec2> _levelHomes;  // where each level's button rests
    HvFocusRing* _focusRing = nullptr;
};
