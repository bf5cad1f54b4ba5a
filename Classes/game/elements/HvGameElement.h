#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <new>

#include "base/Types.h"
#include "game/HvBodyOwner.h"
#include "game/HvCollision.h"
#include "game/HvLevelHelper.h"

namespace eng {
class Node;
class Sprite;
class Texture2D;
}  // namespace eng

// A physical object of a level: knows its body (owned by the world) and the picture
// that shows it (owned by the node tree). The game scene owns the element itself.
class HvGameElement {
public:
    using Record = HvLevelDefinition::HvLevelElement;

    HvGameElement() = default;
    HvGameElement(const HvGameElement&) = delete;
    HvGameElement& operator=(const HvGameElement&) = delete;
    virtual ~HvGameElement() = default;

    // A T built from the record, its body in the world and its pictures under parent.
    template <typename T>
    // Null when init() fails, as every create() of the game does.
    static std::unique_ptr<T> make(b2World* world, eng::Node* parent, const Record& record) {
        std::unique_ptr<T> element(new (std::nothrow) T());
        if (!element || !element->init(world, parent, record)) return nullptr;
        return element;
    }

    virtual void update(float dt);
    virtual eng::Node* getView() { return view; }
    virtual b2Body* getBody() { return body; }
    // Takes the picture off the stage, at once or after a last animation, before the owner
    // deletes the element; does nothing for an element without a picture on stage.
    virtual void leaveStage();

    // --- conversions from level records (fractions of the 640 x 480 frame)
    static eng::Vec2 centreInPixels(const Record& e);
    static b2Vec2 centreInMetres(const Record& e);
    static b2Vec2 halfExtentsInMetres(const Record& e);
    // Node rotation (degrees clockwise) showing a body angle (radians counter-clockwise).
    static float rotationOfBodyAngle(float radians);
    // Scales a sprite so its content fills the given size (design pixels).
    static void scaleToSize(eng::Node* sprite, float width, float height);
    static b2Body* makeBody(b2World* world, b2BodyType type, const b2Vec2& position, float angle = 0);
    // A box fixture of the solid blocks (category 16, touching projectiles, men and blocks).
    static void addSolidBox(b2Body* body, const b2Vec2& halfExtents, float density, float friction, float restitution);
    // A static sensor box of the record's size that only projectiles touch.
    static b2Body* makeSensorBox(b2World* world, const Record& e, uint16_t category, const HvBodyOwner& owner);
    // A cached picture set to repeat, so that a sprite rectangle larger than it tiles it.
    static eng::Texture2D* tilingTexture(const char* file);

protected:
    eng::Node* view = nullptr;
    b2Body* body = nullptr;
};
