#include "game/gui/HvFocusRing.h"

#include <cmath>
#include <limits>
#include <new>

#include "KrAppSettings.h"
#include "scene/Sprite.h"

namespace {
// Bright against the game's wood and sky alike.
const eng::Color3B kRingColor(255, 236, 64);
}  // namespace

HvFocusRing* HvFocusRing::create() { return eng::createAutoreleased(new (std::nothrow) HvFocusRing()); }

bool HvFocusRing::init() {
    if (!eng::Node::init()) return false;
    // Four bars cut from the middle of the button picture, where it is one even colour, tinted.
    for (eng::Sprite*& side : _sides) {
        side = eng::Sprite::create("gui/button.png");
        const eng::Size size = side->getContentSize();
        if (size.width > 4 && size.height > 4)
            side->setTextureRect(eng::Rect(size.width * 0.5f - 1, size.height * 0.5f - 1, 2, 2));
        side->setColor(kRingColor);
        side->setVisible(false);
        addChild(side);
    }
    return true;
}

void HvFocusRing::addTarget(eng::Node* target, Press press) {
    if (!target) return;
    _targets.push_back(Target{target, std::move(press)});
}

void HvFocusRing::focus(eng::Node* target) {
    for (size_t i = 0; i < _targets.size(); ++i)
        if (_targets[i].node == target) _focus = i;
    if (_shown) placeRing();
}

bool HvFocusRing::onKey(eng::KeyCode code) {
    if (_targets.empty()) return false;
    using K = eng::KeyCode;
    if (code == K::Enter || code == K::Space) {
        if (!_shown) {
            // The first press shows where the focus is, so that nothing is pressed unseen.
            _shown = true;
            placeRing();
            return true;
        }
        Press press = _targets[_focus].press;  // pressing may replace the screen and this ring with it
        if (press) press();
        return true;
    }
    float dx = 0, dy = 0;
    switch (code) {
        case K::Left: dx = -1; break;
        case K::Right: dx = 1; break;
        case K::Up: dy = 1; break;
        case K::Down: dy = -1; break;
        default: return false;
    }
    if (_shown) moveToward(dx, dy);
    _shown = true;
    placeRing();
    return true;
}

eng::Rect HvFocusRing::screenBox(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
    return eng::Rect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

void HvFocusRing::moveToward(float dx, float dy) {
    const eng::Rect from = screenBox(_targets[_focus].node);
    const eng::Vec2 c(from.midX(), from.midY());
    float best = std::numeric_limits<float>::max();
    size_t bestIndex = _focus;
    for (size_t i = 0; i < _targets.size(); ++i) {
        if (i == _focus || !_targets[i].node->isVisible()) continue;
        const eng::Rect box = screenBox(_targets[i].node);
        const float ox = box.midX() - c.x, oy = box.midY() - c.y;
        const float along = ox * dx + oy * dy;
        if (along <= 1) continue;  // not that way
        // Straight on before off to the side: a button beside the way counts as twice as far.
        const float across = std::fabs(ox * dy - oy * dx);
        const float cost = along + 2 * across;
        if (cost < best) {
            best = cost;
            bestIndex = i;
        }
    }
    _focus = bestIndex;
}

void HvFocusRing::placeRing() {
    const eng::Rect box = screenBox(_targets[_focus].node);
    const eng::Vec2 lo = convertToNodeSpace(eng::Vec2(box.minX(), box.minY()));
    const eng::Vec2 hi = convertToNodeSpace(eng::Vec2(box.maxX(), box.maxY()));
    const float t = std::fmax(3.0f, KrAppSettings::visibleSize().height * 0.008f);  // the ring's thickness
    const float gap = t;                                                            // clear of the button's edge
    const float x0 = lo.x - gap - t, x1 = hi.x + gap + t, y0 = lo.y - gap - t, y1 = hi.y + gap + t;
    const float w = x1 - x0, h = y1 - y0;
    auto bar = [&](eng::Sprite* s, float cx, float cy, float bw, float bh) {
        const eng::Size size = s->getContentSize();
        if (size.width <= 0 || size.height <= 0) return;
        s->setScaleX(bw / size.width);
        s->setScaleY(bh / size.height);
        s->setPosition(cx, cy);
        s->setVisible(true);
    };
    bar(_sides[0], x0 + w * 0.5f, y0 + t * 0.5f, w, t);  // bottom
    bar(_sides[1], x0 + w * 0.5f, y1 - t * 0.5f, w, t);  // top
    bar(_sides[2], x0 + t * 0.5f, y0 + h * 0.5f, t, h);  // left
    bar(_sides[3], x1 - t * 0.5f, y0 + h * 0.5f, t, h);  // right
}
