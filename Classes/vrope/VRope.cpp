/*
 * Simulates a rope as a chain of points joined by sticks, hung between the anchors of a Box2D
 * joint, and can split it in two. Each step copies the joint's anchors into the end points, moves
 * the inner points under gravity, relaxes the sticks and then drags the active sensor bodies
 * along; the physics bodies drive the chain, and the chain never pushes back on them. Sprites move
 * only when updateSprites is called, so it belongs after the step. Sticks, sprites and sensors are
 * matched by index, and a chain has one point more than it has sticks. A cut has to keep both
 * rules true for the two pieces.
 */
#include "vrope/VRope.h"

#include <algorithm>

#include "KrUnits.h"
#include "base/Log.h"
#include "game/HvCollision.h"
#include "render/Texture2D.h"
#include "scene/Sprite.h"
#include "vrope/HvRopeJoint.h"
#include "vrope/VPoint.h"
#include "vrope/VStick.h"

namespace {
// Each pass corrects one stick after another, and fixing one disturbs its neighbour, so several
// passes are needed for the error to spread along the chain. More passes give a stiffer rope at a
// higher cost per step.
constexpr int kRelaxationPasses = 4;

// Sprites lie along pointB -> pointA, the way the rope texture is drawn.
float stickRotation(const VStick* stick) {
    const eng::Vec2 v = stick->getPointA()->point() - stick->getPointB()->point();
    return -(v.angle() * kDegreesPerRadian);
}

// The picture is centred between the two points, unlike the stick's sensor, which sits on point B.
eng::Vec2 stickMidpoint(const VStick* stick) {
    return eng::Vec2::midpoint(stick->getPointA()->point(), stick->getPointB()->point());
}
}  // namespace

VRope::VRope(b2DistanceJoint* joint, eng::SpriteBatchNode* batch, int segmentCount)
    : spriteSheet(batch), ropeJoint(joint), segments(segmentCount) {
    // createRope divides the length by this count, so zero must not get through.
    ENG_ASSERT(segments > 0);
    createRope(anchorA(), anchorB(), joint->GetMaxLength() * kPixelsPerMetre);
}

// Takes over the points and sticks, which the giving rope must have dropped from its own lists,
// since both destructors delete what they hold. shortenRatio stays 0 here, so a reset lays the
// points out all the way to the far anchor.
VRope::VRope(b2DistanceJoint* joint, eng::SpriteBatchNode* batch, const std::vector<VPoint*>& pts,
             const std::vector<VStick*>& stks, const std::vector<eng::Sprite*>& spr)
    : numPoints(static_cast<int>(pts.size())),
      points(pts),
      sticks(stks),
      sprites(spr),
      spriteSheet(batch),
      ropeJoint(joint) {}

VRope::~VRope() {
    for (VPoint* p : points) delete p;
    for (VStick* s : sticks) delete s;
    points.clear();
    sticks.clear();
}

eng::Vec2 VRope::anchorA() const { return mtp(ropeJoint->GetAnchorA()); }
eng::Vec2 VRope::anchorB() const { return mtp(ropeJoint->GetAnchorB()); }

eng::Vec2 VRope::direction(const eng::Vec2& a, const eng::Vec2& b) {
    const eng::Vec2 d = b - a;
    // Ends on top of each other give no direction: let the rope hang straight down.
    if (d.x == 0.0f && d.y == 0.0f) return eng::Vec2(0.0f, -1.0f);
    return d.normalized();
}

// With length 90 and 10 segments, spacing is 9 but the points land 8.1 apart. The sticks take
// their rest length from that layout, so the relaxed chain measures 81, a tenth less than the
// joint allows.
void VRope::createRope(const eng::Vec2& a, const eng::Vec2& b, float length) {
    segmentLength = length / static_cast<float>(segments);
    numPoints = segments + 1;
    const float spacing = length / static_cast<float>(numPoints - 1);
    shortenRatio = 0.1f;
    const eng::Vec2 dir = direction(a, b);
    for (int i = 0; i < numPoints; ++i) {
        // Laid out a little short; the first update pins the last point to b.
        const eng::Vec2 at = a + dir * (static_cast<float>(i) * spacing * (1.0f - shortenRatio));
        auto* p = new VPoint();
        p->setPos(at.x, at.y);
        points.push_back(p);
    }
    // Must follow the placing of the points, because a stick measures its rest length when it is
    // built.
    for (int j = 0; j < numPoints - 1; ++j) sticks.push_back(new VStick(points[j], points[j + 1]));

    // Without a batch node the rope is still simulated and can be cut, but has no sprites.
    if (!spriteSheet) return;
    eng::Texture2D* texture = spriteSheet->getTexture();
    const float textureHeight = static_cast<float>(texture->getPixelsHigh());  // content scale 1
    for (VStick* stick : sticks) {
        // The picture is as wide as the full spacing while the stick rests at nine tenths of it,
        // so neighbouring pictures overlap and hide the joints between them.
        eng::Sprite* sprite = eng::Sprite::createWithTexture(texture, eng::Rect(0, 0, spacing, textureHeight));
        // The segment is longer than the picture: repeat it along the segment.
        sprite->getTexture()->setTexParameters({eng::kGlLinear, eng::kGlLinear, eng::kGlRepeat, eng::kGlRepeat});
        sprite->setPosition(stickMidpoint(stick));
        sprite->setRotation(stickRotation(stick));
        sprite->setScaleY(0.5f);
        spriteSheet->addChild(sprite);
        sprites.push_back(sprite);
    }
}

void VRope::update(float dt) { updateWithPoints(anchorA(), anchorB(), dt); }

void VRope::updateWithPoints(const eng::Vec2& a, const eng::Vec2& b, float dt) {
    points[0]->setPos(a.x, a.y);
    points[numPoints - 1]->setPos(b.x, b.y);
    // The end points are skipped: they follow the anchors, and gravity would pull them off.
    for (int i = 1; i < numPoints - 1; ++i) {
        points[i]->applyGravity(dt);
        points[i]->update();
    }
    relaxAndPlaceSensors();
}

void VRope::updateWithPoints(const eng::Vec2& a, const eng::Vec2& b, float gdx, float gdy) {
    points[0]->setPos(a.x, a.y);
    points[numPoints - 1]->setPos(b.x, b.y);
    for (int i = 1; i < numPoints - 1; ++i) {
        points[i]->applyGravityxdt(gdx, gdy);
        points[i]->update();
    }
    relaxAndPlaceSensors();
}

// The ends are not pinned again afterwards: the next step puts them back on the anchors.
void VRope::relaxAndPlaceSensors() {
    for (int pass = 0; pass < kRelaxationPasses; ++pass)
        for (VStick* stick : sticks) stick->contract();
    if (!sensorsActive) return;
    // After cutRopeInStick the sensors can outnumber the sticks while still active, so the shorter
    // list sets the limit.
    const size_t n = std::min(sensors.size(), sticks.size());
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 c = sticks[i]->getCenter();
        sensors[i]->SetTransform(b2Vec2(ptm(c.x), ptm(c.y)), 0.0f);
    }
}

void VRope::updateWithPreIntegratedGravity(float dt) {
    const eng::Vec2 g = VPoint::getGravity() * dt;
    updateWithPoints(anchorA(), anchorB(), g.x, g.y);
}

void VRope::updateWithPreIntegratedGravity(float dt, float gx, float gy) {
    updateWithPoints(anchorA(), anchorB(), gx * dt, gy * dt);
}

// The displacement is subtracted like gravity's, so pointing it away from the origin pulls
// the points toward it. Ends whose midpoint is the origin give no direction and no pull.
void VRope::updateWithPreIntegratedOriginGravity(float dt) {
    const eng::Vec2 a = anchorA();
    const eng::Vec2 b = anchorB();
    // With ends (0, 300) and (0, 100) the normalised vector is (0, -1); at dt 0.1 it is scaled by
    // -1 to (0, 1), and subtracting that moves the points down toward the origin.
    const eng::Vec2 g = ((a + b) * -0.5f).normalized() * (dt * -10.0f);
    updateWithPoints(a, b, g.x, g.y);
}

void VRope::reset() { resetWithPoints(anchorA(), anchorB()); }

// Spaces the points by the present distance between the ends, not by the rope's length. The sticks
// keep their rest lengths, so the following steps pull the chain back to its proper size.
void VRope::resetWithPoints(const eng::Vec2& a, const eng::Vec2& b) {
    // A single point (the lower piece of a rope cut at its last stick) has no gaps.
    const float spacing = numPoints > 1 ? a.distance(b) / static_cast<float>(numPoints - 1) : 0.0f;
    const eng::Vec2 dir = direction(a, b);
    for (int i = 0; i < numPoints; ++i) {
        const eng::Vec2 at = a + dir * (spacing * static_cast<float>(i) * (1.0f - shortenRatio));
        points[i]->setPos(at.x, at.y);
    }
}

void VRope::updateSprites() {
    if (!spriteSheet) return;
    const size_t n = std::min(sprites.size(), sticks.size());
    for (size_t i = 0; i < n; ++i) {
        sprites[i]->setPosition(stickMidpoint(sticks[i]));
        sprites[i]->setRotation(stickRotation(sticks[i]));
    }
}

void VRope::removeSprites() {
    for (eng::Sprite* sprite : sprites) sprite->removeFromParentAndCleanup(true);
    sprites.clear();
}

void VRope::addSensors(b2World* world) {
    sensorsActive = true;
    b2CircleShape circle;
    // Sensors rest 0.9 of a segment apart and reach 0.6 each way, so neighbours overlap and a ball
    // cannot slip between them.
    circle.m_radius = static_cast<float>(static_cast<double>(segmentLength) * 0.6 * kMetresPerPixelInDouble);
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.isSensor = true;
    fixture.filter = HvCollision::filter(HvCollision::ROPE, HvCollision::PROJECTILE);  // touched by balls only
    for (VStick* stick : sticks) {
        const b2Vec2 c = stick->getCenter();
        b2BodyDef def;
        // Box2D reports contacts only when at least one body is dynamic. Gravity is switched off
        // below because relaxAndPlaceSensors sets the position.
        def.type = b2_dynamicBody;
        def.position.Set(ptm(c.x), ptm(c.y));
        b2Body* sensor = world->CreateBody(&def);
        sensor->CreateFixture(&fixture);
        sensor->SetGravityScale(0.0f);
        sensors.push_back(sensor);
        _sensorOwner.attach(sensor);
    }
}

// Box2D forbids destroying bodies while the world is stepping, so this cannot be called from a
// contact callback.
void VRope::removeSensors(b2World* world) {
    sensorsActive = false;
    for (b2Body* sensor : sensors) world->DestroyBody(sensor);
    sensors.clear();
}

namespace {
// Where item stands in list; list.size() (after logging) when it is not there.
template <typename T>
size_t indexIn(const std::vector<T*>& list, const T* item, const char* notFound) {
    const size_t i = static_cast<size_t>(std::find(list.begin(), list.end(), item) - list.begin());
    if (i == list.size()) eng::log("%s", notFound);
    return i;
}
}  // namespace

std::unique_ptr<VRope> VRope::cutRopeInSensor(b2Body* sensor, b2Body* first, b2Body* second) {
    const size_t i = indexIn(sensors, sensor, "No such sensor in rope");
    if (i == sensors.size()) return nullptr;
    // A sensor left over from an earlier cut may belong to a stick that went with the
    // lower piece.
    if (i >= sticks.size()) {
        eng::log("No such sensor in rope");
        return nullptr;
    }
    sensorsActive = false;
    return cutBelow(i, first, second);
}

std::unique_ptr<VRope> VRope::cutRopeInStick(VStick* stick, b2Body* first, b2Body* second) {
    const size_t k = indexIn(sticks, stick, "No such stick in rope");
    return k == sticks.size() ? nullptr : cutBelow(k, first, second);
}

// Cutting 10 sticks at k = 3 gives c = 4: this rope keeps sticks 0 to 3 and points 0 to 3 plus a
// new end, and the lower piece gets sticks 4 to 9 and points 4 to 10. At the last stick the lower
// piece is a single point with no sticks. It changes joints, so the world must not be stepping.
std::unique_ptr<VRope> VRope::cutBelow(size_t k, b2Body* first, b2Body* second) {
    const size_t c = k + 1;

    std::vector<VStick*> lowerSticks(sticks.begin() + static_cast<std::ptrdiff_t>(c), sticks.end());
    sticks.erase(sticks.begin() + static_cast<std::ptrdiff_t>(c), sticks.end());
    std::vector<eng::Sprite*> lowerSprites;
    // There may be no sprites at all, and then an iterator at offset c would lie past the end.
    if (sprites.size() > c) {
        lowerSprites.assign(sprites.begin() + static_cast<std::ptrdiff_t>(c), sprites.end());
        sprites.erase(sprites.begin() + static_cast<std::ptrdiff_t>(c), sprites.end());
    }
    std::vector<VPoint*> lowerPoints(points.begin() + static_cast<std::ptrdiff_t>(c), points.end());
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(c), points.end());

    // The cut stick stays above and ends at a fresh point where the lower piece begins.
    const VPoint* cutPoint = lowerPoints.front();
    // Each rope deletes its own points, so the two pieces cannot share the one at the cut.
    auto* end = new VPoint();
    end->setPos(cutPoint->x, cutPoint->y);
    points.push_back(end);
    sticks[k]->setPointB(end);

    // Needs the old numPoints, so it comes before the update below. In the example it is 4 / 10,
    // and a 3 m joint becomes 1.2 m above and 1.8 m below.
    const float ratio = static_cast<float>(c) / static_cast<float>(numPoints - 1);
    numPoints = static_cast<int>(c) + 1;

    const b2Vec2 cutAt(cutPoint->x / kPixelsPerMetre, cutPoint->y / kPixelsPerMetre);
    b2World* world = first->GetWorld();
    const float maxLength = ropeJoint->GetMaxLength();

    second->SetTransform(cutAt, 0.0f);
    b2DistanceJoint* upper = createRopeJoint(
        world,
        HvRopeJointDef{ropeJoint->GetBodyA(), second, ropeJoint->GetLocalAnchorA(), b2Vec2(0, 0), maxLength * ratio});
    first->SetTransform(cutAt, 0.0f);
    b2DistanceJoint* lower =
        createRopeJoint(world, HvRopeJointDef{first, ropeJoint->GetBodyB(), b2Vec2(0, 0), ropeJoint->GetLocalAnchorB(),
                                              maxLength * (1.0f - ratio)});
    // The old joint goes last, because both new ones take their bodies, anchors and length from
    // it.
    world->DestroyJoint(ropeJoint);
    ropeJoint = upper;

    return std::make_unique<VRope>(lower, spriteSheet, lowerPoints, lowerSticks, lowerSprites);
}
