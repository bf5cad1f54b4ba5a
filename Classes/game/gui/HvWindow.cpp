#include "game/gui/HvWindow.h"

#include <vector>

#include "KrAppSettings.h"
#include "game/gui/HvFocusRing.h"
#include "game/gui/HvWindowManager.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/Scale9Sprite.h"

namespace {
const char* const kClosingBoundsName = "closingBounds";
constexpr int kFocusRingZ = 10;
}  // namespace

bool HvWindow::init() { return eng::Node::init(); }

eng::Rect HvWindow::addPanel(float height, float stretchY, float below) {
    const eng::Size visible = KrAppSettings::visibleSize();
    eng::Scale9Sprite* bg = eng::Scale9Sprite::create("gui/button.png");
    bg->setContentSize(eng::Size(visible.width * 0.5f, visible.height * height));
    bg->setAnchorPoint(eng::Vec2(0, 0));
    bg->setPosition(-bg->getContentSize().width * bg->getScaleX() * 0.5f, -below * bg->getContentSize().height);
    bg->setScaleY(stretchY);  // growing upward from the same lower edge
    addChild(bg);
    const float w = bg->getContentSize().width * bg->getScaleX();
    const float h = bg->getContentSize().height * bg->getScaleY();
    setContentSize(eng::Size(w, h));
    return eng::Rect(bg->getPositionX(), bg->getPositionY(), w, h);
}

void HvWindow::addFocusTarget(eng::MenuItem* item) {
    addFocusTarget(item, [item] { item->activate(); });
}

void HvWindow::addFocusTarget(eng::Node* target, std::function<void()> press) {
    if (!_focusRing) {
        _focusRing = HvFocusRing::create();
        // Over the window's own controls, which the subclass may add after its targets.
        addChild(_focusRing, kFocusRingZ);
    }
    _focusRing->addTarget(target, std::move(press));
}

bool HvWindow::onKey(eng::KeyCode code) { return _focusRing && _focusRing->onKey(code); }

void HvWindow::close() {
    // Callers are this window's own menu call-backs, which go on running after the
    // window has left the tree: keep it alive until the end of the frame.
    retain();
    autorelease();
    HvWindowManager::instance()->closeWindow(this);
}

void HvWindow::onLooseFocus() { _hasFocus = false; }

void HvWindow::onGetFocus() {
    _hasFocus = true;
    if (_hasClosingBounds) createClosingBounds();
}

void HvWindow::setDisabled(bool disabled) { _disabled = disabled; }

void HvWindow::addClosingBounds(eng::Rect rect) {
    _hasClosingBounds = true;
    _closingRect = rect;
}

void HvWindow::onBoundsPressed(eng::MenuItem*) { close(); }

void HvWindow::createClosingBounds() {
    // One set of strips at a time: a window that regains the focus rebuilds them.
    if (eng::Node* old = getChildByName(kClosingBoundsName)) removeChild(old);

    const eng::Size visible = KrAppSettings::visibleSize();
    const float X = _closingRect.origin.x, Y = _closingRect.origin.y;
    const float W = _closingRect.size.width, H = _closingRect.size.height;
    const eng::Vec2 world = convertToWorldSpace(_closingRect.origin);

    struct Strip {
        float width, height, cx, cy;
    };
    const float leftW = world.x;
    const float rightW = visible.width - (world.x + W);
    const float aboveH = visible.height - (world.y + H);
    const float belowH = world.y;
    const Strip strips[] = {
        {leftW, visible.height, X - leftW / 2, Y + H / 2},
        {rightW, visible.height, X + W + rightW / 2, Y + H / 2},
        {W, aboveH, X + W / 2, Y + H + aboveH / 2},
        {W, belowH, X + W / 2, Y - belowH / 2},
    };

    std::vector<eng::MenuItem*> items;
    for (const Strip& s : strips) {
        if (s.width <= 0 || s.height <= 0) continue;  // the rectangle touches that screen edge
        eng::Sprite* normal = eng::Sprite::create("pixel.png");
        eng::Sprite* selected = eng::Sprite::create("pixel.png");
        normal->setOpacity(0);
        selected->setOpacity(0);
        const eng::Size px = normal->getContentSize();
        if (px.width <= 0 || px.height <= 0) continue;
        eng::MenuItem* item =
            eng::MenuItem::create(normal, selected, [this](eng::MenuItem* pressed) { onBoundsPressed(pressed); });
        item->setScale(s.width / px.width, s.height / px.height);
        item->setPosition(s.cx, s.cy);
        items.push_back(item);
    }
    eng::Menu* menu = eng::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    // Behind the window's own controls: a button that reaches past the rectangle (the
    // pause window's close icon sits on its corner) keeps all of its area.
    addChild(menu, -1, kClosingBoundsName);
}
