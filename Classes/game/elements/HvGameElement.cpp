/*
 * Shared helpers that turn level records into positions, sizes, bodies and fixtures, plus the
 * default way to take a picture off the stage. Pixel and metre positions start from the same
 * products of record fraction and design frame, which keeps a picture and its body together.
 */
#include "game/elements/HvGameElement.h"

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "scene/Node.h"

void HvGameElement::update(float) {}

void HvGameElement::leaveStage() {
    if (view && view->getParent()) view->removeFromParent();
}

eng::Vec2 HvGameElement::centreInPixels(const Record& e) {
    return eng::Vec2(KrAppSettings::originalWidth() * e.x, KrAppSettings::originalHeight() * e.y);
}

b2Vec2 HvGameElement::centreInMetres(const Record& e) {
    return b2Vec2(ptm(KrAppSettings::originalWidth() * e.x), ptm(KrAppSettings::originalHeight() * e.y));
}

b2Vec2 HvGameElement::halfExtentsInMetres(const Record& e) {
    // Halved because SetAsBox() takes half extents.
    return b2Vec2(ptm(KrAppSettings::originalWidth() * e.w) * 0.5f, ptm(KrAppSettings::originalHeight() * e.h) * 0.5f);
}

float HvGameElement::rotationOfBodyAngle(float radians) {
    // The sign flips with the direction of turning: a body angle of pi / 2 becomes -90.
    return static_cast<float>(radiansToDegrees(-static_cast<double>(radians)));
}

void HvGameElement::scaleToSize(eng::Node* sprite, float width, float height) {
    const eng::Size& size = sprite->getContentSize();
    // Each axis is scaled on its own, so the picture's proportions may change.
    sprite->setScaleX(width / size.width);
    sprite->setScaleY(height / size.height);
}

b2Body* HvGameElement::makeBody(b2World* world, b2BodyType type, const b2Vec2& position, float angle) {
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.angle = angle;
    return world->CreateBody(&def);
}

void HvGameElement::addSolidBox(b2Body* body, const b2Vec2& halfExtents, float density, float friction,
                                float restitution) {
    b2PolygonShape box;
    box.SetAsBox(halfExtents.x, halfExtents.y);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = density;
    fixture.friction = friction;
    fixture.restitution = restitution;
    fixture.filter =
        HvCollision::filter(HvCollision::SOLID, HvCollision::PROJECTILE | HvCollision::HANGED_MAN | HvCollision::SOLID);
    // Box2D copies the shape and the definition, so both can live on the stack.
    body->CreateFixture(&fixture);
}

eng::Texture2D* HvGameElement::tilingTexture(const char* file) {
    eng::Texture2D* texture = eng::TextureCache::instance().addImage(file);
    // The setting belongs to the cached texture and so reaches other sprites that share it.
    texture->setTexParameters({eng::kGlLinear, eng::kGlLinear, eng::kGlRepeat, eng::kGlRepeat});
    return texture;
}

b2Body* HvGameElement::makeSensorBox(b2World* world, const Record& e, uint16_t category, const HvBodyOwner& owner) {
    b2Body* sensor = makeBody(world, b2_staticBody, centreInMetres(e));
    b2PolygonShape box;
    const b2Vec2 half = halfExtentsInMetres(e);
    box.SetAsBox(half.x, half.y);
    b2FixtureDef fixture;
    fixture.shape = &box;
    // A sensor reports contacts without pushing back, so a projectile flies on through it.
    fixture.isSensor = true;
    fixture.filter = HvCollision::filter(category, HvCollision::PROJECTILE);
    sensor->CreateFixture(&fixture);
    owner.attach(sensor);
    return sensor;
}
