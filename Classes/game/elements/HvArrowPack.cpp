/*
 * Puts an ammo pack into the level as a body in the physics world and a picture on the parent
 * node, and later plays the picture's exit as an animation of its own.
 */
#include "game/elements/HvArrowPack.h"

#include "KrAppSettings.h"
#include "actions/Action.h"
#include "scene/Sprite.h"

bool HvArrowPack::init(b2World* world, eng::Node* parent, const Record& e) {
    amount = e.amount;
    body = makeSensorBox(world, e, HvCollision::AMMO_PACK, owner);
    eng::Sprite* sprite = eng::Sprite::create("elements/arrow_pack_bg.png");
    // e.w is a fraction of the original width, so 0.1 makes the picture a tenth of it, whatever
    // the texture's size.
    sprite->setScale(KrAppSettings::originalWidth() * e.w / sprite->getContentSize().width);
    sprite->setPosition(centreInPixels(e));
    parent->addChild(sprite);
    view = sprite;
    return true;
}

void HvArrowPack::leaveStage() {
    // The running sequence keeps the picture alive until it removes it.
    view->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::ScaleTo::create(0.25f, view->getScale() * 1.5f), eng::FadeTo::create(0.25f, 0)}),
        eng::DelayTime::create(0.25f),
        eng::RemoveSelf::create(),
    }));
}
