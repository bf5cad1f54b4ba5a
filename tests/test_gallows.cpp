/*
 * Checks what building a gallows beam or post adds to a Box2D world and to a scene node. Each test
 * builds elements from level records through HvGameElement::make, then reads the results back from
 * the world's body list and the parent's children instead of from the element, which hands out
 * neither a view nor a body. Children are looked up by index, so the order in which an element
 * adds its pictures is part of what is tested. The last test steps the world to see that the beam
 * really holds a falling body.
 */
#include <cmath>

#include "KrUnits.h"
#include "game/elements/HvHangetsBottom.h"
#include "game/elements/HvHangetsTop.h"
#include "scene/Sprite.h"
#include "support/ElementChecks.h"
#include "support/HeadlessTest.h"

namespace {

using Record = HvLevelDefinition::HvLevelElement;

// GoogleTest builds a new fixture object for each test, so world starts with no bodies and parent
// with no children; the exact counts in the tests rely on that.
class GallowsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        parent = eng::Node::create();
        // This hold is paired with the release in TearDown, so parent lasts for the whole test
        // body.
        parent->retain();
    }
    void TearDown() override {
        parent->release();
        HeadlessTest::TearDown();
    }

    // The count is a non-fatal check because ASSERT macros need a function that returns void.
    b2Body* onlyBody() {
        EXPECT_EQ(world.GetBodyCount(), 1);
        return world.GetBodyList();
    }
    eng::Sprite* child(size_t i) { return static_cast<eng::Sprite*>(parent->getChildren().at(i)); }

    // A static solid box of the record's size and place, the gallows' own material.
    void expectSolidBlock(b2Body* b, float cx, float cy, float w, float h, float angle) {
        EXPECT_EQ(b->GetType(), b2_staticBody);
        EXPECT_NEAR(b->GetPosition().x, cx * kMetresPerPixel, 1e-5f);
        EXPECT_NEAR(b->GetPosition().y, cy * kMetresPerPixel, 1e-5f);
        EXPECT_FLOAT_EQ(b->GetAngle(), angle);
        // No user data means that code holding the body cannot get back to an element from it.
        EXPECT_EQ(b->GetUserData().pointer, 0u);
        // A fatal failure inside a helper returns only from that helper. The wrapper ends this
        // function too, so the fixture is not read below when the check for a single one has
        // failed.
        ASSERT_NO_FATAL_FAILURE(expectOneFixture(b, {30.0f, 0.3f, 0.1f, 16, 28}));
        const b2Fixture* f = b->GetFixtureList();
        ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
        const auto* box = static_cast<const b2PolygonShape*>(f->GetShape());
        // Vertices are in body space, so the angle doesn't matter, and for a box centred on the
        // body the largest coordinates are its half extents: a 64 px beam gives 32 px in metres.
        float maxX = 0, maxY = 0;
        for (int i = 0; i < box->m_count; ++i) {
            maxX = std::max(maxX, box->m_vertices[i].x);
            maxY = std::max(maxY, box->m_vertices[i].y);
        }
        EXPECT_NEAR(maxX, w * kMetresPerPixel * 0.5f, 1e-5f);
        EXPECT_NEAR(maxY, h * kMetresPerPixel * 0.5f, 1e-5f);
    }

    b2World world{b2Vec2(0, -10)};
    eng::Node* parent = nullptr;
};

struct BeamCase {
    const char* name;
    float scaleX, scaleY, angle;
    bool flippedX, flippedY;
    // The expected side follows the sign of scaleX, with zero counted as right; a turned beam
    // expects no mount whatever its scale.
    int mountSide;  // -1 left end, +1 right end, 0 no mount
    float pictureWidth;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BeamCase; without it, failures would show raw bytes.
void PrintTo(const BeamCase& c, std::ostream* os) { *os << c.name; }

class GallowsBeamTest : public GallowsTest, public ::testing::WithParamInterface<BeamCase> {};

TEST_P(GallowsBeamTest, BodyPictureAndMount) {
    const BeamCase c = GetParam();
    // Place and size are fractions of a 640 by 480 area: 0.22 * 640 = 140.8, 0.65 * 480 = 312, 0.1
    // * 640 = 64 and 0.018 * 480 = 8.64. The scales don't enter the body's expected size, even
    // when scaleX is 0.
    const Record r(HvLevelDefinition::TYPE_HANGETS_TOP, 0.22f, 0.65f, 0.1f, 0.018f, c.scaleX, c.scaleY, c.angle, 0);
    auto top = HvGameElement::make<HvHangetsTop>(&world, parent, r);
    ASSERT_NE(top, nullptr);

    // Pictures take the record's degrees unchanged while the body takes negated radians, so 21
    // degrees becomes about -0.367.
    const float bodyAngle = static_cast<float>(-static_cast<double>(c.angle) * kPi / 180.0);
    expectSolidBlock(onlyBody(), 140.8f, 312.0f, 64.0f, 8.64f, bodyAngle);

    ASSERT_EQ(parent->getChildrenCount(), c.mountSide == 0 ? 1u : 2u);
    eng::Sprite* beam = child(0);
    EXPECT_NEAR(scaledWidth(beam), c.pictureWidth, 1e-3f);
    EXPECT_NEAR(scaledHeight(beam), 9.504f, 1e-3f);  // a tenth taller than the body
    // Turning upside down must show as a flip flag, not as a negative scale.
    EXPECT_GE(beam->getScaleY(), 0.0f);
    EXPECT_EQ(beam->isFlippedX(), c.flippedX);
    EXPECT_EQ(beam->isFlippedY(), c.flippedY);
    EXPECT_FLOAT_EQ(beam->getPositionX(), 140.8f);
    EXPECT_FLOAT_EQ(beam->getPositionY(), 312.0f);
    EXPECT_FLOAT_EQ(beam->getRotation(), c.angle);
    EXPECT_EQ(beam->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));

    if (c.mountSide != 0) {
        eng::Sprite* mount = child(1);
        EXPECT_EQ(mount->getScaleX(), mount->getScaleY());
        const float mountWidth = scaledWidth(mount);
        EXPECT_NEAR(mountWidth, 640 * 0.018f * 1.3f, 1e-4f);  // 14.976
        // With a centred mount, a factor of 0.5 would set it edge to edge with the beam; 0.485
        // makes them overlap by about 1.2 px. On the left this gives 140.8 - 78.976 * 0.485, about
        // 102.5.
        EXPECT_NEAR(mount->getPositionX(), 140.8f + c.mountSide * (64.0f + mountWidth) * 0.485f, 1e-3f);
        EXPECT_NEAR(mount->getPositionY(), 312.0f - scaledHeight(mount) * 0.15f, 1e-3f);
        EXPECT_FLOAT_EQ(mount->getRotation(), 0.0f);
    }

    EXPECT_EQ(top->getView(), nullptr);
    EXPECT_EQ(top->getBody(), nullptr);
    top->leaveStage();  // keeps no picture: the pictures it built stay
    EXPECT_EQ(parent->getChildrenCount(), c.mountSide == 0 ? 1u : 2u);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(GallowsBeams, GallowsBeamTest,
                         ::testing::Values(BeamCase{"Level", 1, 1, 0, false, false, -1, 64.0f},
                                           BeamCase{"Mirrored", -1, 1, 0, true, false, +1, 64.0f},
                                           BeamCase{"UpsideDown", 1, -1, 0, false, true, -1, 64.0f},
                                           BeamCase{"Rotated", 1, 1, 21, false, false, 0, 64.0f},
                                           BeamCase{"RotatedMirrored", -1, 1, -15, true, false, 0, 64.0f},
                                           // a record without scaleX: no picture width, the mount on the right
                                           BeamCase{"NoScaleX", 0, 1, 0, false, false, +1, 0.0f}),
                         [](const ::testing::TestParamInfo<BeamCase>& info) { return std::string(info.param.name); });

TEST_F(GallowsTest, MirroredBeamKeepsTheSameBody) {
    auto a = HvGameElement::make<HvHangetsTop>(
        &world, parent, Record(HvLevelDefinition::TYPE_HANGETS_TOP, 0.22f, 0.65f, 0.1f, 0.018f, 1, 1, 0, 0));
    auto b = HvGameElement::make<HvHangetsTop>(
        &world, parent, Record(HvLevelDefinition::TYPE_HANGETS_TOP, 0.22f, 0.65f, 0.1f, 0.018f, -1, 1, 0, 0));
    ASSERT_EQ(world.GetBodyCount(), 2);
    b2Body* second = world.GetBodyList();  // newest first
    b2Body* first = second->GetNext();
    // Exact equality is fair here, since the two records differ only in the sign of scaleX.
    EXPECT_EQ(first->GetPosition(), second->GetPosition());
    EXPECT_EQ(first->GetAngle(), second->GetAngle());
    // the mount draws over its beam: beam, mount, beam, mount
    ASSERT_EQ(parent->getChildrenCount(), 4u);
    EXPECT_LT(child(1)->getPositionX(), 140.8f);
    EXPECT_GT(child(3)->getPositionX(), 140.8f);
}

// The mast is child 0 and the post's own picture child 1, so the picture draws over it. The mast
// takes only its width and x from the record: its height is the full 480, and its bottom anchor
// puts its foot at 33.6, so it ends at 513.6.
TEST_F(GallowsTest, PostStandsInFrontOfAFullHeightMast) {
    const Record r(HvLevelDefinition::TYPE_HANGETS_BOTTOM, 0.16f, 0.545f, 0.016f, 0.23f, 1, 1, 0, 0);
    auto post = HvGameElement::make<HvHangetsBottom>(&world, parent, r);
    expectSolidBlock(onlyBody(), 102.4f, 261.6f, 10.24f, 110.4f, 0.0f);

    ASSERT_EQ(parent->getChildrenCount(), 2u);
    eng::Sprite* mast = child(0);
    EXPECT_EQ(mast->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
    EXPECT_NEAR(scaledWidth(mast), 10.24f, 1e-4f);
    EXPECT_NEAR(scaledHeight(mast), 480.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mast->getPositionX(), 102.4f);
    EXPECT_FLOAT_EQ(mast->getPositionY(), 33.6f);  // the top of the standard ground

    eng::Sprite* picture = child(1);
    EXPECT_EQ(picture->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_NEAR(scaledWidth(picture), 10.24f, 1e-4f);
    EXPECT_NEAR(scaledHeight(picture), 110.4f, 1e-3f);
    EXPECT_FLOAT_EQ(picture->getPositionX(), 102.4f);
    EXPECT_FLOAT_EQ(picture->getPositionY(), 261.6f);
    EXPECT_FALSE(picture->isFlippedX());

    EXPECT_EQ(post->getView(), nullptr);
    EXPECT_EQ(post->getBody(), nullptr);
    post->leaveStage();
}

TEST_F(GallowsTest, BeamStopsAFallingBox) {
    auto top = HvGameElement::make<HvHangetsTop>(
        &world, parent, Record(HvLevelDefinition::TYPE_HANGETS_TOP, 0.22f, 0.65f, 0.1f, 0.018f, 1, 1, 0, 0));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Centred over the beam and above its top edge, so the crate drops straight onto the middle.
    def.position.Set(140.8f * kMetresPerPixel, 350 * kMetresPerPixel);
    b2Body* crate = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.2f, 0.2f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    // Box2D lets two fixtures touch only if each one's mask includes the other's category. 28 is
    // 16 + 8 + 4, so fixtures that both carry this pair collide.
    fixture.filter.categoryBits = 16;
    fixture.filter.maskBits = 28;
    crate->CreateFixture(&fixture);
    // 240 steps of 1/120 s make two seconds, time for the crate to land and settle before its
    // height is read.
    for (int i = 0; i < 240; ++i) world.Step(1.0f / 120.0f, 10, 10);
    // resting on top of the beam (top at 312 + 4.32 px)
    EXPECT_NEAR(crate->GetPosition().y, (316.32f * kMetresPerPixel) + 0.2f, 0.02f);
}

}  // namespace
