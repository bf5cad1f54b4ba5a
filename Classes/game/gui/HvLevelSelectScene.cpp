/*
 * Builds the level grid from the saved progress and turns taps and keys into a scene change or a
 * shake. init() reads the progress, draws a normal and a pressed picture for each level, and gives
 * all its buttons one handler, which tells them apart by tag: a level's index or one of the two
 * constants. The pictures are fixed at that point, so unlocking a level records it first and then
 * replaces the whole scene. Key presses go to the focus ring, or to the window manager while a
 * window pauses the screen.
 */
#include "game/gui/HvLevelSelectScene.h"

#include <algorithm>
#include <new>
#include <string>

#include "KrAppSettings.h"
#include "KrPlayerInfo.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "actions/Action.h"
#include "base/Director.h"
#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvFocusRing.h"
#include "game/gui/HvGuiIcons.h"
#include "game/gui/HvMainMenuScene.h"
#include "game/gui/HvMenuScreen.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

namespace {
// A locked tile is drawn opaque but dimmed, under a lock.
const eng::Color3B kLockedTileColor(150, 150, 150);
// The numbers were made for a 720-pixel-high screen.
constexpr float kNumberScreenHeight = 720.0f;

// The content size leaves the node's own scale out. The result holds for the scale at the moment
// of the call, and levelPicture() relies on that to measure a tile before shrinking it.
eng::Size scaledSize(const eng::Node* node) {
    return eng::Size(node->getContentSize().width * node->getScaleX(),
                     node->getContentSize().height * node->getScaleY());
}

// One picture of a level button: the tile and its number (or a lock), and the best score
// under a star once the level was completed (bestScore >= 0), with the hint's hand on its
// corner while every win of it came with the hint (`hinted`); `shrink` 0.9 for the pressed one.
eng::Node* levelPicture(int number, float cellWidth, float shrink, bool locked, int bestScore, bool hinted) {
    eng::Node* node = eng::Node::create();
    eng::Sprite* tile = eng::Sprite::create("gui/button.png");
    if (tile->getContentSize().width > 0) tile->setScale(cellWidth * 0.85f / tile->getContentSize().width);
    // Measured before the shrink, so that the tile has the same centre in the normal and the
    // pressed picture and shrinks in place instead of towards a corner.
    const eng::Size tileSize = scaledSize(tile);
    tile->setPosition(tileSize.width * 0.5f, tileSize.height * 0.5f);
    tile->setScale(tile->getScale() * shrink);
    const float screenScale = KrAppSettings::visibleSize().height / kNumberScreenHeight;
    eng::Label* label = eng::Label::createWithBMFont(KrAppSettings::FONT_PATH, std::to_string(number));
    // On a 1080-pixel-high screen the number is drawn at 1.5, and at 1.35 in the pressed picture.
    label->setScale(shrink * screenScale);
    label->setPosition(tile->getPosition());
    node->addChild(tile);
    node->addChild(label);
    // The tile's height as drawn. The lock, star, score and hand are sized from it, so they keep
    // their proportions in the pressed picture.
    const float th = tileSize.height * shrink;
    // The lock wins over a score: a locked level shows no number and no star, whatever its best
    // score. A score of 0 still counts as completed; a negative one leaves the number alone in the
    // middle.
    if (locked) {
        tile->setColor(kLockedTileColor);
        label->setVisible(false);
        eng::Sprite* lock = eng::Sprite::create(HvGuiIcons::SHEET, HvGuiIcons::LOCKED);
        lock->setScale(th * 0.62f / lock->getContentSize().height);
        lock->setPosition(tile->getPosition());
        node->addChild(lock);
    } else if (bestScore >= 0) {
        const float tx = tile->getPositionX(), by = tile->getPositionY() - th * 0.28f;
        label->setPositionY(tile->getPositionY() + th * 0.14f);
        eng::Label* score = eng::Label::createWithTTF(std::to_string(bestScore), KrAppSettings::FONT_PATH_TTF, 32);
        score->setTextColor(eng::Color4B(255, 227, 90, 255));
        score->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
        if (score->getContentSize().height > 0) score->setScale(th * 0.24f / score->getContentSize().height);
        eng::Sprite* star = eng::Sprite::create(HvGuiIcons::SHEET, HvGuiIcons::STAR);
        star->setScale(th * 0.26f / star->getContentSize().height);
        const float starW = scaledSize(star).width, scoreW = scaledSize(score).width;
        // Star and score are centred together as one row. With a star 20 wide, a score 30 wide and
        // tx 50, left is 25, the star's centre 35 and the score's 60, so the row runs from 25 to
        // 75.
        const float left = tx - (starW + scoreW) * 0.5f;
        star->setPosition(left + starW * 0.5f, by);
        score->setPosition(left + starW + scoreW * 0.5f, by);
        node->addChild(star);
        node->addChild(score);
        if (hinted) {
            // Over the top right corner, clear of the number and the score.
            eng::Sprite* hand = eng::Sprite::create("gui/hint_hand.png");
            if (hand->getContentSize().height > 0) hand->setScale(th * 0.4f / hand->getContentSize().height);
            const eng::Size handSize = scaledSize(hand);
            // The hand's centre lies 0.3 of its size inside the corner, so 0.2 of it sticks out
            // past the tile on both sides.
            hand->setPosition(tx + tileSize.width * shrink * 0.5f - handSize.width * 0.3f,
                              tile->getPositionY() + th * 0.5f - handSize.height * 0.3f);
            hand->setName(HvLevelSelectScene::HINT_MARK_NAME);
            node->addChild(hand);
        }
    }
    // The size covers the tile alone; the part of the hand that sticks out is not counted.
    node->setContentSize(scaledSize(tile));
    return node;
}

// A short shake of a locked level's button: "not yet".
void shake(eng::Node* item, eng::Vec2 home, float amplitude) {
    // A second tap may come during a shake. The old moves are dropped and the button put back
    // first, so that two sequences never pull at it together and it ends at home after 0.24
    // seconds.
    item->stopAllActions();
    item->setPosition(home);
    const eng::Vec2 dx(amplitude, 0);
    item->runAction(
        eng::Sequence::create({eng::MoveTo::create(0.04f, home + dx), eng::MoveTo::create(0.08f, home - dx),
                               eng::MoveTo::create(0.08f, home + dx * 0.5f), eng::MoveTo::create(0.04f, home)}));
}
}  // namespace

eng::Scene* HvLevelSelectScene::scene() { return HvMenuScreen::sceneOf<HvLevelSelectScene>(); }

HvLevelSelectScene* HvLevelSelectScene::create() {
    return eng::createAutoreleased(new (std::nothrow) HvLevelSelectScene());
}

bool HvLevelSelectScene::init() {
    if (!eng::Layer::init()) return false;
    HvMenuScreen::listenToInput(this, _keys, KEYBOARD_PRIORITY);

    const eng::Size visible = KrAppSettings::visibleSize();
    const float Vw = visible.width, Vh = visible.height;
    auto press = [this](eng::MenuItem* item) { btnOnPress(item); };

    HvMenuScreen::addBackground(this, "bg/bg.png");

    const int n = HvLevelHelper::getLevelsNum();
    // Ten levels to a row, rounded up: 30 levels take 3 rows, 31 take 4.
    const int rows = n / 10 + (n % 10 != 0 ? 1 : 0);
    const float cw = Vw * 0.9f / 10;
    // The grid takes half the screen's height. With 30 levels at 1600 by 720, cw is 144 and ch
    // 120, so the row's height decides below: tileCell is about 134 and the tile 114 wide. At 1280
    // by 720, cw is 115.2 and the width decides.
    const float ch = Vh * 0.5f / static_cast<float>(rows);
    // A tile is 0.85 of its cell's width, and no taller than 0.95 of a row: on wide screens
    // the width alone would make the rows overlap.
    const float tileCell = std::min(cw, ch * 0.95f / 0.85f);
    KrPlayerInfo* progress = KrPlayerInfo::instance();
    const int lastLevel = progress->lastLevelIndex();

    std::vector<eng::MenuItem*> items;
    for (int i = 0; i < n; ++i) {
        const bool locked = isLocked(i);
        const int best = progress->bestScore(i);
        const bool hinted = progress->wonOnlyWithHint(i);
        // A locked level still takes the tap, to say that it is locked.
        eng::MenuItem* item = eng::MenuItem::create(levelPicture(i + 1, tileCell, 1.0f, locked, best, hinted),
                                                    levelPicture(i + 1, tileCell, 0.9f, locked, best, hinted), press);
        // The tag is the level's index, and btnOnPress() tests for level tags before the
        // constants. Indices must therefore stay below TAG_BACK, which limits the grid to 100
        // levels.
        item->setTag(i);
        // The margin is 0.05 of the width on each side and an eighth of the height at the top,
        // with rows going down. At 1280 by 720 with 3 rows, index 12 is the third tile of the
        // second row: x = 64 + 2.5 * 115.2 = 352, y = 720 - 90 - 1.5 * 120 = 450.
        const double x = Vw * 0.1 * 0.5 + (i % 10 + 0.5) * cw;
        const double y = Vh - Vh * 0.5 * 0.25 - (i / 10 + 0.5) * ch;
        item->setPosition(static_cast<float>(x), static_cast<float>(y));
        items.push_back(item);
        // Both lists are filled in level order, since btnOnPress() and the starting focus look a
        // level up by its index.
        _levelBtns.push_back(item);
        _levelHomes.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }

    _backBtn = HvButtonFactory::createIconButton(HvGuiIcons::SHEET, HvGuiIcons::BACK, true, press);
    _backBtn->setScale(Vh * 0.15f / _backBtn->getContentSize().height);
    _backBtn->setTag(TAG_BACK);
    const float backH = scaledSize(_backBtn).height;
    _backBtn->setPosition(Vw * 0.075f, backH * 0.8f);
    items.push_back(_backBtn);

    // Indices count from 0: with 30 levels the button is there up to a last level of 28. At 29 it
    // is not made, and unlockNextButton() returns null.
    if (lastLevel < n - 1) {
        eng::Node* normal = eng::Node::create();
        eng::Sprite* p = eng::Sprite::create("gui/button_orange.png");
        p->setScale(backH / p->getContentSize().height);
        const eng::Size pSize = scaledSize(p);
        p->setPosition(pSize.width * 0.5f, pSize.height * 0.5f);
        eng::Label* l =
            eng::Label::createWithTTF(hangets::texts::current().unlockNext, KrAppSettings::FONT_PATH_TTF, 32);
        if (l->getContentSize().width > 0) l->setScale(pSize.width * 0.8f / l->getContentSize().width);
        l->setPosition(p->getPosition());
        normal->addChild(p);
        normal->addChild(l);
        normal->setContentSize(pSize);

        eng::Node* selected = eng::Node::create();
        eng::Sprite* p2 = eng::Sprite::create("gui/button_orange.png");
        p2->setScale(backH / p2->getContentSize().height);
        const eng::Size p2Size = scaledSize(p2);
        // Placed by the full size and only then shrunk to 0.9, so that the pressed picture keeps
        // the normal one's centre.
        p2->setPosition(p2Size.width * 0.5f, p2Size.height * 0.5f);
        p2->setScale(backH * 0.9f / p2->getContentSize().height);
        eng::Label* l2 =
            eng::Label::createWithTTF(hangets::texts::current().unlockNext, KrAppSettings::FONT_PATH_TTF, 32);
        // Measured against the full-size button: 0.75 of that is about 0.83 of the shrunken one,
        // so the text still fits inside.
        if (l2->getContentSize().width > 0) l2->setScale(pSize.width * 0.75f / l2->getContentSize().width);
        l2->setPosition(p2->getPosition());
        selected->addChild(p2);
        selected->addChild(l2);
        selected->setContentSize(scaledSize(p2));

        _unlockNextBtn = eng::MenuItem::create(normal, selected, press);
        _unlockNextBtn->setTag(TAG_UNLOCK_NEXT);
        _unlockNextBtn->setPosition(Vw * 0.775f, _backBtn->getPositionY());
        items.push_back(_unlockNextBtn);
    }

    eng::Menu* menu = eng::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu);

    // Under the windows: a window over the grid hides the ring with the grid.
    _focusRing = HvFocusRing::create();
    addChild(_focusRing);
    // The item is captured by value because the loop variable is gone by the time a key is
    // pressed.
    for (eng::MenuItem* item : items) _focusRing->addTarget(item, [item] { item->activate(); });
    // The focus starts on the furthest level open: where a player goes on.
    const int furthest = std::min(KrPlayerInfo::instance()->lastLevelIndex(), static_cast<int>(_levelBtns.size()) - 1);
    // With no levels the index above is -1 and nothing is focused here. The size is cast to int
    // before the subtraction, as an unsigned 0 - 1 would wrap to a huge number.
    if (furthest >= 0) _focusRing->focus(_levelBtns[static_cast<size_t>(furthest)]);

    // Added last, so that it is drawn over the grid and the ring.
    _windowsLayer = eng::Node::create();
    addChild(_windowsLayer);
    // This screen now hosts the windows; whatever the game left on the stack is dropped.
    HvWindowManager::instance()->setContainer(this);

    KrSoundManager::instance()->playMusic(KrSoundManager::MUSIC_MENU, false);
    return true;
}

// The progress is asked on each call. With a last level of 5, index 5 is open and 6 is locked;
// indices 0 to 2 are open even when the progress is behind them.
bool HvLevelSelectScene::isLocked(int index) const {
    return index >= ALWAYS_OPEN_LEVELS && KrPlayerInfo::instance()->lastLevelIndex() < index;
}

void HvLevelSelectScene::btnOnPress(eng::MenuItem* item) {
    // The buttons stay in the tree under an open window, so a press that still reaches them is
    // dropped here.
    if (_pausedByWindow) return;
    const int tag = item->getTag();
    // The range check keeps the back and unlock tags out of isLocked() and out of the list of
    // homes.
    if (tag >= 0 && tag < static_cast<int>(_levelBtns.size()) && isLocked(tag)) {
        shake(item, _levelHomes[static_cast<size_t>(tag)], KrAppSettings::visibleSize().width * 0.006f);
        KrSoundManager::instance()->playSound(KrSoundManager::SOUND_LOCKED, false);
        return;
    }
    if (tag == TAG_BACK)
        eng::Director::instance().replaceScene(HvMainMenuScene::scene());
    else if (tag == TAG_UNLOCK_NEXT)
        unlockNextLevel();
    else
        eng::Director::instance().replaceScene(KrGame::scene(tag));
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
}

// The order matters: the new scene reads the progress while it is being built, so the unlock has
// to be recorded before scene() is called.
void HvLevelSelectScene::unlockNextLevel() {
    KrPlayerInfo::instance()->onLevelUnlocked();
    eng::Director::instance().replaceScene(HvLevelSelectScene::scene());
}

void HvLevelSelectScene::onKeyPressed(eng::KeyCode code, eng::Event*) {
    if (_pausedByWindow)
        HvWindowManager::instance()->onKey(code);  // a window over the grid takes the keys
    else
        _focusRing->onKey(code);
}

// Back acts when the key is let go and does the same as the back button on the screen: main menu,
// then the button sound.
void HvLevelSelectScene::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code != eng::KeyCode::Back) return;
    eng::Director::instance().replaceScene(HvMainMenuScene::scene());
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
}
