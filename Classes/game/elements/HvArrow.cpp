#include "game/elements/HvArrow.h"

#include <algorithm>
#include <cmath>

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "game/KrGameScene.h"
#include "game/elements/HvGameElement.h"
#include "scene/Sprite.h"

const float HvArrow::CANNON_BALL_VIEW_RADIUS = 5.0f;
const float HvArrow::CANNON_BALL_VIEW_SCALE = 2.0f;

std::unique_ptr<HvArrow> HvArrow::create(b2World* world, b2Vec2 position, float angle) {
    std::unique_ptr<HvArrow> arrow(new HvArrow());
    arrow->init(world, position, angle);
    return arrow;
}

bool HvArrow::init(b2World* world, b2Vec2 position, float angle) {
    view = eng::Sprite::create("elements/bullet.png");
    view->retain();  // the scene adds it to the game layer; we keep it until we die
    view->setRotation(-90);
    const float size = CANNON_BALL_VIEW_RADIUS * CANNON_BALL_VIEW_SCALE;
    HvGameElement::scaleToSize(view, size, size);

    body = HvGameElement::makeBody(world, b2_dynamicBody, position, angle);
    b2CircleShape ball;
    ball.m_radius = ptm(CANNON_BALL_VIEW_RADIUS);
    b2FixtureDef fixture;
    fixture.shape = &ball;
    fixture.density = 16.0f;
    fixture.friction = 0.5f;
    fixture.restitution = 0.1f;
    fixture.filter =
        HvCollision::filter(HvCollision::PROJECTILE, HvCollision::ROPE | HvCollision::HANGED_MAN | HvCollision::SOLID |
                                                         HvCollision::AUTO_LAUNCHER | HvCollision::AMMO_PACK);
    body->CreateFixture(&fixture);
    owner.attach(body);
    body->SetBullet(true);
    return true;
}

HvArrow::~HvArrow() {
    crossedRopes.clear();
    if (view) view->release();
}

void HvArrow::update() {
    if (!isHit && !sleeping) {
        const b2Vec2 v = body->GetLinearVelocity();
        body->SetTransform(body->GetPosition(), atan2f(v.y, v.x));
    }
    const b2Vec2 p = body->GetPosition();
    // Resting balls would otherwise stay bullets in the continuous collision pass, and balls
    // falling past the ground's end would fall for ever: either way the cost of a frame
    // would grow with every shot.
    if (sleeping && body->IsBullet() && !body->IsAwake()) body->SetBullet(false);
    if (p.y < -OUT_OF_PLAY_DEPTH && body->IsEnabled()) body->SetEnabled(false);
    view->setPosition(mtp(p));
    view->setRotation(static_cast<float>(radiansToDegrees(-static_cast<double>(body->GetAngle())) + 90.0));
}

void HvArrow::setIsHit(bool hit) {
    if (!isHit) isHit = hit;
}

void HvArrow::onStickIn() {
    // A ball rolling along a block touches it again and again; dividing without end takes the
    // mass to a denormal, Box2D's inertia to zero and the program down with its assertion.
    // The floor is two divisions down: lighter still, a man lying on the ball is torn apart.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        f->SetDensity(std::max(MIN_DENSITY, static_cast<float>(f->GetDensity() * 0.1)));
    body->ResetMassData();
    // A circle rolls for ever on a flat block; damping its spin lets it come to rest and sleep.
    body->SetAngularDamping(SPENT_ANGULAR_DAMPING);
    enableSleep();
}

void HvArrow::enableSleep() {
    sleeping = true;
    if (KrGame* game = KrGame::instance()) game->checkEnoughArrows();
}

void HvArrow::onRopeHit(const VRope* rope) { crossedRopes.insert(rope); }
