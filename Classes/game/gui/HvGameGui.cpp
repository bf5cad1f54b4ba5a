#include "game/gui/HvGameGui.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "base/Director.h"
#include "game/KrGameScene.h"
#include "game/gui/HvButtonFactory.h"
#include "game/gui/HvGameOverWindow.h"
#include "game/gui/HvGamePauseWindow.h"
#include "game/gui/HvGuiIcons.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

// Static, so changeRefresh() can be called without a pointer to the HUD.
bool HvGameGui::_needRefresh = false;

namespace {
const eng::Color4B kTextColor(255, 227, 90, 255);
const eng::Color4B kOutlineColor(0, 0, 0, 255);
const HvTextButtonStyle kTextButtonStyle{40, 0.5f, 0.55f, 0.55f, HvGameGui::LABEL_NAME};

std::string format(const char* pattern, int value) {
    // Longer results are cut to 95 characters plus the terminator. The pattern must take exactly
    // one int.
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The use counter may fall below zero (it never blocks the preview); the button then
// reads 0 rather than a negative number.
std::string trajectoryLabel(int count) { return format(hangets::texts::current().useTrajectory, std::max(count, 0)); }

// Content size leaves out the node's own scale, so the layout in init() needs this to get the size
// on screen.
eng::Size scaledSize(const eng::Node* node) {
    return eng::Size(node->getContentSize().width * node->getScaleX(),
                     node->getContentSize().height * node->getScaleY());
}
}  // namespace

HvGameGui* HvGameGui::create() { return eng::createAutoreleased(new (std::nothrow) HvGameGui()); }

bool HvGameGui::init() {
    if (!eng::Node::init()) return false;
    _needRefresh = false;

    _keys.listen(
        KEYBOARD_PRIORITY, [this](eng::KeyCode code, eng::Event* event) { onKeyPressed(code, event); },
        [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); });

    const eng::Size visible = KrAppSettings::visibleSize();
    const float Vw = visible.width, Vh = visible.height;
    KrAppSettings* settings = KrAppSettings::instance();
    auto press = [this](eng::MenuItem* item) { btnOnPress(item); };
    const float finger = KrAppSettings::fingerSize();

    // The icon buttons have no pressed look: the pressed picture is the normal one.
    auto iconButton = [&](const eng::Rect& cell, HvGuiButtons tag) {
        eng::MenuItem* item = eng::MenuItem::create(eng::Sprite::create(HvGuiIcons::SHEET, cell), nullptr, press);
        item->setTag(tag);
        item->setScale(Vh * 0.1f / item->getContentSize().height);
        item->setMinTouchSize(eng::Size(finger, finger));
        return item;
    };
    _pauseBtn = iconButton(HvGuiIcons::PAUSE, BTN_PAUSE);
    const eng::Size pauseSize = scaledSize(_pauseBtn);
    _pauseBtn->setPosition(Vw - pauseSize.width, Vh - pauseSize.height * 0.8f);
    _optionsBtn = iconButton(HvGuiIcons::OPTIONS, BTN_OPTIONS);
    // At least a finger's width apart, centre to centre, so that their touch boxes never meet.
    _optionsBtn->setPosition(_pauseBtn->getPositionX() - std::max(pauseSize.width * 1.2f, finger * 1.05f),
                             _pauseBtn->getPositionY());
    eng::Menu* menu = eng::Menu::createWithArray({_optionsBtn, _pauseBtn});
    menu->setPosition(0, 0);
    addChild(menu);

    _ammoLabel = eng::Label::createWithTTF(hangets::texts::current().ammoInfinite, KrAppSettings::FONT_PATH_TTF, 32);
    if (_ammoLabel->getContentSize().height > 0) _ammoLabel->setScale(Vh * 0.05f / _ammoLabel->getContentSize().height);
    const eng::Size ammoSize = scaledSize(_ammoLabel);
    _ammoLabel->setPosition(ammoSize.width * 0.6f, Vh - ammoSize.height * 0.8f);
    _ammoLabel->setTextColor(kTextColor);
    _ammoLabel->enableOutline(kOutlineColor, 2);
    addChild(_ammoLabel);

    const int savedLeft = KrGame::instance() ? KrGame::instance()->getSavedLeftNum() : 0;
    _savedLabel = eng::Label::createWithTTF(format(hangets::texts::current().savedLeft, savedLeft),
                                            KrAppSettings::FONT_PATH_TTF, 32);
    _savedLabel->setTextColor(kTextColor);
    _savedLabel->enableOutline(kOutlineColor, 2);
    if (_savedLabel->getContentSize().height > 0)
        _savedLabel->setScale(Vh * 0.05f / _savedLabel->getContentSize().height);
    const eng::Size savedSize = scaledSize(_savedLabel);
    _savedLabel->setPosition(savedSize.width * 0.6f, _ammoLabel->getPositionY() - savedSize.height);
    addChild(_savedLabel);

    _trajectoryBtn = createTextBtn(trajectoryLabel(settings->trajectoryCount()).c_str(), BTN_TRAJECTORY);
    _trajectoryBtn->setScale(Vw / _trajectoryBtn->getContentSize().width * 0.25f);
    _trajectoryBtn->setMinTouchSize(eng::Size(finger, finger));
    const eng::Size trajSize = scaledSize(_trajectoryBtn);
    // Its right edge clear of the options button's touch box, on narrow screens too.
    const float trajGap = std::max(trajSize.width * 0.65f, trajSize.width * 0.5f + finger * 0.52f);
    _trajectoryBtn->setPosition(_optionsBtn->getPositionX() - trajGap, Vh - trajSize.height * 0.8f);
    eng::Menu* trajectoryMenu = eng::Menu::createWithArray({_trajectoryBtn});
    trajectoryMenu->setPosition(0, 0);
    addChild(trajectoryMenu);

    scheduleUpdate();
    return true;
}

eng::MenuItem* HvGameGui::createTextBtn(const char* text, HvGuiButtons tag) {
    return HvButtonFactory::createTextButton(text, tag, kTextButtonStyle,
                                             [this](eng::MenuItem* item) { btnOnPress(item); });
}

void HvGameGui::update(float) {
    if (!_needRefresh) return;
    refreshTraj();
    _needRefresh = false;
}

void HvGameGui::onKeyPressed(eng::KeyCode code, eng::Event*) {
    // Over a window the arrows and Enter are the window's: they move its focus, not the cannon.
    HvWindowManager* windows = HvWindowManager::instance();
    if (windows->currentWindow()) {
        windows->onKey(code);
        return;
    }
    if (KrGame* game = KrGame::instance()) game->onAimKey(code, true);
}

void HvGameGui::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (KrGame* game = KrGame::instance(); game && game->onAimKey(code, false)) return;
    if (code != eng::KeyCode::Back && code != eng::KeyCode::Menu) return;
    // Over a window the back key steps back out of it, where the window allows that;
    // over the outcome windows it does nothing (they are left through their buttons).
    // The menu key shuts the options it opened, as a second press of a switch would.
    HvWindowManager* windows = HvWindowManager::instance();
    if (HvWindow* top = windows->currentWindow()) {
        if (!(code == eng::KeyCode::Menu ? top->closesOnMenu() : top->closesOnBack())) return;
        KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
        top->close();
        return;
    }
    // Without touching, the options (restart, back, the hint) are the menu key's: the
    // arrows are the cannon's during play.
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
    windows->showWindow(code == eng::KeyCode::Menu
                            ? static_cast<HvWindow*>(HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS))
                            : HvGamePauseWindow::create());
}

void HvGameGui::handleEvent(const std::string& name) {
    if (name == KrGame::EVENT_SAVED_NUM_CHANGED) {
        const int savedLeft = KrGame::instance() ? KrGame::instance()->getSavedLeftNum() : 0;
        _savedLabel->setString(format(hangets::texts::current().savedLeft, savedLeft));
    }
    // "arrows_num_changed": shots are unlimited for the player, the text stays.
}

void HvGameGui::btnOnPress(eng::MenuItem* item) {
    // Checked before the sound, so a blocked press is silent as well.
    if (!_touchEnabled) return;
    KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
    switch (item->getTag()) {
        case BTN_PAUSE: HvWindowManager::instance()->showWindow(HvGamePauseWindow::create()); break;
        case BTN_TRAJECTORY: useTrajectory(); break;
        case BTN_OPTIONS:
            HvWindowManager::instance()->showWindow(HvGameOverWindow::create(HvGameOverWindow::MODE_OPTIONS));
            break;
        default: break;
    }
}

void HvGameGui::useTrajectory() {
    KrAppSettings* settings = KrAppSettings::instance();
    const int shotsLeft = KrGame::instance() ? KrGame::instance()->getArrowsLeftNum() : 0;
    // An enabled preview is not charged twice, and none is spent without a shot left to aim. The
    // use counter is not tested: at 0 it goes to -1 and the button still reads 0.
    if (settings->isTrajectoryEnabled() || shotsLeft <= 0) return;
    settings->setTrajectoryEnabled(true);
    settings->addTrajectoryCount(-1);
    // Written at once rather than through the refresh flag, so the button does not wait for the
    // next update().
    setTrajectoryText(trajectoryLabel(settings->trajectoryCount()));
}

void HvGameGui::refreshTraj() { setTrajectoryText(trajectoryLabel(KrAppSettings::instance()->trajectoryCount())); }

void HvGameGui::setTrajectoryText(const std::string& text) {
    HvButtonFactory::setTextButtonText(_trajectoryBtn, text, kTextButtonStyle);
}

void HvGameGui::refreshTexts() {
    _ammoLabel->setString(hangets::texts::current().ammoInfinite);
    const int savedLeft = KrGame::instance() ? KrGame::instance()->getSavedLeftNum() : 0;
    _savedLabel->setString(format(hangets::texts::current().savedLeft, savedLeft));
    // The counters stand as init() placed them: 0.6 of their width from the left edge, the
    // shots' width taken before its outline was drawn round it.
    const float ammoOutline = 2.0f * static_cast<float>(_ammoLabel->getOutlineWidth()) * _ammoLabel->getScaleX();
    _ammoLabel->setPositionX((scaledSize(_ammoLabel).width - ammoOutline) * 0.6f);
    _savedLabel->setPositionX(scaledSize(_savedLabel).width * 0.6f);
    refreshTraj();
}

std::string HvGameGui::trajectoryText() const {
    // Reading the normal picture is enough because setTrajectoryText() writes the same text to
    // both. The result is empty if the label is not found.
    eng::Node* picture = _trajectoryBtn->getNormalImage();
    auto* label = picture ? dynamic_cast<eng::Label*>(picture->getChildByName(LABEL_NAME)) : nullptr;
    return label ? label->getString() : std::string();
}
