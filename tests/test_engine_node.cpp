/*
 * Builds small node trees on a test stage and checks draw order, transforms, bounding boxes,
 * cascaded opacity and colour, enter and exit events, and lifetime. Where drawing, updates or
 * releases matter, a test calls stepFrames before it looks. A frame draws the stage, advances
 * scheduled updates and actions, and lets the autorelease pool drop its references. After that a
 * freshly created child is owned by its parent alone, so plain pointers held by a test stay valid
 * only while the node is in a tree or has been retained.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "scene/Node.h"
#include "scene/Sprite.h"
#include "support/StageTest.h"

using eng::Node;
using eng::Rect;
using eng::Sprite;
using eng::Vec2;

namespace {

class NodeTest : public StageTest {
protected:
    // Sprites with their own textures under one parent sprite, so the order of the
    // last frame's draw calls names the order in which they were drawn.
    struct Family {
        // The pointers here own nothing: after the first frame the tree alone keeps the sprites
        // alive, so parent and kids must not be used once the parent has been removed.
        Sprite* parent = nullptr;
        std::map<unsigned, std::string> names;  // texture handle -> name
        std::map<std::string, Sprite*> kids;
    };
    // Builds the whole family before it goes on stage. Names are single letters because drawOrder
    // joins them without separators: parent P with A at 0 and B at -1 reads as "BPA".
    Family makeFamily(const std::vector<std::pair<std::string, int>>& children) {
        Family f;
        f.parent = makeSprite(8, 8);
        f.names[f.parent->getTexture()->handle()] = "P";
        for (const auto& [name, z] : children) {
            Sprite* s = makeSprite(4, 4);
            f.names[s->getTexture()->handle()] = name;
            f.kids[name] = s;
            f.parent->addChild(s, z);
        }
        scene()->addChild(f.parent);
        return f;
    }
    // Draws one frame, so z changes made since the last one take effect, then turns each drawn
    // texture back into its name. The stage may hold only this family: at() throws on a texture
    // that is not in names.
    std::string drawOrder(const Family& f) {
        stepFrames(1);
        std::string out;
        for (unsigned t : drawnTextures()) out += f.names.at(t);
        return out;
    }
};

// Compares both axes with a small tolerance, since sine and cosine in float rarely give exact
// results. The label matters because a failure is reported at these lines, not at the caller's.
void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST_F(NodeTest, DrawOrderFollowsZThenArrivalWithNegativesBeforeTheParent) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> children;  // in the order they are added
        const char* drawn;
    };
    // The third case mixes everything: E (-2) comes first, then B and D (both -1) in the order
    // added, then the parent, then C (0) and A (1), which gives EBDPCA.
    const Case cases[] = {
        {"equal z keeps insertion order", {{"A", 0}, {"B", 0}, {"C", 0}}, "PABC"},
        {"lower z first", {{"A", 3}, {"B", 1}, {"C", 2}}, "PBCA"},
        {"negative z before the parent", {{"A", 1}, {"B", -1}, {"C", 0}, {"D", -1}, {"E", -2}}, "EBDPCA"},
        {"all behind", {{"A", -1}, {"B", -1}}, "ABP"},
    };
    for (const Case& c : cases) {
        Family f = makeFamily(c.children);
        EXPECT_EQ(drawOrder(f), c.drawn) << c.what;
        // Clears the stage for the next case. A family left behind would be drawn too, and its
        // textures are unknown to the next family's names.
        f.parent->removeFromParent();
    }
}

TEST_F(NodeTest, ReorderingWithSetLocalZOrderIsStable) {
    Family f = makeFamily({{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}});
    ASSERT_EQ(drawOrder(f), "PABCDE");
    // Each step: (child, new z) -> expected order. Among equal z, order of arrival rules,
    // however often the children were sorted before.
    const std::vector<std::tuple<std::string, int, std::string>> steps = {
        {"C", -1, "CPABDE"}, {"A", 2, "CPBDEA"}, {"E", 2, "CPBDAE"},
        {"C", 0, "PBCDAE"},  {"A", 0, "PABCDE"}, {"E", 0, "PABCDE"},
    };
    // Arrival means being added to the parent, not reaching a z value. When C returns from -1 to 0
    // it lands between B and D, its original place, and not behind D. The steps build on each
    // other, so their order matters.
    for (const auto& [name, z, want] : steps) {
        f.kids[name]->setLocalZOrder(z);
        EXPECT_EQ(drawOrder(f), want) << name << " to z " << z;
    }
}

TEST_F(NodeTest, ChildrenAreFoundByTagAndName) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    // The type of the third argument picks the overload: a number sets the tag, a string sets the
    // name.
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, "bee");
    parent->addChild(c);
    c->setTag(7);  // a second child with tag 7: the first one added is found
    c->setName("sea");
    scene()->addChild(parent);
    stepFrames(1);
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByName("bee"), b);
    EXPECT_EQ(parent->getChildByName("sea"), c);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildByName("nobody"), nullptr);
    EXPECT_EQ(a->getTag(), 7);
    EXPECT_EQ(b->getName(), "bee");
    // Removes just the first match, so c, which shares tag 7, is found next. The parent was the
    // last owner of a, so a must not be used from here on.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), c);
    EXPECT_EQ(parent->getChildrenCount(), 2u);
}

// One row of the transform table: the node's settings, then a point in the node's own space and
// where that point must land in its parent.
struct TransformCase {
    const char* what;
    Vec2 anchor;
    eng::Size size;
    Vec2 position;
    float scaleX, scaleY, rotation;
    Vec2 local, world;
};

TEST_F(NodeTest, TransformsPlaceLocalPointsInTheParent) {
    // A 100 x 50 node; "right middle" is (100, 25) locally. Rotation is clockwise in degrees.
    const TransformCase cases[] = {
        {"anchor places the node", {0.5f, 0.5f}, {100, 50}, {200, 100}, 1, 1, 0, {0, 0}, {150, 75}},
        {"zero anchor", {0, 0}, {100, 50}, {200, 100}, 1, 1, 0, {10, 5}, {210, 105}},
        {"scale about the anchor", {0.5f, 0.5f}, {100, 50}, {200, 100}, 2, 2, 0, {0, 0}, {100, 50}},
        {"rotation is clockwise", {0.5f, 0.5f}, {100, 50}, {200, 100}, 1, 1, 90, {100, 25}, {200, 50}},
        {"negative rotation is counter-clockwise",
         {0.5f, 0.5f},
         {100, 50},
         {200, 100},
         1,
         1,
         -90,
         {100, 25},
         {200, 150}},
        {"scale before rotation", {0.5f, 0.5f}, {100, 50}, {200, 100}, 2, 3, 90, {100, 50}, {275, 0}},
        {"top-right anchor", {1, 1}, {100, 50}, {0, 0}, 1, 1, 180, {0, 0}, {100, 50}},
    };
    for (const TransformCase& c : cases) {
        Node* n = Node::create();
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setPosition(c.position);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        // Asked before the node has a parent, so this result depends on the node's own settings
        // alone.
        expectNear(n->getNodeToParentTransform().apply(c.local), c.world, c.what);
        scene()->addChild(n);
        // The scene adds no transform of its own, so world space equals parent space here and the
        // same expected point serves both checks. The next line runs the inverse.
        expectNear(n->convertToWorldSpace(c.local), c.world, c.what);
        expectNear(n->convertToNodeSpace(c.world), c.local, c.what);
        n->removeFromParent();
    }
}

TEST_F(NodeTest, NestedTransformsComposeAndRoundTrip) {
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScale(2);
    outer->setRotation(90);
    Node* inner = Node::create();
    inner->setContentSize(eng::Size(20, 10));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setPosition(10, 0);
    inner->setRotation(-90);  // undoes the outer rotation
    outer->addChild(inner);
    scene()->addChild(outer);
    // Inner's centre sits at outer (10, 0) -> scaled (20, 0) -> turned clockwise (0, -20).
    expectNear(inner->convertToWorldSpace(Vec2(10, 5)), Vec2(100, 80), "centre");
    // Both rotations cancel, the scale stays: +x of inner is +x on screen, twice as long.
    expectNear(inner->convertToWorldSpace(Vec2(20, 5)), Vec2(120, 80), "right edge");
    // Points outside inner's 20 x 10 box are included, because conversion is not limited to the
    // content area. Inner is tested from local to world and back, outer from world to local and
    // back.
    const Vec2 points[] = {{0, 0}, {3.5f, -7}, {20, 10}, {-100, 250}};
    for (Vec2 p : points) {
        expectNear(inner->convertToNodeSpace(inner->convertToWorldSpace(p)), p, "inner round trip");
        expectNear(outer->convertToWorldSpace(outer->convertToNodeSpace(p)), p, "outer round trip");
    }
}

TEST_F(NodeTest, BoundingBoxIsTheParentSpaceExtent) {
    struct Case {
        const char* what;
        float scale, rotation;
        Rect box;
    };
    const float diag = (100 + 50) * std::sqrt(0.5f);  // 45 degrees: each side projects on both axes
    // At 45 degrees both extents are 150 * 0.7071, about 106.07. Centred on (200, 100), that box
    // starts near (146.97, 46.97). The quarter turn makes it 50 wide and 100 high, so it starts at
    // (175, 50).
    const Case cases[] = {
        {"plain", 1, 0, Rect(150, 75, 100, 50)},
        {"scaled", 2, 0, Rect(100, 50, 200, 100)},
        {"quarter turn swaps the sides", 1, 90, Rect(175, 50, 50, 100)},
        {"eighth turn", 1, 45, Rect(200 - diag / 2, 100 - diag / 2, diag, diag)},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(eng::Size(100, 50));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(200, 100);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        // The node is never put on stage: the box comes from its own size, anchor and transform.
        const Rect b = n->getBoundingBox();
        EXPECT_NEAR(b.origin.x, c.box.origin.x, 1e-3f) << c.what;
        EXPECT_NEAR(b.origin.y, c.box.origin.y, 1e-3f) << c.what;
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3f) << c.what;
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3f) << c.what;
    }
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    Sprite* parent = makeSprite(8, 8);
    Sprite* child = makeSprite(8, 8);
    Sprite* grandchild = makeSprite(8, 8);
    parent->addChild(child);
    child->addChild(grandchild);
    scene()->addChild(parent);

    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "no cascade by default";
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "enabling cascades the current opacity";
    child->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "the child does not cascade itself";
    // The flag sits on the node that passes its value down, so each level must opt in. The
    // grandchild now takes the child's displayed 64, not the child's own 128.
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    parent->setOpacity(0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
    parent->setOpacity(128);

    Sprite* late = makeSprite(8, 8);
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128) << "a child added later takes the cascade";

    parent->setCascadeColorEnabled(true);
    parent->setColor(eng::Color3B(255, 0, 128));
    child->setColor(eng::Color3B(128, 255, 255));
    // Colour multiplies per channel: red 128 * 255 / 255 = 128, green 255 * 0 / 255 = 0, blue 255
    // * 128 / 255 = 128.
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(128, 0, 128));
    EXPECT_EQ(grandchild->getDisplayedColor(), eng::Color3B::WHITE) << "the child does not cascade colour";

    // What the sprites hand to the renderer: parent, child, grandchild, late.
    stepFrames(1);
    // A child's whole subtree is drawn before its next sibling, which puts late after grandchild.
    // The size assertion guards the indexing below.
    const auto quads = drawnQuads();
    ASSERT_EQ(quads.size(), 4u);
    const uint8_t alphas[] = {128, 64, 64, 128};
    for (size_t i = 0; i < 4; ++i)
        for (const eng::Vertex& v : {quads[i].bl, quads[i].br, quads[i].tl, quads[i].tr})
            EXPECT_EQ(v.a, alphas[i]) << "quad " << i;
    EXPECT_EQ(quads[1].bl.r, 128);
    // The child's own green is 255, so a zero here proves that the displayed colour, not the
    // node's own, reaches the vertices.
    EXPECT_EQ(quads[1].bl.g, 0);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "disabling gives children their own opacity back";
    // The child still cascades its own 128 to the grandchild, whose own opacity is 255.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, ChildrenEnterAndExitWithTheStage) {
    std::vector<std::string>& log = stageLog();
    Probe* a = Probe::create(nullptr, &log, "a");
    Probe* b = Probe::create(nullptr, &log, "b");
    a->addChild(b);
    EXPECT_TRUE(log.empty()) << "nothing enters off stage";
    // Adding a brings its subtree on stage at once, with no frame in between. The log expects the
    // child b to enter before a, while on exit the parent comes first and then its children in
    // order.
    scene()->addChild(a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    Probe* c = Probe::create(nullptr, &log, "c");
    a->addChild(c);
    EXPECT_TRUE(c->isRunning()) << "added to a running parent";
    EXPECT_EQ(log, (std::vector<std::string>{"b:enter", "a:enter", "c:enter"}));
    log.clear();
    a->removeFromParent();
    EXPECT_FALSE(b->isRunning());
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:exit", "c:exit"}));
}

TEST_F(NodeTest, RemovingAChildReleasesIt) {
    // Kept as a reference because the probe gets its address and reports its deletion through it.
    // A copy would stay false.
    bool& deleted = newFlag();
    Probe* child = Probe::create(&deleted);
    scene()->addChild(child);
    stepFrames(1);  // the pool gives up its reference: the parent is the only owner now
    ASSERT_FALSE(deleted);
    EXPECT_EQ(child->referenceCount(), 1u);
    // The count runs 2 after retain, 1 after removal, 2 when added again, 1 after release, and 0
    // when the scene drops its children, which deletes the probe.
    child->retain();
    child->removeFromParent();
    EXPECT_EQ(child->referenceCount(), 1u);
    EXPECT_EQ(child->getParent(), nullptr);
    scene()->addChild(child);
    child->release();
    scene()->removeAllChildren();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(NodeTest, CleanupStopsActionsAndUpdatesKeepingThemOtherwise) {
    for (bool cleanup : {true, false}) {
        Probe* n = Probe::create();
        // Keeps the node alive through the frames it spends off stage, when no parent owns it. The
        // release at the end of the loop balances this.
        n->retain();
        scene()->addChild(n);
        n->scheduleUpdate();
        n->runAction(eng::MoveTo::create(1.0f, Vec2(60, 0)));
        // Eleven frames give eleven updates but a move of only 10: the action's first frame counts
        // as its start. Each later frame moves 1 of the 60 units.
        stepFrames(11);
        ASSERT_EQ(n->updates, 11);
        // With cleanup the action and the update are dropped for good, so re-adding the node
        // changes nothing. Without it both are paused, and five more frames bring 16 updates and x
        // = 15.
        n->removeFromParentAndCleanup(cleanup);
        stepFrames(5);
        EXPECT_EQ(n->updates, 11) << "off stage nothing runs";
        EXPECT_EQ(n->getNumberOfRunningActions(), cleanup ? 0u : 1u) << cleanup;
        EXPECT_EQ(n->isUpdateScheduled(), !cleanup) << cleanup;
        scene()->addChild(n);
        stepFrames(5);
        EXPECT_EQ(n->updates, cleanup ? 11 : 16) << cleanup;
        EXPECT_NEAR(n->getPositionX(), cleanup ? 10.0f : 15.0f, 1e-3f) << cleanup;
        n->removeFromParent();
        n->release();
    }
}

// A node whose departure takes a companion with it (a popup and its shade, say).
class Leader : public Node {
public:
    // The companion may be null. It is not retained, so something else must keep it alive until
    // this node exits.
    static Leader* create(Node* companion) {
        auto* l = new Leader();
        l->_companion = companion;
        return eng::createAutoreleased(l);
    }
    // Changes the parent's child list while that parent may still be working through it. Clearing
    // the pointer afterwards means a second exit does not touch a companion that may be gone.
    void onExit() override {
        Node::onExit();
        if (_companion) _companion->removeFromParent();
        _companion = nullptr;
    }

private:
    Node* _companion = nullptr;
};

// Runs the nested removal twice: once from a single removal, and once while the parent is dropping
// all its children. In the first run other must survive as the only child left.
TEST_F(NodeTest, ChildLeavingMayRemoveItsSiblings) {
    for (bool all : {false, true}) {
        Node* parent = Node::create();
        scene()->addChild(parent);
        bool& shadeGone = newFlag();
        bool& otherGone = newFlag();
        Probe* shade = Probe::create(&shadeGone);
        Leader* popup = Leader::create(shade);
        Probe* other = Probe::create(&otherGone);
        // The shade sits before the popup in the list, so removing it shifts the entries of the
        // popup and of other.
        parent->addChild(shade);
        parent->addChild(popup);
        parent->addChild(other);
        // Without this frame the pool would still hold references, and the deletion flags could
        // not be set right after removal.
        stepFrames(1);
        if (all)
            parent->removeAllChildren();
        else
            popup->removeFromParent();
        EXPECT_TRUE(shadeGone) << all;
        EXPECT_EQ(otherGone, all) << all;
        EXPECT_EQ(parent->getChildrenCount(), all ? 0u : 1u) << all;
        if (!all) {
            EXPECT_EQ(parent->getChildren()[0], other);
        }
        parent->removeFromParent();
    }
}

}  // namespace
