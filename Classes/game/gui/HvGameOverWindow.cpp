#include "game/gui/HvGameOverWindow.h"

#include <algorithm>
#include <new>
#include <vector>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvLevelSelectScene.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

HvGameOverWindow* HvGameOverWindow::create() { return create(MODE_FAILED); }

HvGameOverWindow* HvGameOverWindow::create(int mode) {
    auto* window = new (std::nothrow) HvGameOverWindow();
    // The mode has to be set before createAutoreleased(), because init() reads it to choose the
    // title and the buttons. If the allocation failed, the null pointer is passed on.
    if (window) window->_mode = mode;
    return eng::createAutoreleased(window);
}

bool HvGameOverWindow::init() {
    if (!HvWindow::init()) return false;
    // Twice as tall as the pause window's, growing upward from the same lower edge.
    const eng::Rect panel = addPanel(0.3f, 2, 0.6f);
    const float Bx = panel.origin.x, By = panel.origin.y, Bw = panel.size.width, Bh = panel.size.height;
    const eng::Size visible = KrAppSettings::visibleSize();
    const float finger = KrAppSettings::fingerSize();
    // A share of the window's width, but no taller than `tallest`: on wide screens the width's
    // share alone would make the buttons overlap.
    auto fit = [&](eng::MenuItem* button, float share, float tallest) {
        button->setScale(
            std::min(Bw / button->getContentSize().width * share, tallest / button->getContentSize().height));
        button->setMinTouchSize(eng::Size(finger, finger));
    };

    eng::Label* title =
        eng::Label::createWithTTF(hangets::texts::current().levelFailed, KrAppSettings::FONT_PATH_TTF, 32);
    title->setTextColor(eng::Color4B(0, 0, 0, 255));
    if (title->getContentSize().width > 0) title->setScale(Bw / title->getContentSize().width * 0.4f);
    title->setPosition(Bx + Bw * 0.5f, By + Bh * 0.8f);
    addChild(title);
    // The options title keeps the scale fitted to the longer one, so it stands narrower.
    if (_mode == MODE_OPTIONS) title->setString(hangets::texts::current().options);

    // With the hint's button the three stand closer, a little narrower so they do not touch.
    // A level from a file has no level selection to come from: its failed window asks to play again.
    const KrGame* game = KrGame::instance();
    const bool hint = _mode == MODE_OPTIONS && game && game->hasPlan();
    const bool again = _mode == MODE_FAILED && game && game->isCustomLevel();
    const float width = hint ? 0.5f : 0.75f;
    eng::MenuItem* restart =
        createTextBtn(again ? hangets::texts::current().playAgain : hangets::texts::current().restart, BTN_RESTART);
    // The buttons stand 0.18 of the screen's height apart, 0.132 with the hint's button.
    const float tallest = visible.height * (hint ? 0.125f : 0.17f);
    fit(restart, width, tallest);
    restart->setPosition(Bx + Bw * 0.5f, By + Bh * (hint ? 0.62f : 0.55f));

    // A level tried from the editor goes back there instead.
    const bool editor = _mode == MODE_FAILED && game && game->isFromEditor();
    eng::MenuItem* back =
        createTextBtn(editor ? hangets::texts::current().backToEditor : hangets::texts::current().back, BTN_BACK);
    fit(back, width, tallest);
    back->setPosition(Bx + Bw * 0.5f, By + Bh * (hint ? 0.18f : 0.25f));

    std::vector<eng::MenuItem*> buttons{restart, back};
    if (hint) {
        eng::MenuItem* hintBtn = createTextBtn(hangets::texts::current().hint, BTN_HINT);
        fit(hintBtn, width, tallest);
        hintBtn->setPosition(Bx + Bw * 0.5f, By + Bh * 0.4f);
        buttons.push_back(hintBtn);
    }
    if (_mode == MODE_OPTIONS) {
        // Options are looked at during play: a way back to the running level, as the
        // pause window has (its close icon on the corner, a tap outside).
        addClosingBounds(eng::Rect(Bx, By, Bw, Bh));
        eng::MenuItem* closeBtn =
            HvButtonFactory::createCloseButton(BTN_CLOSE, [this](eng::MenuItem* item) { btnOnPress(item); });
        closeBtn->setPosition(Bx + Bw, By + Bh);
        closeBtn->setMinTouchSize(eng::Size(finger, finger));
        buttons.push_back(closeBtn);
    }
    eng::Menu* menu = eng::Menu::createWithArray(buttons);
    menu->setPosition(0, 0);
    addChild(menu);
    // The focus starts on another try: what a player who just lost most often wants.
    for (eng::MenuItem* button : buttons) addFocusTarget(button);

    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_LOOSE, false);
    return true;
}

eng::MenuItem* HvGameOverWindow::createTextBtn(const char* text, int tag) {
    // The label drops from 0.55 to 0.5 of the picture's height when pressed. It gets no name
    // because nothing looks it up later.
    static const HvTextButtonStyle style{40, 0.6f, 0.55f, 0.5f, nullptr};
    return HvButtonFactory::createTextButton(text, tag, style, [this](eng::MenuItem* item) { btnOnPress(item); });
}

void HvGameOverWindow::btnOnPress(eng::MenuItem* item) {
    const int tag = item->getTag();
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
    close();
    if (tag == BTN_HINT) {
        // Back to the running level, with the ghost of the shot to fire next.
        if (KrGame* game = KrGame::instance()) game->showHint();
    } else if (tag == BTN_RESTART)
        KrGame::restart();
    else if (tag == BTN_BACK && KrGame::instance() && KrGame::instance()->isFromEditor())
        KrGame::backToEditor();
    else if (tag == BTN_BACK)
        eng::Director::instance().replaceScene(HvLevelSelectScene::scene());
}
