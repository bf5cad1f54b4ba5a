/*
 * Turns a finger's distance and angle into the cannon's rotation and a launch vector, and draws
 * the aiming arrow. onTouchBegan() creates the three arrow pieces, updateShotVec() stretches them
 * and passes angle and power to pinAim(), and onTouchEnded() announces the shot before dropping
 * them. updateShotVec() and fingerDistanceForPower() read the pieces, so they may run only between
 * the start of an aim and its end; pinAim() needs none of them.
 */
#include "game/elements/HvBow.h"

#include <cmath>
#include <new>

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "actions/Action.h"
#include "game/KrGameScene.h"
#include "scene/Sprite.h"

// Applied to the design frame's width in init(), where it sets the length of the barrel picture:
// 64 pixels on a frame 640 wide.
const float HvBow::BOW_HEIGHT_RATIO = 0.1f;
const float HvBow::MIN_BOW_POWER = 5.0f;
const float HvBow::MAX_BOW_POWER = 25.0f;
const float HvBow::MAGIC_POWER_KOEF = 0.8f;
const std::string HvBow::EVENT_FIRE = "fire";

namespace {
float scaledWidth(const eng::Node* n) { return n->getContentSize().width * n->getScaleX(); }
float scaledHeight(const eng::Node* n) { return n->getContentSize().height * n->getScaleY(); }
}  // namespace

HvBow* HvBow::create() { return eng::createAutoreleased(new (std::nothrow) HvBow()); }

bool HvBow::init() {
    if (!Node::init()) return false;
    cannon = eng::Sprite::create("elements/cannon.png");
    cannon->setAnchorPoint(eng::Vec2(0.36f, 0.5f));  // the trunnions
    cannon->setScale(KrAppSettings::originalWidth() / cannon->getContentSize().width * BOW_HEIGHT_RATIO);
    cannon->setRotation(-90);  // the barrel (+x of the picture) along our +y
    aimLayer = eng::Node::create();
    addChild(aimLayer);
    addChild(cannon);
    return true;
}

void HvBow::onTouchBegan() {
    aiming = true;
    // The cannon is rotated a quarter turn, so its picture height is its thickness.
    const float pieceWidth = scaledHeight(cannon) * 0.5f;
    auto makePiece = [&](const char* file) {
        eng::Sprite* piece = eng::Sprite::create(file);
        piece->setAnchorPoint(eng::Vec2(0.5f, 0));
        // Makes 0.4 of the picture's width equal half the cannon's thickness, so a whole piece is
        // 1.25 times as wide as the cannon is thick.
        piece->setScale(pieceWidth / (piece->getContentSize().width * 0.4f));
        return piece;
    };
    aimTail = makePiece("a_1.png");
    aimBody = makePiece("a_2.png");
    aimHead = makePiece("a_3.png");
    aimTail->setPosition(0, scaledWidth(cannon) * 0.5f);
    aimLayer->addChild(aimTail);
    aimBody->setPosition(0, aimTail->getPositionY() + scaledHeight(aimTail));
    aimLayer->addChild(aimBody);
    aimHead->setPosition(0, aimBody->getPositionY() + scaledHeight(aimBody));
    aimLayer->addChild(aimHead);
    if (KrAppSettings::instance()->isTrajectoryEnabled())
        for (eng::Sprite* piece : {aimTail, aimBody, aimHead}) piece->setOpacity(0);  // the preview shows instead
}

void HvBow::updateShotVec(float length, float angle) {
    const float bodyHeight = aimBody->getContentSize().height;
    // The end pieces count with their unscaled picture heights; the rest is the body's share,
    // never less than its own picture height.
    float l = length - aimTail->getContentSize().height - aimHead->getContentSize().height;
    if (bodyHeight > l) l = bodyHeight;
    const double reach = KrAppSettings::visibleSize().height * 0.3;
    // Full power is reached at 30 % of the window's height: in a window 720 high the reach is 216,
    // so a body share of 108 gives 0.5.
    power = static_cast<float>(l / reach);
    if (power > 1) {
        power = 1;
        l = static_cast<float>(1 * reach);
    } else if (static_cast<double>(power) < 0.3) {
        power = 0.3f;
    }
    float k = 1;
    // l is in screen pixels, so it is divided by the scales of the aim layer and its ancestors to
    // get the body's local length.
    for (const eng::Node* n = aimLayer; n; n = n->getParent()) k *= n->getScale();
    aimBody->setScaleY(l / k / bodyHeight);
    aimHead->setPositionY(aimBody->getPositionY() + scaledHeight(aimBody));
    pinAim(angle, power);
}

void HvBow::pinAim(float angle, float pinnedPower) {
    power = pinnedPower;
    aimAngle = angle;
    // Nodes turn clockwise from straight up: an angle of 90 degrees gives rotation 0, and an angle
    // of 0 gives 90.
    setRotation(static_cast<float>(radiansToDegrees(-static_cast<double>(angle)) + 90.0));
    shotVec = b2Vec2(cosf(angle), sinf(angle));
    recalcShotVec();
}

float HvBow::fingerDistanceForPower(float power) const {
    // updateShotVec backwards: the arrow's two ends, then the body's share of the reach.
    const double reach = KrAppSettings::visibleSize().height * 0.3;
    // Undoes only the unclamped part of updateShotVec(), so it holds for powers from 0.3 to 1
    // whose body share is not below the picture's height.
    return static_cast<float>(power * reach) + aimTail->getContentSize().height + aimHead->getContentSize().height;
}

float HvBow::getAimDegrees() const {
    // Undoes pinAim()'s conversion, then wraps: a rotation of 135 gives -45, and one of 270 gives
    // 180 rather than -180.
    float angle = 90.0f - getRotation();
    while (angle > 180) angle -= 360;
    while (angle <= -180) angle += 360;
    return angle;
}

float HvBow::launchSpeed(float power) {
    // Power 0.3 gives (5 + 6) * 0.8 = 8.8 and power 1 gives 20.
    return (MIN_BOW_POWER + power * (MAX_BOW_POWER - MIN_BOW_POWER)) * MAGIC_POWER_KOEF;
}

void HvBow::recalcShotVec() {
    // Back to unit length first, so that repeated calls do not multiply the speeds together.
    shotVec.Normalize();
    shotVec *= launchSpeed(power);
}

void HvBow::onTouchEnded() {
    aiming = false;
    // Fired while shotVec, power and the arrow pieces are still in place, but with aiming already
    // false.
    dispatchEvent(EVENT_FIRE);
    aimLayer->removeAllChildren();
    aimTail = aimBody = aimHead = nullptr;
    showShotAnim();
}

void HvBow::cancelAim() {
    if (!aiming) return;
    aiming = false;
    aimLayer->removeAllChildren();
    aimTail = aimBody = aimHead = nullptr;
}

void HvBow::showShotAnim() {
    eng::Sprite* flash = eng::Sprite::create("shot_anim/1.png");
    eng::Animation* animation = eng::Animation::createWithFiles(
        {"shot_anim/2.png", "shot_anim/3.png", "shot_anim/4.png", "shot_anim/5.png"}, 0.075f);
    const float sceneScale = KrGame::instance() ? KrGame::instance()->getSceneScale() : 1.0f;
    // A tenth of the window's height on screen; dividing by the scene's scale cancels the
    // enlargement the flash inherits.
    flash->setScale(KrAppSettings::visibleSize().height * 0.1f / flash->getContentSize().height / sceneScale);
    flash->setPosition(0, scaledWidth(cannon) * 0.7f);  // on the barrel, turning with us
    addChild(flash);
    flash->runAction(eng::Sequence::create({eng::Animate::create(animation), eng::RemoveSelf::create()}));
}
