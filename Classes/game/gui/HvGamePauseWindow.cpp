#include "game/gui/HvGamePauseWindow.h"

#include <algorithm>
#include <new>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvGameGui.h"
#include "game/gui/HvHintView.h"
#include "game/gui/HvLanguageButton.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMusicButton.h"
#include "game/gui/HvSoundButton.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

namespace {
const HvTextButtonStyle kPauseTextStyle{32, 0.6f, 0.55f, 0.5f, nullptr};
}  // namespace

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

    // The three switches in a row, two of their widths apart centre to centre: sound,
    // music, language.
    HvStateButton* switches[] = {HvSoundButton::create(), HvMusicButton::create(), HvLanguageButton::create()};
    for (int i = 0; i < 3; ++i) {
        HvStateButton* toggle = switches[i];
        if (!toggle) return false;  // the icon sheet is missing
        toggle->setScale(Bh * 0.3f / toggle->getContentSize().height);
        const float width = toggle->getContentSize().width * toggle->getScaleX();
        toggle->setPosition(Bx + Bw * 0.5f + width * 2.0f * static_cast<float>(i - 1), By + Bh * 0.75f);
        toggle->touchArea()->setMinTouchSize(eng::Size(finger, finger));
        addChild(toggle);
    }
    _language = static_cast<HvLanguageButton*>(switches[2]);
    _language->setOnChange([this] { relabel(); });

    eng::MenuItem* quit = createTextBtn(hangets::texts::current().quit, BTN_QUIT);
    _quit = quit;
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

    // The focus starts on the way back to the level, as the back key's.
    addFocusTarget(closeBtn);
    for (HvStateButton* toggle : switches) addFocusTarget(toggle->touchArea(), [toggle] { toggle->btnPressed(); });
    addFocusTarget(quit);
    return true;
}

void HvGamePauseWindow::relabel() {
    HvButtonFactory::setTextButtonText(_quit, hangets::texts::current().quit, kPauseTextStyle);
    // The level behind the window speaks the new language at once.
    if (KrGame* game = KrGame::instance()) {
        if (HvGameGui* hud = game->getGui()) hud->refreshTexts();
        if (HvHintView* hint = game->hintView()) hint->refreshTexts();
    }
}

eng::MenuItem* HvGamePauseWindow::createTextBtn(const char* text, int tag) {
    return HvButtonFactory::createTextButton(text, tag, kPauseTextStyle,
                                             [this](eng::MenuItem* item) { btnOnPress(item); });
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
