/*
 * Builds a jointed figure hanging from a rope, shows it from the physics and ends its story as
 * saved or died. init() creates bodies, joints, rope and pictures in that order, and `parts` pairs
 * each body with its sprite for update() to copy the transforms. onHit() lowers the health for
 * arrows and for the clock in update() alike, while cutRope() saves a man who is still alive. Both
 * endings set `finished`, after which damage and further cuts are ignored and the health bar is
 * gone.
 */
#include "game/elements/HvHangedMan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "KrAppSettings.h"
#include "KrSoundManager.h"
#include "KrUnits.h"
#include "game/KrGameScene.h"
#include "scene/Sprite.h"
#include "vrope/HvRopeJoint.h"
#include "vrope/VRope.h"

const float HvHangedMan::ROPE_HEIGHT_RATIO = 0.06f;
const float HvHangedMan::MAN_HEIGHT_RATIO = 0.13f;
const float HvHangedMan::HEAD_HEIGHT_RATIO = 0.165f;
const float HvHangedMan::TORSO_HEIGHT_RATIO = 0.13f;
const float HvHangedMan::TORSO_WIDTH_RATIO = 0.2f;
const float HvHangedMan::UPPER_ARM_HEIGHT_RATIO = 0.21f;
const float HvHangedMan::LOWER_ARM_HEIGHT_RATIO = 0.21f;
const float HvHangedMan::ARM_WIDTH_RATIO = 0.07f;
const float HvHangedMan::UPPER_LEG_HEIGHT_RATIO = 0.23f;
const float HvHangedMan::LOWER_LEG_HEIGHT_RATIO = 0.23f;
const float HvHangedMan::LEG_WIDTH_RATIO = 0.07f;
// With no other loss, full health outlasts six hits (0.9 lost) and the seventh takes it below
// zero.
const float HvHangedMan::ARROW_DAMAGE = 0.15f;
const float HvHangedMan::HEALTH_TOTAL = 1.0f;
// On its own this needs 34 ticks to kill: 33 of them leave about 0.01, and the next goes below
// zero.
const float HvHangedMan::DAMAGE_PER_SECOND = 0.03f;
const std::string HvHangedMan::EVENT_SAVED = "saved";
const std::string HvHangedMan::EVENT_DIED = "died";
const eng::Color3B HvHangedMan::DEAD_COLOR(120, 124, 128);
const float HvHangedMan::DEAD_HEAD_DROOP_DEGREES = 55.0f;
const float HvHangedMan::DEAD_HEAD_DROOP_SECONDS = 0.6f;

namespace {
constexpr int kRopeSegments = 5;
// The rope joint is this much longer than the head's distance from the anchor.
constexpr float kRopeSlack = 1.1f;
constexpr int kRopeSpriteCapacity = 29;
// Body parts, and the one-pixel rope anchor and rope end, are all of this stuff.
constexpr float kPartDensity = 10.0f;
constexpr float kPartFriction = 0.4f;
constexpr float kPartRestitution = 0.3f;
constexpr float kAnchorRestitution = 0.3f;
constexpr float kRopeEndRestitution = 0.1f;
// The sideways impulse of the starting swing is drawn from [-kSwingRange / 2, kSwingRange / 2).
constexpr long kSwingRange = 30;
constexpr int kSkins = 2;
// The pictures are drawn 30 % larger than the bodies.
constexpr float kPictureOversize = 1.3f;
// The health bar: three head widths long, half a head width high; the green bar sits
// inside the red frame.
constexpr float kBarLengthInHeads = 3.0f;
constexpr float kBarHeightInHeads = 0.5f;
constexpr double kGreenBarWidthShare = 0.972;
constexpr double kGreenBarHeightShare = 0.832;

// Joint limits in degrees, the first body's side of the joint to the second's.
struct AngleRange {
    double lower, upper;
};
// Angles count from the pose in which init() builds the man, with all parts upright, so 0 is
// hanging straight. Left and right limits mirror each other: -85 to 130 on one shoulder is -130 to
// 85 on the other.
constexpr AngleRange kNeck{-40, 40};
constexpr AngleRange kLeftShoulder{-85, 130};
constexpr AngleRange kRightShoulder{-130, 85};
constexpr AngleRange kLeftElbow{-130, 10};
constexpr AngleRange kRightElbow{-10, 130};
constexpr AngleRange kSpine{-15, 15};
constexpr AngleRange kLeftHip{-25, 45};
constexpr AngleRange kRightHip{-45, 25};
constexpr AngleRange kLeftKnee{-25, 115};
constexpr AngleRange kRightKnee{-115, 25};
// The upper torso's place in `parts` (the drawing order: legs, arms, torso, head).
constexpr size_t kUpperTorsoPart = 10;

b2FixtureDef bodyPartFixture(const b2Shape* shape) {
    b2FixtureDef fixture;
    // The definition only points at the shape, so the caller's shape must live until
    // CreateFixture() has run.
    fixture.shape = shape;
    fixture.density = kPartDensity;
    fixture.friction = kPartFriction;
    fixture.restitution = kPartRestitution;
    fixture.filter = HvCollision::filter(HvCollision::HANGED_MAN,
                                         HvCollision::PROJECTILE | HvCollision::HANGED_MAN | HvCollision::SOLID);
    return fixture;
}

b2Body* boxPart(b2World* world, const HvBodyOwner& man, const b2Vec2& centre, float halfWidth, float halfHeight) {
    b2Body* b = HvGameElement::makeBody(world, b2_dynamicBody, centre);
    b2PolygonShape box;
    // Takes halves, which is what init() computes for all its measures.
    box.SetAsBox(halfWidth, halfHeight);
    const b2FixtureDef fixture = bodyPartFixture(&box);
    b->CreateFixture(&fixture);
    man.attach(b);
    return b;
}

void limitedJoint(b2World* world, b2Body* a, b2Body* b, const b2Vec2& anchor, AngleRange limits) {
    b2RevoluteJointDef joint;
    // The anchor is a world point. Local anchors and the zero angle are taken from where the
    // bodies stand at this moment, so they must be in place before they are joined.
    joint.Initialize(a, b, anchor);
    joint.enableLimit = true;
    joint.lowerAngle = static_cast<float>(degreesToRadians(limits.lower));
    joint.upperAngle = static_cast<float>(degreesToRadians(limits.upper));
    world->CreateJoint(&joint);
}

// A body of one design pixel square: rope anchors and rope ends.
b2Body* pixelBody(b2World* world, b2BodyType type, const b2Vec2& at, float restitution, const b2Filter& filter) {
    b2Body* b = HvGameElement::makeBody(world, type, at);
    b2PolygonShape box;
    box.SetAsBox(ptm(1.0f), ptm(1.0f));
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = kPartDensity;
    fixture.friction = kPartFriction;
    fixture.restitution = restitution;
    fixture.filter = filter;
    b->CreateFixture(&fixture);
    return b;
}

// A cut rope's end, bumping into men and blocks only.
b2Body* ropeEnd(b2World* world) {
    return pixelBody(world, b2_dynamicBody, b2Vec2(0, 0), kRopeEndRestitution,
                     HvCollision::filter(HvCollision::SOLID, HvCollision::HANGED_MAN | HvCollision::SOLID));
}

eng::Sprite* partSprite(const char* pattern, int skin, float size, float widthRatio, float lengthRatio) {
    // The longest path made here has about 35 characters; snprintf would cut a longer one short
    // rather than run past the buffer.
    char file[64];
    std::snprintf(file, sizeof file, pattern, skin);
    eng::Sprite* sprite = eng::Sprite::create(file);
    const eng::Size content = sprite->getContentSize();
    // Width and length are fitted separately, so the picture takes the body's proportions whatever
    // its own are.
    sprite->setScaleX(size * widthRatio / content.width * kPictureOversize);
    sprite->setScaleY(size * lengthRatio / content.height * kPictureOversize);
    return sprite;
}

float scaledWidth(const eng::Node* node) { return node->getContentSize().width * node->getScaleX(); }
float scaledHeight(const eng::Node* node) { return node->getContentSize().height * node->getScaleY(); }
}  // namespace

// Defaulted here, where VRope is a complete type, as destroying the owned ropes requires.
HvHangedMan::HvHangedMan() = default;
HvHangedMan::~HvHangedMan() = default;

bool HvHangedMan::init(b2World* world, eng::Node* parent, const Record& e) {
    currentHealth = HEALTH_TOTAL;

    const float frameH = KrAppSettings::originalHeight();
    const float MH = frameH * MAN_HEIGHT_RATIO;
    // R is the head's radius; the other measures are half widths and half heights of torso, arm
    // and leg parts, all in metres.
    const float R = ptm(MH * HEAD_HEIGHT_RATIO) * 0.5f;
    const float TW = ptm(MH * TORSO_WIDTH_RATIO) * 0.5f;
    const float TH = ptm(MH * TORSO_HEIGHT_RATIO) * 0.5f;
    const float AW = ptm(MH * ARM_WIDTH_RATIO) * 0.5f;
    // Lower arms and legs reuse the upper ones' half heights, while their pictures use the LOWER
    // ratios. Change each pair together, or pictures and bodies will differ in length.
    const float AH = ptm(MH * UPPER_ARM_HEIGHT_RATIO) * 0.5f;
    const float LW = ptm(MH * LEG_WIDTH_RATIO) * 0.5f;
    const float LH = ptm(MH * UPPER_LEG_HEIGHT_RATIO) * 0.5f;
    // The record gives the hanging point; P is the head's centre below it.
    const float Px = ptm(KrAppSettings::originalWidth() * e.x);
    // A hanging point at 0.9 of a 480 high frame puts the head's centre at 0.84, or 403.2 pixels
    // up.
    const float Py = ptm(frameH * (e.y - ROPE_HEIGHT_RATIO));

    b2Body* headBody = makeBody(world, b2_dynamicBody, b2Vec2(Px, Py));
    {
        b2CircleShape circle;
        circle.m_radius = R;
        const b2FixtureDef fixture = bodyPartFixture(&circle);
        headBody->CreateFixture(&fixture);
        owner.attach(headBody);
    }
    // The parts are stacked downward: Py - R is the bottom of the head, where torso and arms
    // begin, Py - R - 5 * TH is the hips, and the knees lie 2 * LH further down.
    b2Body* upperTorso = boxPart(world, owner, b2Vec2(Px, Py - R - TH), TW, TH);
    b2Body* middleTorso = boxPart(world, owner, b2Vec2(Px, Py - R - 2 * TH), TW, TH);
    b2Body* lowerTorso = boxPart(world, owner, b2Vec2(Px, Py - R - 4 * TH), TW, TH);
    // Every man starts with a random sideways swing.
    const long swing = lrand48() % kSwingRange;
    // The draw gives whole numbers from -15 to 14, so a man can also get 0. Pushing at the centre
    // of mass gives this body no spin of its own; the joints made below carry the motion on to the
    // rest.
    lowerTorso->ApplyLinearImpulse(b2Vec2(static_cast<float>(swing - kSwingRange / 2), 0), lowerTorso->GetWorldCenter(),
                                   true);
    b2Body* leftUpperArm = boxPart(world, owner, b2Vec2(Px - TW - AW, Py - R - AH), AW, AH);
    b2Body* rightUpperArm = boxPart(world, owner, b2Vec2(Px + TW + AW, Py - R - AH), AW, AH);
    b2Body* leftLowerArm = boxPart(world, owner, b2Vec2(Px - TW - AW, Py - R - 3 * AH), AW, AH);
    b2Body* rightLowerArm = boxPart(world, owner, b2Vec2(Px + TW + AW, Py - R - 3 * AH), AW, AH);
    b2Body* leftUpperLeg = boxPart(world, owner, b2Vec2(Px - TW + LW, Py - R - 5 * TH - LH), LW, LH);
    b2Body* rightUpperLeg = boxPart(world, owner, b2Vec2(Px + TW - LW, Py - R - 5 * TH - LH), LW, LH);
    b2Body* leftLowerLeg = boxPart(world, owner, b2Vec2(Px - TW + LW, Py - R - 5 * TH - 3 * LH), LW, LH);
    b2Body* rightLowerLeg = boxPart(world, owner, b2Vec2(Px + TW - LW, Py - R - 5 * TH - 3 * LH), LW, LH);

    // The neck turns about the upper torso's centre, not its top edge, so the head swings on an
    // arm of R + TH.
    limitedJoint(world, upperTorso, headBody, b2Vec2(Px, Py - R - TH), kNeck);
    limitedJoint(world, upperTorso, leftUpperArm, b2Vec2(Px - TW - AW, Py - R), kLeftShoulder);
    limitedJoint(world, upperTorso, rightUpperArm, b2Vec2(Px + TW + AW, Py - R), kRightShoulder);
    limitedJoint(world, leftUpperArm, leftLowerArm, b2Vec2(Px - TW - AW, Py - R - 2 * AH), kLeftElbow);
    limitedJoint(world, rightUpperArm, rightLowerArm, b2Vec2(Px + TW + AW, Py - R - 2 * AH), kRightElbow);
    limitedJoint(world, upperTorso, middleTorso, b2Vec2(Px, Py - R - 2 * TH), kSpine);
    limitedJoint(world, middleTorso, lowerTorso, b2Vec2(Px, Py - R - 4 * TH), kSpine);
    limitedJoint(world, lowerTorso, leftUpperLeg, b2Vec2(Px - TW + LW, Py - R - 5 * TH), kLeftHip);
    limitedJoint(world, lowerTorso, rightUpperLeg, b2Vec2(Px + TW - LW, Py - R - 5 * TH), kRightHip);
    limitedJoint(world, leftUpperLeg, leftLowerLeg, b2Vec2(Px - TW + LW, Py - R - 5 * TH - 2 * LH), kLeftKnee);
    limitedJoint(world, rightUpperLeg, rightLowerLeg, b2Vec2(Px + TW - LW, Py - R - 5 * TH - 2 * LH), kRightKnee);

    // His own anchor at the hanging point; it collides with nothing.
    b2Body* anchor =
        pixelBody(world, b2_staticBody, b2Vec2(Px, Py + ptm(frameH * ROPE_HEIGHT_RATIO)), kAnchorRestitution,
                  HvCollision::filter(HvCollision::ROPE, HvCollision::HANGED_MAN | HvCollision::SOLID));
    // On a 480 high frame the head is 28.8 pixels below the anchor, which makes the rope about
    // 31.7 pixels long.
    const float ropeLength = kRopeSlack * (headBody->GetPosition() - anchor->GetPosition()).Length();
    b2DistanceJoint* joint =
        createRopeJoint(world, HvRopeJointDef{anchor, headBody, b2Vec2(0, 0), b2Vec2(0, 0), ropeLength, false});

    // Added before any body sprite, so the rope draws under the man.
    eng::SpriteBatchNode* ropeSheet = eng::SpriteBatchNode::create("vrope/rope.png", kRopeSpriteCapacity);
    auto rope = std::make_unique<VRope>(joint, ropeSheet, kRopeSegments);
    rope->addSensors(world);
    rope->setOwner(&owner);
    // The man owns his ropes, and update() moves whatever this list holds, including a lower piece
    // added by cutRope().
    ropes.push_back(std::move(rope));
    parent->addChild(ropeSheet);

    // Drawn once so that all parts match; picture files are numbered from 1, hence the added one.
    const int skin = static_cast<int>(lrand48() % kSkins) + 1;
    struct SpriteOf {
        b2Body* body;
        const char* picture;
        float widthRatio, lengthRatio;
        bool mirrored;
    };
    // The order of rows matters beyond drawing: the upper torso must stay at index
    // kUpperTorsoPart, counted from 0, and the head must stay last, since it is picked up with
    // back() below.
    const SpriteOf sprites[] = {
        {leftLowerLeg, "elements/hangedmen/lower_leg%d.png", LEG_WIDTH_RATIO, LOWER_LEG_HEIGHT_RATIO, false},
        {rightLowerLeg, "elements/hangedmen/lower_leg%d.png", LEG_WIDTH_RATIO, LOWER_LEG_HEIGHT_RATIO, false},
        {leftUpperLeg, "elements/hangedmen/upper_leg%d.png", LEG_WIDTH_RATIO, UPPER_LEG_HEIGHT_RATIO, false},
        {rightUpperLeg, "elements/hangedmen/upper_leg%d.png", LEG_WIDTH_RATIO, UPPER_LEG_HEIGHT_RATIO, false},
        {leftLowerArm, "elements/hangedmen/lower_hand%d.png", ARM_WIDTH_RATIO, LOWER_ARM_HEIGHT_RATIO, true},
        {rightLowerArm, "elements/hangedmen/lower_hand%d.png", ARM_WIDTH_RATIO, LOWER_ARM_HEIGHT_RATIO, false},
        {leftUpperArm, "elements/hangedmen/upper_hand%d.png", ARM_WIDTH_RATIO, UPPER_ARM_HEIGHT_RATIO, true},
        {rightUpperArm, "elements/hangedmen/upper_hand%d.png", ARM_WIDTH_RATIO, UPPER_ARM_HEIGHT_RATIO, false},
        {lowerTorso, "elements/hangedmen/lower_body%d.png", TORSO_WIDTH_RATIO, TORSO_HEIGHT_RATIO, false},
        {middleTorso, "elements/hangedmen/middle_body%d.png", TORSO_WIDTH_RATIO, TORSO_HEIGHT_RATIO, false},
        {upperTorso, "elements/hangedmen/upper_body%d.png", TORSO_WIDTH_RATIO, TORSO_HEIGHT_RATIO, false},
        {headBody, "elements/hangedmen/head%d.png", HEAD_HEIGHT_RATIO, HEAD_HEIGHT_RATIO, false},
    };
    for (const SpriteOf& s : sprites) {
        eng::Sprite* sprite = partSprite(s.picture, skin, MH, s.widthRatio, s.lengthRatio);
        // Left and right arms share one picture, and the left ones are flipped.
        if (s.mirrored) sprite->setFlippedX(true);
        parent->addChild(sprite);
        parts.emplace_back(s.body, sprite);
    }
    head = parts.back().second;

    // Includes the picture's 30 % oversize: a head of 10.3 pixels is drawn 13.4 wide, giving a bar
    // about 40 by 6.7.
    const float headWidth = scaledWidth(head);
    redBar = eng::Sprite::create("elements/hangedmen/hb_red3.png");
    redBar->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
    redBar->setScaleX(headWidth * kBarLengthInHeads / redBar->getContentSize().width);
    redBar->setScaleY(headWidth * kBarHeightInHeads / redBar->getContentSize().height);
    parent->addChild(redBar);

    greenBar = eng::Sprite::create("elements/hangedmen/hb_green3.png");
    // Anchored at its left end, so a falling health shortens the bar from the right.
    greenBar->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
    // Measured against the red bar as already scaled, so the red bar has to be sized first.
    greenBar->setScaleX(static_cast<float>(static_cast<double>(scaledWidth(redBar)) * kGreenBarWidthShare /
                                           static_cast<double>(greenBar->getContentSize().width)));
    greenBar->setScaleY(static_cast<float>(static_cast<double>(scaledHeight(redBar)) * kGreenBarHeightShare /
                                           static_cast<double>(greenBar->getContentSize().height)));
    // The scale for full health; update() multiplies from this value each frame, so the shrinking
    // never compounds.
    fullGreenScaleX = greenBar->getScaleX();
    parent->addChild(greenBar);
    return true;
}

void HvHangedMan::update(float dt) {
    // Both pointers are null once the man is saved or dead.
    if (redBar && greenBar) {
        // Follows the head as it was drawn last frame; it moves below.
        const eng::Vec2 at(head->getPositionX() + scaledWidth(head), head->getPositionY());
        redBar->setPosition(at);
        greenBar->setPosition(at);
        // Health starts at 1, so it serves directly as the share shown: after one hit, 0.85 of the
        // full length.
        greenBar->setScaleX(fullGreenScaleX * currentHealth);
    }
    for (const auto& rope : ropes) {
        rope->update(dt);
        rope->updateSprites();
    }
    for (const Part& part : parts) {
        const b2Vec2 p = part.first->GetPosition();
        part.second->setPosition(mtp(p));
        part.second->setRotation(rotationOfBodyAngle(part.first->GetAngle()));
    }
    // Has to follow the loop above, because showDeath() adds its offsets to the head position and
    // rotation just copied from the body.
    if (isDead()) showDeath(dt);
    if (!finished) {
        // Back from the slowed physics step to real time: the loss is per real second.
        damageClock += dt / KrGame::TIME_SCALE;
        if (damageClock > 1.0f) {
            // Taking one off instead of resetting keeps the remainder: a clock at 1.02 goes on
            // from 0.02. At most one tick is charged per call.
            damageClock -= 1.0f;
            onHit(DAMAGE_PER_SECOND);
        }
    }
}

void HvHangedMan::showDeath(float dt) {
    // Grows evenly and stops at the limit: after 0.3 real seconds the head has drooped 27.5 of its
    // 55 degrees.
    _droop = std::min(DEAD_HEAD_DROOP_DEGREES,
                      _droop + DEAD_HEAD_DROOP_DEGREES * (dt / KrGame::TIME_SCALE) / DEAD_HEAD_DROOP_SECONDS);
    // Only the picture droops: the bodies go on as before, so nothing else in the level
    // moves differently because a man died.
    const float share = _droop / DEAD_HEAD_DROOP_DEGREES;
    const float chestAngle = parts.size() > kUpperTorsoPart ? parts[kUpperTorsoPart].first->GetAngle() : 0.0f;
    const float sink = scaledHeight(head) * 0.3f * share;
    // (sin, -cos) of the chest's angle is the torso's own downward direction, so the head sinks
    // toward the chest even while the man swings. The full sink is 0.3 of the head picture's
    // height.
    head->setPosition(head->getPositionX() + std::sin(chestAngle) * sink,
                      head->getPositionY() - std::cos(chestAngle) * sink);
    // Adding the whole droop every frame does not pile up, since update() has just reset the
    // rotation from the body.
    head->setRotation(head->getRotation() + _droop);
}

// The damage is the same for every arrow, whatever its speed; the arrow itself is not looked at.
void HvHangedMan::onArrowHit(HvArrow*) { onHit(ARROW_DAMAGE); }

void HvHangedMan::onHit(float damage) {
    if (finished) return;
    if (!(currentHealth > 0)) return;
    currentHealth -= damage;
    if (currentHealth < 0) {
        // Set before the event goes out, so a listener that calls back into onHit() or cutRope()
        // finds the man already finished.
        finished = true;
        dispatchEvent(EVENT_DIED);
        removeHealthBar();
        for (const Part& part : parts) part.second->setColor(DEAD_COLOR);
        // Picks one of three sounds by adding 0 to 2, which relies on their values following one
        // another in the enum.
        KrSoundManager::instance()->playSound(
            static_cast<KrSoundManager::SoundType>(KrSoundManager::SOUND_DIED_0 + lrand48() % 3), false);
    }
}

void HvHangedMan::cutRope(VRope* rope, b2Body* sensor, b2World* world) {
    // A man already saved or dead keeps his rope as it is, so the saved event cannot follow a
    // death.
    if (finished) return;
    b2Body* first = ropeEnd(world);
    b2Body* second = ropeEnd(world);
    // When the cut yields a separate lower piece it joins the list and is updated and drawn from
    // then on; a null result adds nothing.
    if (std::unique_ptr<VRope> lower = rope->cutRopeInSensor(sensor, first, second)) ropes.push_back(std::move(lower));
    if (isAlive()) {
        // One of six sounds, again relying on consecutive enum values.
        KrSoundManager::instance()->playSound(
            static_cast<KrSoundManager::SoundType>(KrSoundManager::SOUND_SAVED_0 + lrand48() % 6), false);
        dispatchEvent(EVENT_SAVED);
        removeHealthBar();
        finished = true;
    }
}

void HvHangedMan::removeHealthBar() {
    if (greenBar) greenBar->removeFromParentAndCleanup(true);
    if (redBar) redBar->removeFromParentAndCleanup(true);
    // Cleared so that update() skips the bars and a second call does nothing.
    greenBar = nullptr;
    redBar = nullptr;
}
