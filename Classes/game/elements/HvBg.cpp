/*
 * Lays out the backdrop once in init() and leaves all movement to repeating actions, so there is
 * no per-frame code here. The pictures are added from back to front: sky, sun, clouds, nets, wall.
 * addByHeight() sizes and places the sun and the clouds, and drift() then starts a cloud's
 * crossing from wherever it was placed.
 */
#include "game/elements/HvBg.h"

#include <new>

#include "KrAppSettings.h"
#include "actions/Action.h"
#include "scene/Sprite.h"

namespace {

// A centred picture `fraction` of the screen height tall.
eng::Sprite* addByHeight(eng::Node* parent, const char* file, double fraction, eng::Vec2 position) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    // One factor for both axes keeps the picture's proportions: 0.085 of a screen 1000 high gives
    // a sun 85 high.
    sprite->setScale(static_cast<float>(KrAppSettings::fullSize().height * fraction) / sprite->getContentSize().height);
    sprite->setPosition(position);
    parent->addChild(sprite);
    return sprite;
}

// Right across the screen in `firstLeg` seconds, then for ever: jump just off the left
// edge and cross to just off the right edge in `crossing` seconds.
void drift(eng::Sprite* cloud, float firstLeg, float crossing) {
    // Width and height are read once and baked into the targets below, so the cloud must already
    // have its final scale and position.
    const float width = cloud->getContentSize().width * cloud->getScaleX();
    const float y = cloud->getPositionY();
    const eng::Vec2 offRight(KrAppSettings::visibleSize().width + width, y);
    const eng::Vec2 offLeft(-width, y);
    cloud->runAction(eng::Sequence::create({
        eng::MoveTo::create(firstLeg, offRight),
        eng::CallFunc::create([cloud, offLeft, offRight, crossing] {
            // The loop starts from a callback because the first leg, from the cloud's own place,
            // must run only once. The jump back takes a hundredth of a second and has both its
            // ends off the screen.
            cloud->runAction(eng::RepeatForever::create(eng::Sequence::create({
                eng::MoveTo::create(0.01f, offLeft),
                eng::MoveTo::create(crossing, offRight),
            })));
        }),
    }));
}

}  // namespace

HvBg* HvBg::create() { return eng::createAutoreleased(new (std::nothrow) HvBg()); }

bool HvBg::init() {
    if (!Node::init()) return false;
    const eng::Size visible = KrAppSettings::visibleSize();
    const eng::Size full = KrAppSettings::fullSize();

    eng::Sprite* sky = eng::Sprite::create("bg/bg.png");
    sky->setScale(visible.width / sky->getContentSize().width);
    sky->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    addChild(sky);

    eng::Sprite* sun =
        addByHeight(this, "bg/sun.png", 0.085,
                    eng::Vec2(static_cast<float>(0.6 * visible.width), static_cast<float>(0.9 * full.height)));
    const float s = sun->getScale();
    // The four targets are absolute scales and the last is the starting one, so each four-second
    // round joins the next without a jump.
    sun->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(1.0f, s * 1.2f),
        eng::ScaleTo::create(1.0f, s),
        eng::ScaleTo::create(1.0f, s * 0.9f),
        eng::ScaleTo::create(1.0f, s),
    })));

    struct Cloud {
        const char* file;
        double height, x, y;
        float firstLeg, crossing;
    };
    const Cloud clouds[] = {
        {"bg/cloud1.png", 0.088, 0.13, 0.9, 20.0f, 40.0f},
        {"bg/cloud1.png", 0.11, 0.83, 0.86, 10.0f, 30.0f},
        {"bg/cloud2.png", 0.12, 0.4, 0.83, 20.0f, 20.0f},
    };
    for (const Cloud& c : clouds) {
        const eng::Vec2 at(static_cast<float>(c.x * visible.width), static_cast<float>(c.y * full.height));
        drift(addByHeight(this, c.file, c.height, at), c.firstLeg, c.crossing);
    }

    // Nets as high as the screen, centred on its side edges; the wall along the bottom.
    const eng::Vec2 bottomCentre(0.5f, 0.0f);
    for (float x : {0.0f, visible.width}) {
        eng::Sprite* net = eng::Sprite::create("elements/net.png");
        net->setAnchorPoint(bottomCentre);
        // Scaled by height alone; half of each net's width lies outside the window.
        net->setScale(visible.height / net->getContentSize().height);
        net->setPosition(x, 0);
        addChild(net);
    }
    eng::Sprite* wall = eng::Sprite::create("elements/wall.png");
    wall->setAnchorPoint(bottomCentre);
    wall->setScale(visible.width / wall->getContentSize().width);
    wall->setPosition(visible.width * 0.5f, 0);
    addChild(wall);
    return true;
}
