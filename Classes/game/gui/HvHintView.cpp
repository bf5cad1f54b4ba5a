/*
 * Draws the ghost of a shot over a level. The hand, the timing text, the notice and the restart
 * menu are built once in init, hidden, and reused; the dots are made anew for each shot. showShot
 * decides what is seen and clear hides it again, while setTiming changes text, opacity and scale
 * but not visibility. init must have succeeded before the other methods run, since they use its
 * nodes without checking them.
 */
#include "game/gui/HvHintView.h"

#include <cmath>
#include <cstdio>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrTexts.h"
#include "game/KrGameScene.h"
#include "game/gui/HvButtonFactory.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

namespace {
// The hint's colour: the hand's ring, so the ghost never passes for the real preview.
const eng::Color3B kGhostColour(255, 224, 74);
// Shared by init and refreshTexts, so the button keeps its look when its text is rewritten.
const HvTextButtonStyle kRestartStyle{40, 0.6f, 0.55f, 0.5f, nullptr};
}  // namespace

HvHintView* HvHintView::create() { return eng::createAutoreleased(new HvHintView()); }

bool HvHintView::init() {
    if (!Node::init()) return false;
    const eng::Size visible = KrAppSettings::visibleSize();
    _hand = eng::Sprite::create("gui/hint_hand.png");
    // The picture's fingertip, on the point to drag to.
    _hand->setAnchorPoint(eng::Vec2(0.25f, 0.75f));
    // Kept as the hand's resting scale, because setTiming scales the hand for its beat and has to
    // find the way back. On a screen 720 high the hand is 79.2 tall.
    _handScale = visible.height * 0.11f / _hand->getContentSize().height;
    _hand->setScale(_handScale);
    _hand->setVisible(false);
    addChild(_hand, 2);

    _timing = eng::Label::createWithTTF("", KrAppSettings::FONT_PATH_TTF, 32);
    _timing->setTextColor(eng::Color4B(255, 255, 255, 255));
    _timing->enableOutline(eng::Color4B(42, 26, 16, 255), 2);
    _timing->setScale(visible.height / 720.0f);
    _timing->setVisible(false);
    addChild(_timing, 3);

    _notice = eng::Label::createWithTTF(hangets::texts::current().hintOffPlan, KrAppSettings::FONT_PATH_TTF, 32);
    _notice->setTextColor(eng::Color4B(255, 224, 74, 255));
    _notice->enableOutline(eng::Color4B(42, 26, 16, 255), 2);
    _notice->setScale(visible.height / 720.0f);
    _notice->setPosition(visible.width * 0.5f, visible.height * 0.74f);
    _notice->setVisible(false);
    addChild(_notice, 3);

    eng::MenuItem* restart = HvButtonFactory::createTextButton(
        hangets::texts::current().restart, BTN_RESTART, kRestartStyle, [](eng::MenuItem*) {
            KrSoundManager::instance()->playSound(KrSoundManager::SOUND_BUTTON, false);
            KrGame::restart();
        });
    restart->setScale(visible.width * 0.2f / restart->getContentSize().width);
    // This puts the button at 0.65 of the height, below the notice at 0.74.
    restart->setPosition(visible.width * 0.5f, visible.height * 0.74f - visible.height * 0.09f);
    _restartMenu = eng::Menu::createWithArray({restart});
    _restartMenu->setPosition(0, 0);
    _restartMenu->setVisible(false);
    // Visibility and enabling are switched as a pair here, in clear and in showShot, so the button
    // answers only while it is seen.
    _restartMenu->setEnabled(false);
    addChild(_restartMenu, 3);
    return true;
}

// The search for a dot starts again after each removal, so no position in the child list is held
// while the list shrinks. No other child may carry DOT_TAG, or it would be removed too and its
// pointer left dangling.
void HvHintView::clear() {
    while (eng::Node* dot = getChildByTag(DOT_TAG)) dot->removeFromParentAndCleanup(true);
    _hand->setVisible(false);
    _timing->setVisible(false);
    _notice->setVisible(false);
    _restartMenu->setVisible(false);
    _restartMenu->setEnabled(false);
}

void HvHintView::showShot(const std::vector<eng::Vec2>& dots, eng::Vec2 touchPoint, bool offPlan) {
    clear();
    // A float, so that the fade below is not an integer division. With four dots the opacities are
    // 190, 160, 130 and 100; with none the loop does not run and nothing is divided by zero.
    const float n = static_cast<float>(dots.size());
    for (size_t i = 0; i < dots.size(); ++i) {
        eng::Sprite* dot = eng::Sprite::create("explode4.png");
        dot->setScale(0.4f);
        dot->setColor(kGhostColour);
        // Fainter than the trajectory helper's dots, fading along the flight.
        dot->setOpacity(static_cast<uint8_t>(190.0f - 120.0f * static_cast<float>(i) / n));
        dot->setPosition(dots[i]);
        addChild(dot, 0, DOT_TAG);
    }
    _hand->setPosition(touchPoint);
    _hand->setVisible(true);
    // Measured with the resting scale, so the text's place does not depend on the beat. The hand
    // reaches a quarter of its height above the touch point, and the text's position is 0.55 of it
    // above.
    _timing->setPosition(touchPoint.x, touchPoint.y + _hand->getContentSize().height * _handScale * 0.55f);
    _timing->setVisible(!offPlan);
    _notice->setVisible(offPlan);
    _restartMenu->setVisible(offPlan);
    _restartMenu->setEnabled(offPlan);
}

void HvHintView::refreshTexts() {
    _notice->setString(hangets::texts::current().hintOffPlan);
    for (eng::Node* child : _restartMenu->getChildren())
        if (auto* item = dynamic_cast<eng::MenuItem*>(child))
            HvButtonFactory::setTextButtonText(item, hangets::texts::current().restart, kRestartStyle);
}

void HvHintView::setTiming(float secondsToWait, float pulse) {
    if (secondsToWait > 0) {
        // The language's text is itself the format and must take exactly one double. A result over
        // 63 bytes is cut off.
        char text[64];
        std::snprintf(text, sizeof text, hangets::texts::current().hintWait, static_cast<double>(secondsToWait));
        _timing->setString(text);
        _hand->setOpacity(150);
        _hand->setScale(_handScale);
    } else {
        _timing->setString(hangets::texts::current().hintFire);
        _hand->setOpacity(255);
        // One full sine turn per pulse: 0.25 gives 1.12 times the resting scale, 0.75 gives 0.88,
        // and 0 and 1 both give the resting scale, so the beat repeats without a jump.
        _hand->setScale(_handScale * (1.0f + 0.12f * std::sin(pulse * 6.2831853f)));
    }
}

int HvHintView::dotCount() const {
    int n = 0;
    for (const eng::Node* child : getChildren()) n += child->getTag() == DOT_TAG;
    return n;
}
