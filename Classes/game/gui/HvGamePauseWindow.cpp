#include "game/gui/HvGamePauseWindow.h"

#include <algorithm>
#include <new>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMusicButton.h"
#include "game/gui/HvSoundButton.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

HvGamePauseWindow* HvGamePauseWindow::create() {
    return eng::createAutoreleased(new (std::nothrow) HvGamePauseWindow());
}

bool HvGamePauseWindow::init() {
    if (!HvWindow::init()) return false;
    const eng::Rect panel = addPanel(0.3f, 1, 0.15f);
    const float Bx = panel.origin.x, By = panel.origin.y, Bw = panel.size.width, Bh = panel.size.height;
    const eng::Size visible = KrAppSettings::visibleSize();
    const float finger = KrAppSettings::fingerSize();

    addClosingBounds(eng::Rect(Bx, By, Bw, Bh));

    HvSoundButton* sound = HvSoundButton::create();
    sound->setScale(Bh * 0.3f / sound->getContentSize().height);
    const float soundW = sound->getContentSize().width * sound->getScaleX();
    sound->setPosition(Bx + Bw * 0.5f - soundW, By + Bh * 0.75f);
    sound->touchArea()->setMinTouchSize(eng::Size(finger, finger));
    addChild(sound);

    HvMusicButton* music = HvMusicButton::create();
    music->setScale(Bh * 0.3f / music->getContentSize().height);
    const float musicW = music->getContentSize().width * music->getScaleX();
    music->setPosition(Bx + Bw * 0.5f + musicW, By + Bh * 0.75f);
    music->touchArea()->setMinTouchSize(eng::Size(finger, finger));
    addChild(music);

    eng::MenuItem* quit = createTextBtn(hangets::texts::kQuit, BTN_QUIT);
    // No taller than 0.13 of the screen: on wide screens the width's share would push it out
    // of the window's foot and into the toggles' touch boxes.
    quit->setScale(
        std::min(Bw / quit->getContentSize().width * 0.75f, visible.height * 0.13f / quit->getContentSize().height));
    quit->setMinTouchSize(eng::Size(finger, finger));
    quit->setPosition(Bx + Bw * 0.5f, By + Bh * 0.3f);

    eng::MenuItem* closeBtn = createCloseBtn();
    closeBtn->setPosition(Bx + Bw, By + Bh);
    closeBtn->setMinTouchSize(eng::Size(finger, finger));

    eng::Menu* menu = eng::Menu::createWithArray({quit, closeBtn});
    menu->setPosition(0, 0);
    addChild(menu);
    return true;
}

eng::MenuItem* HvGamePauseWindow::createTextBtn(const char* text, int tag) {
    static const HvTextButtonStyle style{32, 0.6f, 0.55f, 0.5f, nullptr};
    return HvButtonFactory::createTextButton(text, tag, style, [this](eng::MenuItem* item) { btnOnPress(item); });
}

eng::MenuItem* HvGamePauseWindow::createCloseBtn() {
    return HvButtonFactory::createCloseButton(BTN_CLOSE, [this](eng::MenuItem* pressed) { btnOnPress(pressed); });
}

void HvGamePauseWindow::btnOnPress(eng::MenuItem* item) {
    const int tag = item->getTag();
    if (tag == BTN_CLOSE) {
        close();
    } else if (tag == BTN_QUIT) {
        close();
        // A try from the editor has no level selection behind it: it goes back to editing.
        if (KrGame::instance() && KrGame::instance()->isFromEditor())
            KrGame::backToEditor();
        else
            eng::Director::instance().replaceScene(HvLevelSelectScene::scene());
    }
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
}
