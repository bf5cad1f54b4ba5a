/*
 * Builds the solid pieces of a gallows from level records. init() makes a static Box2D body and
 * then passes the same record to the virtual addView(), which adds the pictures to the parent
 * node. The record gives positions and sizes as fractions of the original frame, so the drawing
 * code multiplies them by that frame's width and height. A static body does not move, so the
 * pictures are placed once and need no update.
 */
#include "game/elements/HvHangetsPart.h"

#include <cmath>

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "game/elements/HvHangetsBottom.h"
#include "game/elements/HvHangetsTop.h"
#include "scene/Sprite.h"

bool HvHangetsPart::init(b2World* world, eng::Node* parent, const Record& e) {
    // The record's angle is in degrees and goes unchanged to the beam's sprite; the body needs
    // radians with the opposite sign, so 90 becomes about -1.571.
    const float angle = static_cast<float>(degreesToRadians(-static_cast<double>(e.angle)));
    b2Body* b = makeBody(world, b2_staticBody, centreInMetres(e), angle);
    addSolidBox(b, halfExtentsInMetres(e), 30.0f, 0.3f, 0.1f);
    addView(parent, e);
    return true;
}

void HvHangetsTop::addView(eng::Node* parent, const Record& e) {
    const float frameW = KrAppSettings::originalWidth();
    const float frameH = KrAppSettings::originalHeight();

    eng::Sprite* beam = eng::Sprite::create("elements/hangetsTop.png");
    const eng::Size size = beam->getContentSize();
    // The scale's sign is dropped here because the flips below do the mirroring; keeping both
    // would mirror the beam twice.
    beam->setScaleX(std::fabs(e.scaleX) * frameW * e.w / size.width);
    // The picture is drawn a tenth taller than the body.
    beam->setScaleY(static_cast<float>(static_cast<double>(std::fabs(e.scaleY) * frameH * e.h / size.height) * 1.1));
    beam->setFlippedX(e.scaleX < 0);
    beam->setFlippedY(e.scaleY < 0);
    beam->setPosition(frameW * e.x, frameH * e.y);
    beam->setRotation(e.angle);
    parent->addChild(beam);

    // Only a level beam meets its post squarely enough to show the mount.
    if (e.angle != 0.0f) return;
    eng::Sprite* mount = eng::Sprite::create("elements/top_mast_mount.png");
    const eng::Size mountSize = mount->getContentSize();
    mount->setScale(static_cast<float>(static_cast<double>(frameW * e.h / mountSize.width) * 1.3));
    const float mountWidth = mountSize.width * mount->getScaleX();
    const float mountHeight = mountSize.height * mount->getScaleY();
    const double side = e.scaleX > 0 ? -1.0 : 1.0;  // the post stands at the unmirrored left end
    // With a frame 1000 wide, x 0.5, w 0.2 and a mount 40 wide, the offset is 240 * 0.485 = 116.4,
    // so an unmirrored beam gets its mount at 383.6, just beyond its end at 400.
    const double x = static_cast<double>(frameW * e.x) + static_cast<double>(frameW * e.w + mountWidth) * 0.485 * side;
    const double y = static_cast<double>(beam->getPositionY()) - static_cast<double>(mountHeight) * 0.15;
    mount->setPosition(static_cast<float>(x), static_cast<float>(y));
    parent->addChild(mount);
}

void HvHangetsBottom::addView(eng::Node* parent, const Record& e) {
    const float frameW = KrAppSettings::originalWidth();
    const float frameH = KrAppSettings::originalHeight();

    // Decoration only: the mast rises from the top of the ground through the whole frame.
    eng::Sprite* mast = eng::Sprite::create("elements/mast_body.png");
    const eng::Size mastSize = mast->getContentSize();
    // With the anchor at the bottom centre, the position below is the mast's foot: in a frame 1000
    // high it reaches from 70 to 1070.
    mast->setAnchorPoint(eng::Vec2(0.5f, 0.0f));
    mast->setScaleY(frameH / mastSize.height);
    mast->setScaleX(frameW * e.w / mastSize.width);
    mast->setPosition(frameW * e.x, static_cast<float>(static_cast<double>(frameH) * 0.07));
    parent->addChild(mast);

    eng::Sprite* post = eng::Sprite::create("elements/hangetsBottom.png");
    const eng::Size size = post->getContentSize();
    post->setScaleX(e.scaleX * frameW * e.w / size.width);
    post->setScaleY(e.scaleY * frameH * e.h / size.height);
    post->setPosition(frameW * e.x, frameH * e.y);
    parent->addChild(post);
}
