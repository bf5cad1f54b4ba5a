/*
 * Makes a dynamic box body and a sprite of the record's size; update() then copies the body's
 * position and angle to the sprite, so init() must have run first.
 */
#include "game/elements/HvWoodenCrate.h"

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "scene/Sprite.h"

bool HvWoodenCrate::init(b2World* world, eng::Node* parent, const Record& e) {
    crateBody = makeBody(world, b2_dynamicBody, centreInMetres(e));
    addSolidBox(crateBody, halfExtentsInMetres(e), 2.0f, 0.2f, 0.3f);
    crateSprite = eng::Sprite::create("elements/wooden_crate.png");
    scaleToSize(crateSprite, KrAppSettings::originalWidth() * e.w, KrAppSettings::originalHeight() * e.h);
    parent->addChild(crateSprite);  // placed by update()
    return true;
}

void HvWoodenCrate::update(float) {
    // The body is the master: a position set directly on the sprite lasts until the next update.
    const b2Vec2 p = crateBody->GetPosition();
    crateSprite->setPosition(mtp(p));
    crateSprite->setRotation(rotationOfBodyAngle(crateBody->GetAngle()));
}
