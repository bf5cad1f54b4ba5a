#include "game/elements/HvArrow.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "KrAppSettings.h"
#include "KrUnits.h"
#include "game/KrGameScene.h"
#include "game/elements/HvGameElement.h"
#include "scene/Sprite.h"

const float HvArrow::CANNON_BALL_VIEW_RADIUS = 5.0f;
const float HvArrow::CANNON_BALL_VIEW_SCALE = 2.0f;

namespace {

// How far (metres) a slab's box may reach above a ball lying on it: the polygon's skin and
// the little the solver lets the ball sink in.
constexpr float kRestingSlack = 0.02f;

// A static box with a flat top that starts behind `ball` (seen in direction `outward`) and
// lies below it: rolling or bouncing along it cannot turn a ball back, and it ends in a drop.
bool isSlabUnder(const b2Fixture* f, b2Vec2 ball, float radius, float outward) {
    const b2Body* b = f->GetBody();
    if (b->GetType() != b2_staticBody || b->GetAngle() != 0.0f || f->GetType() != b2Shape::e_polygon) return false;
    const auto* box = static_cast<const b2PolygonShape*>(f->GetShape());
    if (box->m_count != 4) return false;
    for (int i = 0; i < box->m_count; ++i)
        if (box->m_normals[i].x != 0.0f && box->m_normals[i].y != 0.0f) return false;
    const b2AABB& aabb = f->GetAABB(0);
    const float back = outward > 0 ? aabb.lowerBound.x : -aabb.upperBound.x;
    return back <= ball.x * outward && aabb.upperBound.y <= ball.y - radius + kRestingSlack;
}

// Looks for anything a ball beyond the screen's side could still meet out there.
class AnythingOutThere : public b2QueryCallback {
public:
    AnythingOutThere(const b2Body* ball, uint16_t mask, float radius, float outward)
        : _ball(ball), _mask(mask), _radius(radius), _outward(outward) {}
    bool ReportFixture(b2Fixture* f) override {
        if (f->GetBody() == _ball || !(f->GetFilterData().categoryBits & _mask)) return true;
        const b2Body* b = f->GetBody();
        const b2Vec2 p = _ball->GetPosition();
        if (b->GetType() == b2_staticBody) {
            // Static blocks wholly behind the ball stay behind it; a slab under it carries it out.
            const b2AABB& aabb = f->GetAABB(0);
            const float front = _outward > 0 ? aabb.upperBound.x : -aabb.lowerBound.x;
            if (front <= (p.x - _radius * _outward) * _outward) return true;
            if (isSlabUnder(f, p, _radius, _outward)) return true;
        }
        // A man, a crate, a sensor out there, or a block in the way.
        found = true;
        return false;
    }
    bool found = false;

private:
    const b2Body* _ball;
    uint16_t _mask;
    float _radius;
    float _outward;
};

}  // namespace

std::unique_ptr<HvArrow> HvArrow::create(b2World* world, b2Vec2 position, float angle) {
    std::unique_ptr<HvArrow> arrow(new (std::nothrow) HvArrow());
    if (!arrow || !arrow->init(world, position, angle)) return nullptr;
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
    const b2Vec2 p = body->GetPosition();
    // Resting balls would otherwise stay bullets in the continuous collision pass, and balls
    // falling past the ground's end would fall for ever: either way the cost of a frame
    // would grow with every shot.
    if (sleeping && body->IsBullet() && !body->IsAwake()) body->SetBullet(false);
    if (p.y < -OUT_OF_PLAY_DEPTH && body->IsEnabled()) body->SetEnabled(false);
    view->setPosition(mtp(p));
    // In flight the ball is drawn facing along its path; from its first hit on it turns with
    // its body, from the direction it last faced. Only the picture turns: setting a flying
    // ball's body angle every frame moved its proxy in the world's broadphase each time for
    // nothing (a circle's angle changes no contact), the largest cost of many balls in flight.
    float angle = body->GetAngle() + viewTurn;
    if (!isHit && !sleeping) {
        const b2Vec2 v = body->GetLinearVelocity();
        if (v.x != 0 || v.y != 0) angle = atan2f(v.y, v.x);
        viewTurn = angle - body->GetAngle();
    }
    view->setRotation(static_cast<float>(radiansToDegrees(-static_cast<double>(angle)) + 90.0));
}

bool HvArrow::hasLeftThePlay(float left, float right) const {
    const float radius = ptm(CANNON_BALL_VIEW_RADIUS);
    const b2Vec2 p = body->GetPosition();
    const float outward = p.x > right + radius ? 1.0f : (p.x < left - radius ? -1.0f : 0.0f);
    if (outward == 0) return false;
    // Gravity does not change the speed across, and neither does a flat slab, except through
    // friction, which trades speed for spin and keeps v - r w / 2 (a solid disc): where both
    // point outward the ball can neither be stopped nor turned on its way to the slab's end.
    const b2Vec2 v = body->GetLinearVelocity();
    const float rolling = v.x - 0.5f * radius * body->GetAngularVelocity();
    if (v.x * outward <= 0 || rolling * outward <= 0) return false;
    // Everything off the screen on that side: a man or crate out there might still come its way.
    const float edge = outward > 0 ? right : left;
    const float far = 1e6f;
    b2AABB region;
    region.lowerBound = b2Vec2(outward > 0 ? edge : -far, -far);
    region.upperBound = b2Vec2(outward > 0 ? far : edge, far);
    AnythingOutThere query(body, body->GetFixtureList()->GetFilterData().maskBits, radius, outward);
    body->GetWorld()->QueryAABB(&query, region);
    return !query.found;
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
    // Nothing else: a spent ball is neither welded nor stopped, it rolls and bounces on.
    enableSleep();
}

void HvArrow::enableSleep() {
    sleeping = true;
    if (KrGame* game = KrGame::instance()) game->checkEnoughArrows();
}

void HvArrow::onRopeHit(const VRope* rope) { crossedRopes.insert(rope); }
