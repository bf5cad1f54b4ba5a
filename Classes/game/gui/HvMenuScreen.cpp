/*
 * Wires up input and background for a full-screen menu layer.
 */
#include "game/gui/HvMenuScreen.h"

#include "KrAppSettings.h"
#include "scene/Sprite.h"

namespace HvMenuScreen {

void listenToInput(eng::Layer* screen, eng::KeyboardHook& keys, int priority) {
    screen->setTouchEnabled(true);
    // The handlers hold a bare pointer to the screen, so `keys` must not outlive it; both menu
    // screens keep the hook as a member.
    keys.listen(
        priority, [screen](eng::KeyCode code, eng::Event* event) { screen->onKeyPressed(code, event); },
        [screen](eng::KeyCode code, eng::Event* event) { screen->onKeyReleased(code, event); });
}

eng::Sprite* addBackground(eng::Layer* screen, const std::string& file) {
    const eng::Size visible = KrAppSettings::visibleSize();
    const eng::Size full = KrAppSettings::fullSize();
    eng::Sprite* bg = eng::Sprite::create(file);
    // Scaled by width alone, which keeps the picture's proportions; the check avoids dividing by a
    // width of 0.
    if (bg->getContentSize().width > 0) bg->setScale(visible.width / bg->getContentSize().width);
    bg->setPosition(full.width * 0.5f, full.height * 0.5f);
    screen->addChild(bg);
    return bg;
}

}  // namespace HvMenuScreen
