#include "game/elements/HvAutoArrow.h"

#include "KrAppSettings.h"
#include "scene/Sprite.h"

HvAutoArrow* HvAutoArrow::create(b2World* world, eng::Node* parent, const Record& element) {
    auto* launcher = new HvAutoArrow();
    launcher->init(world, parent, element);
    return launcher;
}

bool HvAutoArrow::init(b2World* world, eng::Node* parent, const Record& e) {
    body = makeSensorBox(world, e, HvCollision::AUTO_LAUNCHER, owner);
    eng::Sprite* sprite = eng::Sprite::create("elements/auto_arrow.png");
    sprite->setScale(KrAppSettings::originalWidth() * e.w / sprite->getContentSize().width);
    sprite->setRotation(e.angle);
    sprite->setPosition(centreInPixels(e));
    parent->addChild(sprite);
    view = sprite;
    return true;
}
