/*
 * Shows the result of a won level and carries out the choice made there. A negative level index
 * stands for a level outside the numbered list and offers another try, the last numbered level
 * leads to the main menu, and the others lead to the next level. init collects the buttons that
 * apply and lays them out by their number and order. Presses come back through btnOnPress, which
 * goes by the button's tag and, for the way on, by the index init stored.
 */
#include "game/gui/HvLevelCompleteWindow.h"

#include <cstdio>
#include <new>
#include <vector>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvSaveNotice.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

HvLevelCompleteWindow* HvLevelCompleteWindow::create(int levelIndex, int score) {
    return eng::createAutoreleased(new (std::nothrow) HvLevelCompleteWindow(), levelIndex, score);
}

bool HvLevelCompleteWindow::init(int levelIndex, int score) {
    if (!HvWindow::init()) return false;
    _levelIndex = levelIndex;
    const eng::Rect panel = addPanel(0.5f, 1, 0.5f);
    const float Bx = panel.origin.x, By = panel.origin.y, Bw = panel.size.width, Bh = panel.size.height;

    eng::Label* title = eng::Label::createWithTTF(hangets::texts::current().complete, KrAppSettings::FONT_PATH_TTF, 32);
    title->setTextColor(eng::Color4B(0, 0, 0, 255));
    // An empty text would have no width to divide by; it keeps its scale.
    if (title->getContentSize().width > 0) title->setScale(Bw / title->getContentSize().width * 0.3f);
    title->setPosition(Bx + Bw * 0.5f, By + Bh * 0.8f);
    addChild(title);

    char text[64];
    // The language's text serves as the format and must take exactly one int.
    std::snprintf(text, sizeof text, hangets::texts::current().score, score);
    eng::Label* scoreLabel = eng::Label::createWithTTF(text, KrAppSettings::FONT_PATH_TTF, 32);
    scoreLabel->setTextColor(eng::Color4B(0, 0, 0, 255));
    if (scoreLabel->getContentSize().width > 0) scoreLabel->setScale(Bw / scoreLabel->getContentSize().width * 0.4f);
    scoreLabel->setPosition(Bx + Bw * 0.5f, By + Bh * 0.6f);
    addChild(scoreLabel);

    // Just above the window, when the progress just recorded could not be saved.
    HvSaveNotice* notice = HvSaveNotice::create(Bh * 0.09f);
    notice->setPosition(Bx + Bw * 0.5f, By + Bh * 1.08f);
    addChild(notice);
    _saveNotice = notice;

    // Indices start at 0, so of 20 levels the last is 19. Both texts of the way on share BTN_NEXT,
    // and btnOnPress repeats this comparison to choose the target, so the two must stay in step.
    const bool last = levelIndex == HvLevelHelper::getLevelsNum() - 1;
    eng::MenuItem* next =
        levelIndex < 0
            ? createTextBtn(hangets::texts::current().playAgain, BTN_PLAY_AGAIN)
            : createTextBtn(last ? hangets::texts::current().mainMenu : hangets::texts::current().nextLevel, BTN_NEXT);
    const KrGame* game = KrGame::instance();
    const eng::Size finger(KrAppSettings::fingerSize(), KrAppSettings::fingerSize());
    next->setMinTouchSize(finger);
    std::vector<eng::MenuItem*> items{next};
    const HvPlayRecording* won = KrGame::lastWonPlay();
    // The last won play may belong to another level, so a replay is offered only when its index
    // matches this one.
    if (won && won->levelIndex == levelIndex) {
        _replayButton = createTextBtn(hangets::texts::current().replay, BTN_REPLAY);
        items.push_back(_replayButton);
    }
    // A level tried from the editor goes back there.
    if (levelIndex < 0 && game && game->isFromEditor())
        items.push_back(createTextBtn(hangets::texts::current().backToEditor, BTN_BACK_TO_EDITOR));
    if (items.size() > 1) {
        // Two buttons share the row, each a little under half the window's width. A third (a
        // try's way back to the editor) goes on a row of its own below them: three in a row
        // would leave their labels too small to read on a phone.
        const bool twoRows = items.size() > 2;
        for (size_t i = 0; i < items.size(); ++i) {
            eng::MenuItem* item = items[i];
            item->setScale(Bw / item->getContentSize().width * 0.44f);
            // At 0.44 of the width each, the pair covers 0.04 to 0.48 and 0.52 to 0.96, leaving a
            // narrow gap. Places go by order, not by tag: without a replay, the editor's button is
            // second and takes the right-hand place.
            const float x = i == 2 ? 0.5f : (i == 0 ? 0.26f : 0.74f);
            // A single row stands at 0.3 of the panel's height; with a third button the pair moves
            // up to 0.46 and the third goes to 0.19.
            const float y = !twoRows ? 0.3f : (i == 2 ? 0.19f : 0.46f);
            item->setPosition(Bx + Bw * x, By + Bh * y);
            item->setMinTouchSize(finger);
        }
        if (twoRows) {
            // Title and score move up from 0.8 and 0.6 to make room for the raised pair.
            title->setPositionY(By + Bh * 0.84f);
            scoreLabel->setPositionY(By + Bh * 0.67f);
        }
    } else {
        next->setScale(Bw / next->getContentSize().width * 0.75f);
        next->setPosition(Bx + Bw * 0.5f, By + Bh * 0.3f);
    }

    eng::Menu* menu = eng::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu);
    for (eng::MenuItem* item : items) addFocusTarget(item);  // the way on first

    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_WIN, false);
    return true;
}

eng::MenuItem* HvLevelCompleteWindow::createTextBtn(const char* text, int tag) {
    // Static, so one style is built at the first call and shared by the window's text buttons. The
    // handler below holds a plain pointer to the window, which must therefore outlive its buttons.
    static const HvTextButtonStyle style{40, 0.6f, 0.5f, 0.5f, nullptr};
    return HvButtonFactory::createTextButton(text, tag, style, [this](eng::MenuItem* item) { btnOnPress(item); });
}

void HvLevelCompleteWindow::btnOnPress(eng::MenuItem* item) {
    close();
    // Fetched again because the press comes long after init; either may be null, and a replay
    // starts only when both are there.
    const HvPlayRecording* won = KrGame::lastWonPlay();
    KrGame* game = KrGame::instance();
    if (item->getTag() == BTN_BACK_TO_EDITOR)
        KrGame::backToEditor();
    else if (item->getTag() == BTN_REPLAY && won && game)
        KrGame::startReplay(*won, game->getCustomLevel());
    else if (item->getTag() == BTN_PLAY_AGAIN)
        KrGame::restart();
    else if (_levelIndex == HvLevelHelper::getLevelsNum() - 1)
        eng::Director::instance().replaceScene(HvMainMenuScene::scene());
    else
        KrGame::startNextLevel();
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
}
