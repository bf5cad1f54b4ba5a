#pragma once

#include "input/EventListener.h"
#include "input/KeyboardHook.h"
#include "scene/Scene.h"

namespace eng {
class MenuItem;
}

class HvFocusRing;
class HvMusicButton;
class HvSaveNotice;
class HvSoundButton;

// The first screen: background, logo, the play button and the sound and music toggles.
class HvMainMenuScene : public eng::Layer {
public:
    // Stored as the menu item's tag by createBtn and read back in btnOnPress.
    enum ButtonTag { BTN_PLAY = 0 };
    static constexpr int KEYBOARD_PRIORITY = -11;

    static eng::Scene* scene();
    static HvMainMenuScene* create();
    bool init() override;
    // The arrows move the focus ring, Enter and Space press; the back key does nothing here.
    void onKeyPressed(eng::KeyCode code, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode code, eng::Event* event) override;

    eng::MenuItem* createBtn(ButtonTag tag);
    void btnOnPress(eng::MenuItem* item);

    eng::MenuItem* playButton() const { return _playBtn; }
    HvSoundButton* soundButton() const { return _soundBtn; }
    HvMusicButton* musicButton() const { return _musicBtn; }
    HvSaveNotice* saveNotice() const { return _saveNotice; }
    HvFocusRing* focusRing() const { return _focusRing; }

protected:
    HvMainMenuScene() = default;

private:
    eng::KeyboardHook _keys;
    eng::MenuItem* _playBtn = nullptr;
    HvSoundButton* _soundBtn = nullptr;
    HvMusicButton* _musicBtn = nullptr;
    HvSaveNotice* _saveNotice = nullptr;
    HvFocusRing* _focusRing = nullptr;
};
