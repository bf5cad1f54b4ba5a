/*
 * Sets up an auto launcher from its level record, pairing a body in the physics world with a
 * picture scaled to the record's width and turned by its angle.
 */
#include "game/elements/HvAutoArrow.h"

#include "KrAppSettings.h"
#include "scene/Sprite.h"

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
