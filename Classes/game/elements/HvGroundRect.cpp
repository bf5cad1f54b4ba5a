#include "game/elements/HvGroundRect.h"

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "render/Texture2D.h"
#include "scene/Sprite.h"

bool HvGroundRect::init(b2World* world, eng::Node* parent, const Record& e) {
    // The slab spans w times the window width, not the design frame, so that it still
    // reaches both screen edges on wide screens.
    const float visibleWidth = KrAppSettings::visibleSize().width;
    b2Body* b = makeBody(world, b2_staticBody, centreInMetres(e));
    addSolidBox(b, b2Vec2(ptm(visibleWidth * e.w) * 0.5f, ptm(KrAppSettings::originalHeight() * e.h) * 0.5f), 1.0f,
                0.4f, 0.1f);

    eng::Texture2D* texture = tilingTexture("elements/ground.png");
    const int repeats = static_cast<int>(e.w / e.h) + 1;
    const eng::Size tex = texture->getContentSize();
    auto* sprite = eng::Sprite::createWithTexture(
        texture, eng::Rect(0, 0, static_cast<float>(static_cast<int>(tex.width * static_cast<float>(repeats))),
                           static_cast<float>(static_cast<int>(tex.height))));
    scaleToSize(sprite, visibleWidth * e.w, KrAppSettings::originalHeight() * e.h);
    sprite->setPosition(centreInPixels(e));
    parent->addChild(sprite);
    return true;
}
