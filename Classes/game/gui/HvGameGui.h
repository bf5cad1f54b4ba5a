#pragma once

#include <string>

#include "KrEventDispatcher.h"
#include "input/EventListener.h"
#include "input/KeyboardHook.h"
#include "scene/Node.h"

namespace eng {
class Label;
class MenuItem;
}  // namespace eng

// The heads-up display over a level: shots left (unlimited), men still needed, the
// pause and options buttons and the trajectory button. The back key opens the pause
// window. The game scene switches its touches off while a window is open.
class HvGameGui : public eng::Node, public KrEventListerner {
public:
    enum HvGuiButtons { BTN_OPTIONS = 0, BTN_PAUSE = 1, BTN_TRAJECTORY = 2 };
    static constexpr int KEYBOARD_PRIORITY = -14;
    static constexpr const char* LABEL_NAME = "labelstr";

    static HvGameGui* create();
    bool init() override;
    void update(float dt) override;
    virtual void onKeyPressed(eng::KeyCode code, eng::Event* event);
    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);
    void handleEvent(const std::string& name) override;

    void btnOnPress(eng::MenuItem* item);
    void useTrajectory();
    void refreshTraj();
    // Writes every text anew in the language chosen now.
    void refreshTexts();
    // Every HUD rewrites its trajectory text on its next frame.
    static void changeRefresh() { _needRefresh = true; }
    void setTouchEnabled(bool enabled) { _touchEnabled = enabled; }
    bool isTouchEnabled() const { return _touchEnabled; }

    eng::MenuItem* createTextBtn(const char* text, HvGuiButtons tag);

    eng::Label* ammoLabel() const { return _ammoLabel; }
    eng::Label* savedLabel() const { return _savedLabel; }
    eng::MenuItem* trajectoryButton() const { return _trajectoryBtn; }
    eng::MenuItem* pauseButton() const { return _pauseBtn; }
    eng::MenuItem* optionsButton() const { return _optionsBtn; }
    // The trajectory text as both pictures of the button show it.
    std::string trajectoryText() const;

protected:
    HvGameGui() = default;

private:
    void setTrajectoryText(const std::string& text);

    static bool _needRefresh;

    eng::KeyboardHook _keys;
    eng::Label* _ammoLabel = nullptr;
    eng::Label* _savedLabel = nullptr;
    eng::MenuItem* _trajectoryBtn = nullptr;
    eng::MenuItem* _pauseBtn = nullptr;
    eng::MenuItem* _optionsBtn = nullptr;
    bool _touchEnabled = true;
};
