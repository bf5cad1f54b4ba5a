/*
 * Sends simulated touches to menus and buttons on a headless stage and checks which node takes
 * them, what callbacks follow and which picture is drawn. The fixtures collect callbacks in a log
 * that their tap helpers clear first, so a returned log covers a single tap. State pictures have
 * textures of their own, so the texture handles of a frame tell which state is showing. Selection
 * and callbacks are read straight after a touch, but drawn results need a stepped frame. Some
 * tests add a listener behind the nodes to see whether a touch was swallowed or passed on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "support/StageTest.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/Widget.h"

using eng::Button;
using eng::ImageView;
using eng::Menu;
using eng::MenuItem;
using eng::Node;
using eng::PlatformEvent;
using eng::Rect;
using eng::Size;
using eng::Sprite;
using eng::TouchEventType;
using eng::Vec2;
using Log = std::vector<std::string>;
using T = PlatformEvent::Type;

namespace {

// Builds items that report their activation by name, and menus that hold them.
class MenuTest : public StageTest {
protected:
    // An item of w x h whose callback logs its name; centred at `at` inside its menu.
    MenuItem* item(const std::string& name, Vec2 at, float w = 40, float h = 20) {
        // The item gets two separate sprites, because a picture becomes a child of its item and a
        // node has one parent. The callback copies the name, since it runs long after this
        // function has returned.
        MenuItem* i = MenuItem::create(makeSprite(w, h), makeSprite(w, h),
                                       [this, name](MenuItem*) { activated.push_back(name); });
        i->setName(name);
        i->setPosition(at);
        return i;
    }
    // Without a parent the menu goes straight into the scene. Tests that move, scale or hide a
    // whole layer pass their own node.
    Menu* menuWith(const std::vector<MenuItem*>& items, Node* parent = nullptr) {
        Menu* m = Menu::createWithArray(items);
        (parent ? parent : scene())->addChild(m);
        return m;
    }
    // A listener behind everything node-bound: tells whether a touch got past the menus.
    void watchBehind() {
        auto* l = eng::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            // Counts the touch and returns false, so the listener sees it without claiming it.
            ++reachedBehind;
            return false;
        };
        // A fixed priority above 0 places the listener after those bound to nodes, so it is
        // reached when no menu has swallowed the touch.
        eng::Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(l, 1);
    }
    // Clears the log, taps and returns a copy, so a later tap does not change a result already
    // held.
    Log tapped(Vec2 at) {
        activated.clear();
        tap(at);
        return activated;
    }

    Log activated;
    int reachedBehind = 0;
};

TEST_F(MenuTest, AnItemShowsThePictureOfItsState) {
    Sprite* normal = makeSprite(60, 30);
    Sprite* selected = makeSprite(60, 30);
    Sprite* disabled = makeSprite(60, 30);
    int calls = 0;
    MenuItem* i = MenuItem::create(normal, selected, disabled, [&](MenuItem* who) {
        // The callback is handed the item that was activated, which lets one function serve
        // several items.
        EXPECT_EQ(who->getName(), "play");
        ++calls;
    });
    ASSERT_NE(i, nullptr);
    i->setName("play");
    i->setPosition(100, 50);
    Menu* m = menuWith({i});
    EXPECT_EQ(m->getContentSize(), Size(1280, 720)) << "a menu covers the screen";
    EXPECT_EQ(m->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(m->getPosition(), Vec2(0, 0));
    EXPECT_EQ(i->getContentSize(), Size(60, 30));
    EXPECT_EQ(i->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The box is in the menu's coordinates: centred at (100, 50) with a size of 60 x 30, its
    // corner lies at (100 - 30, 50 - 15) = (70, 35).
    const Rect box = i->rect();
    EXPECT_EQ(box, Rect(70, 35, 60, 30));
    for (Node* picture : {static_cast<Node*>(normal), static_cast<Node*>(selected), static_cast<Node*>(disabled)}) {
        EXPECT_EQ(picture->getParent(), i);
        EXPECT_EQ(picture->getBoundingBox(), Rect(0, 0, 60, 30)) << "each picture fills the item's box";
    }
    EXPECT_EQ(i->getNormalImage(), normal);
    EXPECT_EQ(i->getSelectedImage(), selected);

    // Draws a frame before reading the textures, so a state change made just before the call is
    // visible in the result.
    auto shown = [&] {
        stepFrames(1);
        return drawnTextures();
    };
    // Comparing with a list of exactly one handle also proves that the pictures of the other
    // states are hidden, not merely covered.
    EXPECT_EQ(shown(), std::vector<unsigned>{normal->getTexture()->handle()});
    i->selected();
    EXPECT_TRUE(i->isSelected());
    EXPECT_EQ(shown(), std::vector<unsigned>{selected->getTexture()->handle()});
    i->unselected();
    EXPECT_EQ(shown(), std::vector<unsigned>{normal->getTexture()->handle()});
    i->setEnabled(false);
    EXPECT_EQ(shown(), std::vector<unsigned>{disabled->getTexture()->handle()});
    // Disabled wins over selected: the request is ignored, so enabling the item later does not
    // bring up a pressed picture.
    i->selected();
    EXPECT_FALSE(i->isSelected()) << "a disabled item cannot be selected";
    i->activate();
    EXPECT_EQ(calls, 0) << "nor activated";
    i->setEnabled(true);
    // The item was disabled during the earlier call, so this is the first one that gets through,
    // and the count goes to exactly 1.
    i->activate();
    EXPECT_EQ(calls, 1);

    i->setOpacity(100);
    i->setColor(eng::Color3B(255, 0, 0));
    // Opacity and colour reach the child pictures at once, including the disabled picture, which
    // is hidden at this point.
    EXPECT_EQ(normal->getDisplayedOpacity(), 100);
    EXPECT_EQ(disabled->getDisplayedColor(), eng::Color3B(255, 0, 0));
    ASSERT_EQ(drawnQuads().size(), 1u);
    // The vertices of the last frame still carry the old opacity, so another frame is needed
    // before the alpha can read 100.
    stepFrames(1);
    EXPECT_EQ(drawnQuads()[0].bl.a, 100);
}

TEST_F(MenuTest, MissingPicturesFallBackToTheNormalOne) {
    Sprite* normal = makeSprite(20, 20);
    MenuItem* i = MenuItem::create(normal, nullptr, nullptr);
    ASSERT_NE(i, nullptr);
    // With no selected picture the normal one has to stay visible, or the item would vanish while
    // it is pressed.
    i->selected();
    EXPECT_TRUE(normal->isVisible());
    i->setEnabled(false);
    EXPECT_TRUE(normal->isVisible());
    i->activate();  // no callback: nothing to do, nothing to crash

    // A node holding a sprite and a label is as good a picture as a sprite.
    Node* composite = Node::create();
    // The size is set by hand because the item takes its own box from the picture's content size,
    // here a plain node with a child.
    composite->setContentSize(Size(120, 40));
    composite->addChild(makeSprite(120, 40));
    MenuItem* c = MenuItem::create(composite, nullptr, nullptr);
    EXPECT_EQ(c->getContentSize(), Size(120, 40));

    EXPECT_EQ(MenuItem::create(nullptr, nullptr, nullptr), nullptr) << "no normal picture";
    // `normal` already belongs to the first item. Creation gives null instead of taking the
    // picture away from it.
    EXPECT_EQ(MenuItem::create(normal, nullptr, nullptr), nullptr) << "a picture that already has a parent";
}

TEST_F(MenuTest, HitTestingFollowsScaledAndRotatedParents) {
    // Offsets are in screen units around (640, 360), so the expected results do not depend on the
    // layer's own scale or rotation.
    struct Spot {
        Vec2 offset;  // from the item's centre on screen
        bool hit;
    };
    struct Case {
        const char* what;
        // Rotation is in degrees and positive values turn clockwise. The \"quarter-turned layer\"
        // case therefore stands the 40 x 20 item upright, so (0, -19) hits while (19, 0) misses.
        float layerScale, layerRotation;
        float itemScale, itemRotation;
        std::vector<Spot> spots;
    };
    // A 40 x 20 item at the centre of a menu at the origin of a layer at (640, 360).
    const float d = 38 * std::sqrt(0.5f);
    const Case cases[] = {
        {"plain", 1, 0, 1, 0, {{{19, 9}, true}, {{-19, -9}, true}, {{21, 0}, false}, {{0, 11}, false}}},
        {"scaled layer", 2, 0, 1, 0, {{{39, 19}, true}, {{41, 0}, false}, {{0, 21}, false}}},
        {"quarter-turned layer", 1, 90, 1, 0, {{{0, -19}, true}, {{9, 19}, true}, {{19, 0}, false}, {{0, 21}, false}}},
        {"scaled and eighth-turned layer",
         2,
         45,
         1,
         0,
         // Along the item's long side (turned clockwise) it reaches 40; across it only 20.
         {{{d, -d}, true}, {{-d, d}, true}, {{22, 22}, false}, {{30, 30}, false}}},
        {"scaled and turned item", 1, 0, 0.5f, 90, {{{0, 9}, true}, {{4, 0}, true}, {{6, 0}, false}, {{0, 11}, false}}},
        // Its own box, not the upright box around it: (8, 8) lies 11.3 across its middle.
        {"item turned an eighth",
         1,
         0,
         1,
         45,
         {{{13, -13}, true}, {{-6, -6}, true}, {{8, 8}, false}, {{15, 15}, false}}},
        {"turns cancel out", 2, 90, 1, -90, {{{39, 0}, true}, {{0, 19}, true}, {{0, 21}, false}}},
        // Nothing left to hit; (-630, -355) is (10, 5) on screen, inside the item's own
        // box were its transform taken as untouched.
        {"item scaled to nothing", 1, 0, 0, 0, {{{0, 0}, false}, {{-630, -355}, false}}},
        {"layer scaled to nothing", 0, 0, 1, 0, {{{0, 0}, false}, {{-630, -355}, false}}},
    };
    for (const Case& c : cases) {
        Node* layer = Node::create();
        layer->setPosition(640, 360);
        layer->setScale(c.layerScale);
        layer->setRotation(c.layerRotation);
        scene()->addChild(layer);
        // The item sits at the menu's origin, which is also the layer's, so its centre stays at
        // (640, 360) whatever the layer's scale and rotation.
        MenuItem* i = item("it", Vec2(0, 0));
        i->setScale(c.itemScale);
        i->setRotation(c.itemRotation);
        menuWith({i}, layer);
        for (const Spot& p : c.spots) {
            const Vec2 at = Vec2(640, 360) + p.offset;
            // The tap helper's log has one entry for a hit and none for a miss, so its length is
            // all that has to be compared.
            EXPECT_EQ(tapped(at).size(), p.hit ? 1u : 0u) << c.what << ", at " << p.offset.x << "," << p.offset.y;
        }
        // Layers are placed at the same point, so one left behind would answer the taps of the
        // next case.
        layer->removeFromParent();
    }
}

TEST_F(MenuTest, TheFrontMostEnabledVisibleItemTakesTheTap) {
    MenuItem* a = item("A", Vec2(100, 100));
    MenuItem* b = item("B", Vec2(120, 100));  // overlaps A from x 100 to 120
    Menu* m = menuWith({a, b});
    // A spans x from 80 to 120 and B from 100 to 140, so 110 lies in both, 85 in A alone and 135
    // in B alone.
    const Vec2 both(110, 100), onlyA(85, 100), onlyB(135, 100);
    EXPECT_EQ(tapped(both), Log{"B"}) << "added later, drawn in front";
    EXPECT_EQ(tapped(onlyA), Log{"A"});
    // The items start with equal z-order and then the later one is in front. Raising A has to
    // change the hit order as well as the drawing order.
    a->setLocalZOrder(1);
    EXPECT_EQ(tapped(both), Log{"A"}) << "raised in front";
    a->setEnabled(false);
    EXPECT_EQ(tapped(both), Log{"B"}) << "a disabled item lets the one behind take it";
    // At this point nothing lies behind A, so the disabled item leaves the tap without a taker.
    EXPECT_EQ(tapped(onlyA), Log{});
    a->setEnabled(true);
    a->setVisible(false);
    EXPECT_EQ(tapped(both), Log{"B"}) << "so does a hidden one";
    b->setVisible(false);
    EXPECT_EQ(tapped(both), Log{});
    // Both items are hidden by now, so the lookup gives null even though the point lies inside B's
    // box.
    EXPECT_EQ(m->itemAt(onlyB), nullptr);
}

TEST_F(MenuTest, ADisabledItemIgnoresTapsAndLetsThemThrough) {
    watchBehind();
    MenuItem* a = item("A", Vec2(100, 100));
    menuWith({a});
    a->setEnabled(false);
    EXPECT_EQ(tapped(Vec2(100, 100)), Log{});
    EXPECT_EQ(reachedBehind, 1) << "not claimed";
    EXPECT_FALSE(a->isSelected());
    a->setEnabled(true);
    EXPECT_EQ(tapped(Vec2(100, 100)), Log{"A"});
    // The count stays at 1 from the tap before, which shows that the enabled item kept this touch
    // from the listener behind.
    EXPECT_EQ(reachedBehind, 1) << "claimed and swallowed";
}

TEST_F(MenuTest, OnlyTheItemUnderTheFingerAtReleaseIsActivated) {
    struct Step {
        T type;
        Vec2 at;
        // Checked after every step, so a highlight that lingers or comes too early is caught even
        // when the final activation is right.
        const char* selected;  // after the step: "A", "B" or "" for none
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Log activated;
    };
    // The items span x from 80 to 120 and from 180 to 220, and `off` lies well above both.
    const Vec2 onA(100, 100), onB(200, 100), off(150, 300);
    const Case cases[] = {
        {"press and release", {{T::TouchBegan, onA, "A"}, {T::TouchEnded, onA, ""}}, {"A"}},
        {"moved off and released", {{T::TouchBegan, onA, "A"}, {T::TouchMoved, off, ""}, {T::TouchEnded, off, ""}}, {}},
        {"moved off and back",
         {{T::TouchBegan, onA, "A"}, {T::TouchMoved, off, ""}, {T::TouchMoved, onA, "A"}, {T::TouchEnded, onA, ""}},
         {"A"}},
        {"slid over to another item",
         {{T::TouchBegan, onA, "A"}, {T::TouchMoved, onB, "B"}, {T::TouchEnded, onB, ""}},
         {"B"}},
        {"released off without a move first", {{T::TouchBegan, onA, "A"}, {T::TouchEnded, off, ""}}, {}},
        {"cancelled", {{T::TouchBegan, onA, "A"}, {T::TouchCancelled, onA, ""}}, {}},
        {"began off every item", {{T::TouchBegan, off, ""}, {T::TouchMoved, onA, ""}, {T::TouchEnded, onA, ""}}, {}},
    };
    // The same two items serve all cases, so each case has to end with neither selected. The last
    // step of each one expects the empty name.
    MenuItem* a = item("A", onA);
    MenuItem* b = item("B", onB);
    menuWith({a, b});
    for (const Case& c : cases) {
        // Activations are collected over the whole gesture, so the log is cleared per case and not
        // per step.
        activated.clear();
        for (const Step& s : c.steps) {
            touch(s.type, s.at);
            const std::string sel = a->isSelected() ? "A" : (b->isSelected() ? "B" : "");
            EXPECT_EQ(sel, s.selected) << c.what;
            // The name computed above prefers A and would hide a B selected at the same time, so
            // that is checked separately.
            EXPECT_FALSE(a->isSelected() && b->isSelected()) << c.what;
        }
        EXPECT_EQ(activated, c.activated) << c.what;
    }
}

TEST_F(MenuTest, AHiddenDisabledOrAbsentMenuIgnoresTouches) {
    // Four ways to take a menu out of play: hide it, hide its parent, switch it off, or take it
    // out of the scene.
    enum Kind { Hidden, ParentHidden, Disabled, OffStage };
    for (Kind kind : {Hidden, ParentHidden, Disabled, OffStage}) {
        SCOPED_TRACE(kind);
        // Registered again on each pass because removeAll() at the end of the loop drops it.
        watchBehind();
        reachedBehind = 0;
        Node* layer = Node::create();
        scene()->addChild(layer);
        Menu* m = menuWith({item("A", Vec2(100, 100))}, layer);
        // Taking the menu out of the scene lets go of the parent's reference, so the test holds
        // one of its own until the release() below.
        m->retain();
        if (kind == Hidden) m->setVisible(false);
        if (kind == ParentHidden) layer->setVisible(false);
        if (kind == Disabled) m->setEnabled(false);
        // No clean-up is asked for here, as the menu is put back further down. Removal with
        // clean-up has a test of its own.
        if (kind == OffStage) m->removeFromParentAndCleanup(false);
        EXPECT_EQ(tapped(Vec2(100, 100)), Log{});
        // A menu that is out of play must not claim the touch either. Claiming it and doing
        // nothing would block whatever lies behind.
        EXPECT_EQ(reachedBehind, 1) << "the touch went on to the listeners behind";
        // Undoes all the switches whichever was used, then taps again to show that the menu
        // recovers without being built anew.
        m->setVisible(true);
        layer->setVisible(true);
        m->setEnabled(true);
        if (kind == OffStage) layer->addChild(m);
        EXPECT_EQ(tapped(Vec2(100, 100)), Log{"A"});
        layer->removeFromParent();
        m->release();
        // Clears the listeners so the next pass counts one listener behind the menus, not two.
        eng::Director::instance().getEventDispatcher().removeAll();
    }
}

TEST_F(MenuTest, TheFrontMenuSwallowsWhatItTakes) {
    Node* backLayer = Node::create();
    Node* frontLayer = Node::create();
    scene()->addChild(backLayer);
    scene()->addChild(frontLayer);
    // Both menus cover the whole screen, so what decides is whether an item lies under the finger,
    // not whether the menu's own box does.
    menuWith({item("back", Vec2(100, 100)), item("back only", Vec2(300, 100))}, backLayer);
    MenuItem* front = item("front", Vec2(100, 100));
    menuWith({front}, frontLayer);
    EXPECT_EQ(tapped(Vec2(100, 100)), Log{"front"});
    EXPECT_EQ(tapped(Vec2(300, 100)), Log{"back only"}) << "no item of the front menu there";
    front->setEnabled(false);
    // With its one item disabled, the front menu takes nothing and the same spot reaches the item
    // behind.
    EXPECT_EQ(tapped(Vec2(100, 100)), Log{"back"});
    front->setEnabled(true);
    // Both layers start at z-order 0, where the later one is in front. A value of -1 puts this one
    // behind its sibling.
    frontLayer->setLocalZOrder(-1);
    EXPECT_EQ(tapped(Vec2(100, 100)), Log{"back"}) << "the other layer is in front now";
}

TEST_F(MenuTest, ACallbackMayTakeTheMenuAwayOrChangeTheScene) {
    Menu* m = Menu::create();
    scene()->addChild(m);
    int calls = 0;
    m->addChild(MenuItem::create(makeSprite(40, 20), nullptr, [&](MenuItem*) {
        // Counts before removing the menu, because the removal drops the last reference to the
        // item whose callback is running. The code that called it has to cope with that as well.
        ++calls;
        m->removeFromParent();  // the last reference to the menu and its item
    }));
    m->getChildren()[0]->setPosition(100, 100);
    stepFrames(1);
    // The log stays empty because this item's callback counts its calls and does not write to the
    // log. The count on the next line shows that it ran.
    EXPECT_EQ(tapped(Vec2(100, 100)), Log{});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    // A second tap at the same place shows that no listener of the removed menu is still
    // registered.
    tap(Vec2(100, 100));
    EXPECT_EQ(calls, 1);

    MenuItem* next = item("next", Vec2(100, 100));
    menuWith({next});
    next->setCallback([](MenuItem*) { eng::Director::instance().replaceScene(eng::Scene::create()); });
    // The old scene's address is kept just to be compared, and is not used to reach the scene
    // after the switch.
    eng::Scene* before = eng::Director::instance().getRunningScene();
    tap(Vec2(100, 100));
    // A frame is stepped before the running scene is looked at, so the director has had the chance
    // to make the switch.
    stepFrames(1);
    EXPECT_NE(eng::Director::instance().getRunningScene(), before);
}

TEST_F(MenuTest, AMenuPutBackAfterRemovalWorks) {
    Menu* m = menuWith({item("A", Vec2(100, 100))});
    // Held across the move, as the scene's reference goes away before the menu is added again. It
    // is released once the scene owns the menu again.
    m->retain();
    m->removeFromParent();  // with clean-up
    scene()->addChild(m);
    m->release();
    // Clean-up on removal must not leave the menu deaf: once it is added again, taps have to reach
    // its items.
    EXPECT_EQ(tapped(Vec2(100, 100)), Log{"A"});
}

TEST_F(MenuTest, ASecondFingerDoesNotDisturbThePressedItem) {
    MenuItem* a = item("A", Vec2(100, 100));
    MenuItem* b = item("B", Vec2(200, 100));
    menuWith({a, b});
    activated.clear();
    touch(T::TouchBegan, Vec2(100, 100), 1);
    // The second finger goes down on another item while the first still presses A. The menu
    // follows one touch at a time, so B is not selected.
    touch(T::TouchBegan, Vec2(200, 100), 2);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    // Lifting the second finger over B comes first, to show that it neither activates B nor ends
    // the press on A.
    touch(T::TouchEnded, Vec2(200, 100), 2);
    touch(T::TouchEnded, Vec2(100, 100), 1);
    EXPECT_EQ(activated, Log{"A"});
}

// --- widgets

class WidgetTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        // The pictures are equal in size but come from different files, so they are told apart by
        // texture and the button's box does not depend on its state.
        normalFile = writePicture("normal.bmp", 60, 30);
        pressedFile = writePicture("pressed.bmp", 60, 30);
        disabledFile = writePicture("disabled.bmp", 60, 30);
    }
    Button* button(Vec2 at, Node* parent = nullptr) {
        Button* b = Button::create(normalFile, pressedFile, disabledFile);
        b->setPosition(at);
        b->addTouchEventListener([this](eng::Ref* sender, TouchEventType type) {
            // The event type is used as an index, so these names have to stay in the order of the
            // TouchEventType values.
            const char* names[] = {"began", "moved", "ended", "canceled"};
            // An entry reads like \"front:ended\". The name is looked up when the event comes, so
            // a test may set it after creating the button.
            events.push_back(static_cast<Node*>(sender)->getName() + ":" + names[static_cast<int>(type)]);
        });
        (parent ? parent : scene())->addChild(b);
        return b;
    }
    // Clears the events, taps and returns a copy. A tap inside the button gives two entries, one
    // for the press and one for the release.
    Log pressAndRelease(Vec2 at) {
        events.clear();
        tap(at);
        return events;
    }
    unsigned shownTexture() {
        stepFrames(1);
        const auto t = drawnTextures();
        // Returns 0 when no picture or more than one was drawn, so two states showing at once do
        // not pass for the first of them.
        return t.size() == 1 ? t[0] : 0;
    }
    static unsigned handleOf(Sprite* s) { return s->getTexture()->handle(); }

    std::string normalFile, pressedFile, disabledFile;
    Log events;
};

TEST_F(WidgetTest, AnImageViewShowsTheWholePictureOrOneCell) {
    const std::string sheet = writePicture("sheet.bmp", 64, 32);
    ImageView* v = ImageView::create(sheet);
    v->setPosition(100, 100);
    scene()->addChild(v);
    EXPECT_EQ(v->getContentSize(), Size(64, 32));
    EXPECT_EQ(v->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The picture is cached under the same path that the view was created with.
    EXPECT_TRUE(eng::TextureCache::instance().isLoaded(sheet));
    stepFrames(1);
    auto quads = drawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // The 64 x 32 picture is centred at (100, 100), so its corner lies at (100 - 32, 100 - 16) =
    // (68, 84).
    EXPECT_EQ(quads[0].bl.x, 68);  // bottom-left corner, u 0, v 1 (pictures run top to bottom)
    EXPECT_EQ(quads[0].bl.y, 84);
    EXPECT_EQ(quads[0].bl.u, 0);
    EXPECT_EQ(quads[0].bl.v, 1);
    EXPECT_EQ(quads[0].tr.u, 1);
    EXPECT_EQ(quads[0].tr.v, 0);

    // The rectangle is measured in pixels from the picture's top left. In u it runs from 32 / 64 =
    // 0.5 to 48 / 64 = 0.75, and in v from 0 at the top to 16 / 32 = 0.5.
    v->setTextureRect(Rect(32, 0, 16, 16));  // the top row's third cell
    EXPECT_EQ(v->getContentSize(), Size(16, 16));
    stepFrames(1);
    quads = drawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // The view keeps its position and centre anchor while it shrinks to 16 wide, so its left edge
    // moves to 100 - 8 = 92.
    EXPECT_EQ(quads[0].bl.x, 92);
    EXPECT_EQ(quads[0].bl.u, 0.5f);
    EXPECT_EQ(quads[0].bl.v, 0.5f);
    EXPECT_EQ(quads[0].tr.u, 0.75f);
    EXPECT_EQ(quads[0].tr.v, 0);

    ImageView* missing = ImageView::create("no/such/picture.png");
    ASSERT_NE(missing, nullptr) << "reported, shown as the stand-in";
    EXPECT_EQ(missing->getTexture(), eng::TextureCache::instance().missingTexture());
}

TEST_F(WidgetTest, AButtonReportsTheCourseOfATouch) {
    struct Case {
        const char* what;
        std::vector<std::pair<T, Vec2>> steps;
        Log events;
    };
    // The button covers x from 70 to 130 and y from 85 to 115. (129, 114) is just inside its
    // corner and (131, 100) just past its edge.
    const Vec2 in(100, 100), stillIn(129, 114), out(131, 100);
    const Case cases[] = {
        {"tap", {{T::TouchBegan, in}, {T::TouchEnded, in}}, {"b:began", "b:ended"}},
        {"dragged out and lifted",
         {{T::TouchBegan, in}, {T::TouchMoved, out}, {T::TouchEnded, out}},
         {"b:began", "b:moved", "b:canceled"}},
        {"out and back in",
         {{T::TouchBegan, in}, {T::TouchMoved, out}, {T::TouchMoved, stillIn}, {T::TouchEnded, stillIn}},
         {"b:began", "b:moved", "b:moved", "b:ended"}},
        {"lifted outside without a move", {{T::TouchBegan, in}, {T::TouchEnded, out}}, {"b:began", "b:canceled"}},
        {"cancelled", {{T::TouchBegan, in}, {T::TouchCancelled, in}}, {"b:began", "b:canceled"}},
        {"began outside", {{T::TouchBegan, out}, {T::TouchMoved, in}, {T::TouchEnded, in}}, {}},
    };
    Button* b = button(Vec2(100, 100));
    b->setName("b");
    EXPECT_EQ(b->getContentSize(), Size(60, 30));
    for (const Case& c : cases) {
        events.clear();
        // Where the finger is lifted decides the last event: inside gives \"ended\", outside gives
        // \"canceled\", even with no move reported in between. A touch that began outside gives no
        // events at all.
        for (const auto& [type, at] : c.steps) touch(type, at);
        EXPECT_EQ(events, c.events) << c.what;
        // Whichever way a touch ends, the pressed look has to be gone, because the same button is
        // used for the next case.
        EXPECT_FALSE(b->isHighlighted()) << c.what;
    }
}

TEST_F(WidgetTest, AButtonShowsItsPressedAndDisabledPictures) {
    Button* b = button(Vec2(100, 100));
    EXPECT_EQ(shownTexture(), handleOf(b->getNormalImage()));
    touch(T::TouchBegan, Vec2(100, 100));
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_EQ(shownTexture(), handleOf(b->getPressedImage()));
    // The finger is still down here. The button goes back to its normal picture but keeps
    // following the touch, so moving back in shows the pressed one again.
    touch(T::TouchMoved, Vec2(300, 100));
    EXPECT_EQ(shownTexture(), handleOf(b->getNormalImage())) << "the finger left it";
    touch(T::TouchMoved, Vec2(100, 100));
    EXPECT_EQ(shownTexture(), handleOf(b->getPressedImage()));
    touch(T::TouchEnded, Vec2(100, 100));
    EXPECT_EQ(shownTexture(), handleOf(b->getNormalImage()));
    b->setEnabled(false);
    EXPECT_EQ(shownTexture(), handleOf(b->getDisabledImage()));
    // A disabled button gives no events, not even a \"began\", so listeners need no check of their
    // own.
    EXPECT_EQ(pressAndRelease(Vec2(100, 100)), Log{});
    b->setEnabled(true);
    EXPECT_EQ(pressAndRelease(Vec2(100, 100)).size(), 2u);

    // Made from the normal picture alone, so the other images are null and callers of their
    // getters have to expect that.
    Button* plain = Button::create(normalFile);
    scene()->addChild(plain);
    EXPECT_EQ(plain->getPressedImage(), nullptr);
    plain->setEnabled(false);
    EXPECT_TRUE(plain->getNormalImage()->isVisible()) << "no disabled picture: the normal one";
}

TEST_F(WidgetTest, AButtonsBoxScalesAndTurnsWithIt) {
    Node* parent = Node::create();
    parent->setPosition(640, 360);
    parent->setScale(2);
    scene()->addChild(parent);
    Button* b = button(Vec2(0, 0), parent);
    b->setName("b");
    // Scaled by 2, the 60 x 30 box reaches 60 sideways and 30 up from its centre, so (59, 29) is
    // inside and 61 is outside.
    EXPECT_EQ(pressAndRelease(Vec2(640 + 59, 360 + 29)).size(), 2u);
    EXPECT_EQ(pressAndRelease(Vec2(640 + 61, 360)), Log{});
    // After a quarter turn the box reaches 30 sideways and 60 up and down, so 59 below the centre
    // hits and 40 to the side misses.
    b->setRotation(90);
    EXPECT_EQ(pressAndRelease(Vec2(640, 360 - 59)).size(), 2u);
    EXPECT_EQ(pressAndRelease(Vec2(640 + 40, 360)), Log{});
    b->setScale(0);  // (10, 5) on screen would be inside its box, taken as untransformed
    EXPECT_EQ(pressAndRelease(Vec2(10, 5)), Log{});
    EXPECT_EQ(pressAndRelease(Vec2(640, 360)), Log{});
}

TEST_F(WidgetTest, OnlyVisibilityAndTouchSwitchesStopAButton) {
    // The first three have to stop the button. The fourth makes it fully transparent, which must
    // not.
    enum Kind { Hidden, ParentHidden, TouchOff, Transparent };
    for (Kind kind : {Hidden, ParentHidden, TouchOff, Transparent}) {
        SCOPED_TRACE(kind);
        Node* parent = Node::create();
        scene()->addChild(parent);
        int behind = 0;
        auto* l = eng::EventListenerTouchOneByOne::create();
        // The counter is at least 1 after the increment, so this returns true and the listener
        // claims the touch, unlike the one in MenuTest.
        l->onTouchBegan = [&](eng::Touch*, eng::Event*) { return ++behind > 0; };
        eng::Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(l, 1);
        Button* b = button(Vec2(100, 100), parent);
        b->setName("b");
        if (kind == Hidden) b->setVisible(false);
        if (kind == ParentHidden) parent->setVisible(false);
        if (kind == TouchOff) b->setTouchEnabled(false);
        if (kind == Transparent) {
            // Both the parent and the button go to opacity 0, so neither a button's own nor its
            // inherited opacity may affect touches.
            parent->setCascadeOpacityEnabled(true);
            parent->setOpacity(0);
            b->setOpacity(0);
        }
        // This local log holds a copy and hides the fixture's member of the same name, which the
        // next tap clears.
        const Log events = pressAndRelease(Vec2(100, 100));
        if (kind == Transparent) {
            EXPECT_EQ(events, (Log{"b:began", "b:ended"})) << "invisible on purpose, still a button";
            EXPECT_EQ(behind, 0) << "and it swallowed the touch";
        } else {
            EXPECT_EQ(events, Log{});
            EXPECT_EQ(behind, 1);
        }
        // The switches are put back for all kinds, but the opacity is not, so the transparent
        // button is tapped a second time while still invisible.
        b->setVisible(true);
        parent->setVisible(true);
        b->setTouchEnabled(true);
        EXPECT_EQ(pressAndRelease(Vec2(100, 100)), (Log{"b:began", "b:ended"}));
        parent->removeFromParent();
        // The listener holds a reference to `behind`, which goes out of scope with this pass, so
        // it has to be removed here.
        eng::Director::instance().getEventDispatcher().removeEventListener(l);
    }
}

TEST_F(WidgetTest, TheFrontButtonTakesTheTouch) {
    Button* back = button(Vec2(100, 100));
    back->setName("back");
    Button* front = button(Vec2(110, 100));
    front->setName("front");
    // The back button covers x from 70 to 130 and the front one from 80 to 140. So 105 lies in
    // both, while 75 lies in the back one alone.
    EXPECT_EQ(pressAndRelease(Vec2(105, 100)), (Log{"front:began", "front:ended"}));
    EXPECT_EQ(pressAndRelease(Vec2(75, 100)), (Log{"back:began", "back:ended"}));
    front->setLocalZOrder(-1);
    EXPECT_EQ(pressAndRelease(Vec2(105, 100)), (Log{"back:began", "back:ended"}));

    // A button that removes itself when pressed, and one put back after clean-up.
    back->addTouchEventListener([&](eng::Ref* sender, TouchEventType type) {
        // Reacts to the release, so the button goes away at the end of its own touch. The empty
        // log below shows that this listener took the place of the logging one.
        if (type == TouchEventType::Ended) static_cast<Node*>(sender)->removeFromParent();
    });
    stepFrames(1);
    EXPECT_EQ(pressAndRelease(Vec2(105, 100)), Log{});
    EXPECT_EQ(scene()->getChildrenCount(), 1u) << "gone, and nothing used it after its callback";
    // The extra reference keeps the button alive between leaving the scene and being added again.
    front->retain();
    front->removeFromParent();
    scene()->addChild(front);
    front->release();
    // The button still has z-order -1, but the other one is gone, so the touch now reaches it.
    EXPECT_EQ(pressAndRelease(Vec2(105, 100)), (Log{"front:began", "front:ended"}));
}

}  // namespace
