#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "base/Types.h"
#include "game/HvBodyOwner.h"

namespace eng {
class Sprite;
class SpriteBatchNode;
}  // namespace eng
class VPoint;
class VStick;

// The visible, cuttable rope between the two ends of a Box2D rope joint. A verlet chain
// follows the joint's anchors, one sprite draws each stick and one sensor body per stick
// tells when a projectile crosses it. Cutting replaces the joint by two that end at two
// small free bodies and splits the chain in two.
//
// Points are in screen units (metres x 30). The rope owns its points and sticks; its
// sprites belong to the batch node and its sensors and joint to the world.
class VRope {
public:
    // Lays a chain of `segments` sticks along the joint (the rope the game hangs men on).
    VRope(b2DistanceJoint* ropeJoint, eng::SpriteBatchNode* batch, int segments);
    // A rope made of pieces taken from another one; creates no sprite and no sensor.
    VRope(b2DistanceJoint* ropeJoint, eng::SpriteBatchNode* batch, const std::vector<VPoint*>& points,
          const std::vector<VStick*>& sticks, const std::vector<eng::Sprite*>& sprites);
    VRope(const VRope&) = delete;
    VRope& operator=(const VRope&) = delete;
    // Deletes points and sticks only: sprites stay with the batch node, sensors and the
    // joint with the world.
    virtual ~VRope();

    void createRope(const eng::Vec2& a, const eng::Vec2& b, float length);

    // One simulation step with the joint's current anchors as ends.
    void update(float dt);
    void updateWithPoints(const eng::Vec2& a, const eng::Vec2& b, float dt);
    // The same with the gravity displacement of one step given directly.
    void updateWithPoints(const eng::Vec2& a, const eng::Vec2& b, float gdx, float gdy);
    // Steps with the joint's anchors as ends and another gravity: the points' shared one, the
    // caller's, or a gravity of 10 toward the coordinate origin instead of downward.
    void updateWithPreIntegratedGravity(float dt);
    void updateWithPreIntegratedGravity(float dt, float gx, float gy);
    void updateWithPreIntegratedOriginGravity(float dt);

    // Lays the points out straight again between the joint's anchors (or a and b).
    void reset();
    void resetWithPoints(const eng::Vec2& a, const eng::Vec2& b);

    void updateSprites();
    void removeSprites();

    void addSensors(b2World* world);
    void removeSensors(b2World* world);

    // Returns the lower piece, or null (after logging) for a sensor of another rope.
    // The sensors stay, frozen, until removeSensors.
    std::unique_ptr<VRope> cutRopeInSensor(b2Body* sensor, b2Body* first, b2Body* second);
    // Cuts below `stick`: this rope keeps it and hangs from the anchor to `second`; the
    // returned rope runs from `first` to the far end.
    std::unique_ptr<VRope> cutRopeInStick(VStick* stick, b2Body* first, b2Body* second);

    // The record of what the rope belongs to (a man); a cut's lower piece has none.
    const HvBodyOwner* getOwner() const { return owner; }
    void setOwner(const HvBodyOwner* record) { owner = record; }
    template <typename T>
    T* ownerAs() const {
        return owner ? owner->as<T>() : nullptr;
    }

    int getNumPoints() const { return numPoints; }
    const std::vector<VPoint*>& getPoints() const { return points; }
    const std::vector<VStick*>& getSticks() const { return sticks; }
    const std::vector<b2Body*>& getSensors() const { return sensors; }
    const std::vector<eng::Sprite*>& getSprites() const { return sprites; }
    b2DistanceJoint* getRopeJoint() const { return ropeJoint; }
    bool areSensorsActive() const { return sensorsActive; }
    float getSegmentLength() const { return segmentLength; }

private:
    // Cuts below stick k (see cutRopeInStick).
    std::unique_ptr<VRope> cutBelow(size_t k, b2Body* first, b2Body* second);
    eng::Vec2 anchorA() const;
    eng::Vec2 anchorB() const;
    void relaxAndPlaceSensors();
    static eng::Vec2 direction(const eng::Vec2& a, const eng::Vec2& b);

    int numPoints = 0;
    std::vector<VPoint*> points;
    std::vector<VStick*> sticks;
    std::vector<b2Body*> sensors;
    std::vector<eng::Sprite*> sprites;
    eng::SpriteBatchNode* spriteSheet = nullptr;
    float shortenRatio = 0;
    b2DistanceJoint* ropeJoint = nullptr;
    bool sensorsActive = false;
    int segments = 0;
    float segmentLength = 0;
    const HvBodyOwner* owner = nullptr;
    HvBodyOwner _sensorOwner{this};  // the user data of every sensor
};
