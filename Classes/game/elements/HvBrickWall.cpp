/*
 * Builds a wall as an immovable solid box plus a sprite with a repeating texture, both sized from
 * the same level record. The body comes first because the sprite takes its position from it.
 */
#include "game/elements/HvBrickWall.h"

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "render/Texture2D.h"
#include "scene/Sprite.h"

bool HvBrickWall::init(b2World* world, eng::Node* parent, const Record& e) {
    b2Body* b = makeBody(world, b2_staticBody, centreInMetres(e));
    addSolidBox(b, halfExtentsInMetres(e), 1.0f, 0.4f, 0.1f);

    eng::Texture2D* texture = tilingTexture("elements/brick_wall.png");
    // The extra one covers the cut-off fraction: h 0.25 and w 0.1 give 2 + 1 = 3 repeats.
    const int repeats = static_cast<int>(e.h / e.w) + 1;
    const eng::Size tex = texture->getContentSize();
    auto* sprite = eng::Sprite::createWithTexture(
        texture, eng::Rect(0, 0, static_cast<float>(static_cast<int>(tex.width)),
                           static_cast<float>(static_cast<int>(tex.height * static_cast<float>(repeats)))));
    scaleToSize(sprite, KrAppSettings::originalWidth() * e.w, KrAppSettings::originalHeight() * e.h);
    const b2Vec2 p = b->GetPosition();
    sprite->setPosition(mtp(p));
    parent->addChild(sprite);
    return true;
}
