/*
 * Lays out the first screen and leads from it to the level selection. init() places everything as
 * a share of the visible height or width, then hands the play button and the two toggles to the
 * focus ring, so that keys and touches lead to the same actions. The toggles and the save notice
 * look after their own state; only the play button reports back here, through btnOnPress().
 */
#include "game/gui/HvMainMenuScene.h"

#include <algorithm>
#include <new>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "base/Director.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvFocusRing.h"
#include "game/gui/HvLevelSelectScene.h"
#include "game/gui/HvMenuScreen.h"
#include "game/gui/HvMusicButton.h"
#include "game/gui/HvSaveNotice.h"
#include "game/gui/HvSoundButton.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

eng::Scene* HvMainMenuScene::scene() { return HvMenuScreen::sceneOf<HvMainMenuScene>(); }

HvMainMenuScene* HvMainMenuScene::create() { return eng::createAutoreleased(new (std::nothrow) HvMainMenuScene()); }

bool HvMainMenuScene::init() {
    if (!eng::Layer::init()) return false;
    HvMenuScreen::listenToInput(this, _keys, KEYBOARD_PRIORITY);

    const eng::Size visible = KrAppSettings::visibleSize();
    const eng::Size full = KrAppSettings::fullSize();

    HvMenuScreen::addBackground(this, "bg/blurred_bg2.png");

    eng::Sprite* logo = eng::Sprite::create("bg/logo.png");
    // The logo is centred on the full screen like the background, while the controls below are
    // placed within the visible size.
    logo->setPosition(full.width * 0.5f, full.height * 0.65f);
    // 0.8 on a 720-pixel-high screen, and the same share of any other screen's height.
    logo->setScale(0.8f * visible.height / 720.0f);
    addChild(logo);

    _playBtn = createBtn(BTN_PLAY);
    _playBtn->setPosition(visible.width * 0.5f, visible.height * 0.2f);

    _soundBtn = HvSoundButton::create();
    _soundBtn->setScale(visible.height * 0.1f / _soundBtn->getContentSize().height);
    // Read after setScale(), as the positions of both toggles depend on the size on screen.
    const float soundW = _soundBtn->getContentSize().width * _soundBtn->getScaleX();
    const float soundH = _soundBtn->getContentSize().height * _soundBtn->getScaleY();
    _soundBtn->setPosition(visible.width - soundW, soundH * 0.8f);
    const eng::Size finger(KrAppSettings::fingerSize(), KrAppSettings::fingerSize());
    _soundBtn->touchArea()->setMinTouchSize(finger);
    addChild(_soundBtn);

    _musicBtn = HvMusicButton::create();
    _musicBtn->setScale(visible.height * 0.1f / _musicBtn->getContentSize().height);
    // At least a finger's width and a bit apart, so that their touch boxes never meet.
    _musicBtn->setPosition(_soundBtn->getPositionX() - std::max(soundW * 1.25f, KrAppSettings::fingerSize() * 1.1f),
                           _soundBtn->getPositionY());
    // With an icon 36 wide and a finger of 60, the distance is max(45, 66) = 66, which leaves 6
    // between two touch boxes of 60. With an icon 72 wide, the icon decides and the distance is
    // 90.
    _musicBtn->touchArea()->setMinTouchSize(finger);
    addChild(_musicBtn);

    _saveNotice = HvSaveNotice::create(visible.height * 0.05f);
    _saveNotice->setPosition(visible.width * 0.5f, visible.height * 0.33f);
    addChild(_saveNotice);

    eng::Menu* menu = eng::Menu::createWithArray({_playBtn});
    menu->setPosition(0, 0);
    addChild(menu);

    // Made after the controls, because the targets must exist when they are added. The toggles are
    // no menu items, so the ring frames their touch areas and calls btnPressed() on them directly.
    _focusRing = HvFocusRing::create();
    addChild(_focusRing);
    _focusRing->addTarget(_playBtn, [this] { _playBtn->activate(); });
    _focusRing->addTarget(_musicBtn->touchArea(), [this] { _musicBtn->btnPressed(); });
    _focusRing->addTarget(_soundBtn->touchArea(), [this] { _soundBtn->btnPressed(); });

    KrSoundManager::instance()->playMusic(KrSoundManager::MUSIC_MENU, false);
    return true;
}

// The tag only tells btnOnPress() which button was pressed; the picture is the play icon whatever
// the tag.
eng::MenuItem* HvMainMenuScene::createBtn(ButtonTag tag) {
    eng::MenuItem* item =
        HvButtonFactory::createIconButton("gui/play.png", [this](eng::MenuItem* pressed) { btnOnPress(pressed); });
    item->setScale(KrAppSettings::visibleSize().height * 0.16f / item->getContentSize().height);
    // Keeps the button at least a finger wide and high to the touch on small screens, where 0.16
    // of the height may be less.
    item->setMinTouchSize(eng::Size(KrAppSettings::fingerSize(), KrAppSettings::fingerSize()));
    item->setTag(tag);
    return item;
}

// The click is played for any tag, but only BTN_PLAY changes the scene.
void HvMainMenuScene::btnOnPress(eng::MenuItem* item) {
    if (item->getTag() == BTN_PLAY) eng::Director::instance().replaceScene(HvLevelSelectScene::scene());
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
}

void HvMainMenuScene::onKeyPressed(eng::KeyCode code, eng::Event*) { _focusRing->onKey(code); }

void HvMainMenuScene::onKeyReleased(eng::KeyCode, eng::Event*) {}
