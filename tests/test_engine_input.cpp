/*
 * Checks how touches and keys reach listeners through the director and the event dispatcher: in
 * what order, who claims or swallows a touch, and what happens when listeners, nodes or scenes go
 * away. Most tests register listeners that append short strings to a log, send events and compare
 * the whole log, so a missing, extra or misplaced call fails alike. The fixture's press and began
 * clear the shared stage log before they send anything. The last test drives a layer's own virtual
 * handlers instead of separate listeners.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/KeyboardHook.h"
#include "scene/Scene.h"
#include "support/StageTest.h"

using eng::Event;
using eng::EventDispatcher;
using eng::EventListenerKeyboard;
using eng::EventListenerTouchAllAtOnce;
using eng::EventListenerTouchOneByOne;
using eng::KeyCode;
using eng::Node;
using eng::PlatformEvent;
using eng::Touch;
using eng::Vec2;
using Log = std::vector<std::string>;

namespace {

// onNode and fixed both take their listener from logger and differ only in how they register it,
// so a test can replace single callbacks on the result and keep the logging of the others.
class InputTest : public StageTest {
protected:
    EventDispatcher& dispatcher() { return eng::Director::instance().getEventDispatcher(); }

    // A one-by-one listener that logs "name:phase", claims touches when told to and stops
    // the event in the phase named by stopIn.
    EventListenerTouchOneByOne* logger(const std::string& name, bool claim = true, bool swallow = false,
                                       const std::string& stopIn = "") {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // Name and stopIn are captured by value because the callbacks run long after logger has
        // returned. The line is logged before the event is stopped, so the stopping call itself
        // still shows up in the log.
        auto note = [this, name, stopIn](const char* phase, Event* e) {
            stageLog().push_back(name + ":" + phase);
            if (stopIn == phase) e->stopPropagation();
        };
        // The return value is the claim. A listener that returns false gets none of the finger's
        // later moves or its end.
        l->onTouchBegan = [note, claim](Touch*, Event* e) {
            note("began", e);
            return claim;
        };
        l->onTouchMoved = [note](Touch*, Event* e) { note("moved", e); };
        l->onTouchEnded = [note](Touch*, Event* e) { note("ended", e); };
        l->onTouchCancelled = [note](Touch*, Event* e) { note("cancelled", e); };
        return l;
    }
    // Order comes from where the node is drawn, not from a number.
    EventListenerTouchOneByOne* onNode(Node* node, const std::string& name, bool claim = true, bool swallow = false,
                                       const std::string& stopIn = "") {
        auto* l = logger(name, claim, swallow, stopIn);
        dispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    EventListenerTouchOneByOne* fixed(int priority, const std::string& name, bool claim = true, bool swallow = false) {
        auto* l = logger(name, claim, swallow);
        dispatcher().addEventListenerWithFixedPriority(l, priority);
        return l;
    }
    // Without a parent the layer goes into the current scene.
    Node* addLayer(int z = 0, Node* parent = nullptr) {
        Node* n = eng::Layer::create();
        (parent ? parent : scene())->addChild(n, z);
        return n;
    }
    // Began, moved, ended of one finger; returns what the listeners logged.
    Log press() {
        stageLog().clear();
        touch(PlatformEvent::Type::TouchBegan, Vec2(10, 10));
        touch(PlatformEvent::Type::TouchMoved, Vec2(20, 10));
        touch(PlatformEvent::Type::TouchEnded, Vec2(20, 10));
        return stageLog();
    }
    // Reduces the log to the names of the listeners that saw the touch begin, in call order:
    // "A:began" becomes "A", and other phases are dropped. Names must not contain a colon, as each
    // line is cut at the first one.
    Log began() {
        stageLog().clear();
        tap(Vec2(10, 10));
        Log out;
        for (const std::string& line : stageLog())
            if (line.find(":began") != std::string::npos) out.push_back(line.substr(0, line.find(':')));
        return out;
    }
};

TEST_F(InputTest, TouchesGoFrontToBackInDrawingOrder) {
    struct Case {
        const char* what;
        int zA, zB;
        Log order;
    };
    // A is added before B in each case, so with equal z only the order of adding decides.
    const Case cases[] = {
        {"the later added layer is in front", 0, 0, {"B", "A"}},
        {"a higher z is in front", 1, 0, {"A", "B"}},
        {"a negative z is behind", 0, -1, {"A", "B"}},
    };
    for (const Case& c : cases) {
        Node* a = addLayer(c.zA);
        Node* b = addLayer(c.zB);
        onNode(a, "A");
        onNode(b, "B");
        EXPECT_EQ(began(), c.order) << c.what;
        // The layers must go before the next case, or their listeners would appear in its log too.
        scene()->removeAllChildren();
    }

    // Within one layer: children drawn after their parent are in front of it, those with
    // negative z behind; of two listeners on one node the later one is in front.
    Node* layer = addLayer();
    // Both children are added with the parent given, so they are ordered against the layer's own
    // content: z 0 is drawn after it, z -1 before it.
    Node* over = addLayer(0, layer);
    Node* under = addLayer(-1, layer);
    onNode(layer, "layer");
    onNode(under, "under");
    onNode(over, "over");
    onNode(layer, "layer2");
    EXPECT_EQ(began(), (Log{"over", "layer2", "layer", "under"}));
    // With z -2 the node now lies below "under" at -1, so it falls from first to last. No listener
    // is added in between, so the new order has to come from the z change alone.
    over->setLocalZOrder(-2);
    EXPECT_EQ(began(), (Log{"layer2", "layer", "under", "over"})) << "a reorder is seen at once";
}

TEST_F(InputTest, FixedPrioritiesGoAroundTheSceneGraph) {
    // Registration is mixed on purpose, so the result can't come from the order of adding.
    // Negative priorities run first in ascending order, then node listeners front to back, then
    // positive ones ascending. The two listeners at 1 keep their order of registration, unlike two
    // listeners on one node, where the later one is in front.
    Node* back = addLayer();
    Node* front = addLayer();
    fixed(5, "+5");
    onNode(back, "back");
    fixed(-5, "-5");
    fixed(1, "+1");
    onNode(front, "front");
    fixed(-10, "-10");
    fixed(1, "+1 later");
    EXPECT_EQ(began(), (Log{"-10", "-5", "front", "back", "+1", "+1 later", "+5"}));
}

TEST_F(InputTest, SwallowingKeepsClaimedTouchesFromTheListenersBehind) {
    struct Case {
        const char* what;
        bool claim, swallow;
        Log seen;
    };
    // In the last case the front listener refuses the touch, so its swallow flag has no effect:
    // "back" gets the whole touch, and "front" sees nothing after the began.
    const Case cases[] = {
        {"claimed and swallowed", true, true, {"front:began", "front:moved", "front:ended"}},
        {"claimed, not swallowed",
         true,
         false,
         {"front:began", "back:began", "front:moved", "back:moved", "front:ended", "back:ended"}},
        {"not claimed", false, true, {"front:began", "back:began", "back:moved", "back:ended"}},
    };
    for (const Case& c : cases) {
        Node* back = addLayer();
        Node* front = addLayer();
        onNode(back, "back");
        onNode(front, "front", c.claim, c.swallow);
        EXPECT_EQ(press(), c.seen) << c.what;
        scene()->removeAllChildren();
    }
}

TEST_F(InputTest, AStoppedOneByOneTouchReachesNoListenerBehind) {
    // The front listener claims without swallowing and stops the event in the phase named.
    struct Case {
        const char* stopIn;
        Log seen;
    };
    // Stopped at began, "back" never gets to claim the finger, so it misses the move and the end
    // as well, while "all" needs no claim and sees both. Stopped at moved, "back" has already
    // claimed, so it loses only the move and still gets the end.
    const Case cases[] = {
        // Only the stopped event is held back: the finger's later events go on as usual.
        {"began", {"front:began", "front:moved", "all:moved", "front:ended", "all:ended"}},
        {"moved", {"front:began", "back:began", "all:began", "front:moved", "front:ended", "back:ended", "all:ended"}},
    };
    for (const Case& c : cases) {
        onNode(addLayer(), "back");
        onNode(addLayer(), "front", true, false, c.stopIn);
        auto* all = EventListenerTouchAllAtOnce::create();
        // Returns the callback for one phase. Keeping the bare pointer is fine because only string
        // literals are passed in.
        auto note = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>&, Event*) {
                stageLog().push_back(std::string("all:") + phase);
            };
        };
        all->onTouchesBegan = note("began");
        all->onTouchesMoved = note("moved");
        all->onTouchesEnded = note("ended");
        dispatcher().addEventListenerWithFixedPriority(all, 1);
        EXPECT_EQ(press(), c.seen) << "stopped when it " << c.stopIn;
        // This listener is bound to no node, so removing the layers would leave it registered for
        // the next case.
        dispatcher().removeEventListener(all);
        scene()->removeAllChildren();
    }
}

TEST_F(InputTest, AllAtOnceListenersGetWhatOneByOneListenersLeft) {
    Node* layer = addLayer();
    // One inner list per call, holding the ids of the touches handed over, so grouping is checked
    // as well as content.
    std::vector<std::vector<int>> lists;
    auto* all = EventListenerTouchAllAtOnce::create();
    auto record = [&](const std::vector<Touch*>& touches, Event*) {
        std::vector<int> ids;
        for (Touch* t : touches) ids.push_back(t->getId());
        lists.push_back(ids);
    };
    all->onTouchesBegan = record;
    all->onTouchesMoved = record;
    all->onTouchesEnded = record;
    all->onTouchesCancelled = record;
    dispatcher().addEventListenerWithSceneGraphPriority(all, layer);
    int stoppedOnes = 0;
    auto* stopper = EventListenerTouchAllAtOnce::create();
    // Runs after the recorder on the layer and before "second" at priority 2. Stopping here must
    // keep "second" from being called, while the recorder has already had its list.
    stopper->onTouchesBegan = [&](const std::vector<Touch*>&, Event* e) {
        ++stoppedOnes;
        e->stopPropagation();
    };
    dispatcher().addEventListenerWithFixedPriority(stopper, 1);  // behind everything node-bound
    auto* second = EventListenerTouchAllAtOnce::create();
    second->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ADD_FAILURE() << "propagation was stopped"; };
    dispatcher().addEventListenerWithFixedPriority(second, 2);

    // A swallowing one-by-one listener in front takes touch 1 only.
    auto* picky = EventListenerTouchOneByOne::create();
    picky->setSwallowTouches(true);
    // Claims finger 1 and refuses the others. As it swallows too, finger 1 is taken out of what
    // the all-at-once listeners get.
    picky->onTouchBegan = [](Touch* t, Event*) { return t->getId() == 1; };
    dispatcher().addEventListenerWithSceneGraphPriority(picky, addLayer());

    // The touches are dispatched directly, because only this way do several of them arrive in one
    // call. They live on the stack, so they must outlast the four dispatches.
    Touch one(1, Vec2(1, 1)), two(2, Vec2(2, 2)), three(3, Vec2(3, 3));
    dispatcher().dispatchTouches(eng::TouchPhase::Began, {&one, &two, &three});
    dispatcher().dispatchTouches(eng::TouchPhase::Moved, {&one, &two, &three});
    dispatcher().dispatchTouches(eng::TouchPhase::Ended, {&one, &two});
    dispatcher().dispatchTouches(eng::TouchPhase::Cancelled, {&three});
    // Finger 1 is missing throughout: began {1, 2, 3} arrives as {2, 3}, moved likewise, ended {1,
    // 2} as {2}, and cancelled {3} as {3}.
    EXPECT_EQ(lists, (std::vector<std::vector<int>>{{2, 3}, {2, 3}, {2}, {3}}));
    EXPECT_EQ(stoppedOnes, 1);

    lists.clear();
    // Finger 7 is refused by the picky listener, so its began and its ended each produce a list of
    // one.
    tap(Vec2(5, 5), 7);
    EXPECT_EQ(lists, (std::vector<std::vector<int>>{{7}, {7}})) << "through the director: one touch a list";
}

TEST_F(InputTest, ListenersOfPausedOrOffStageNodesGetNothing) {
    // OffStage has no parent at all, and OtherScene sits in a scene that is not running.
    // PausedBefore and PausedAfter differ in whether the node is paused before or after its
    // listener is registered.
    enum Kind { OffStage, PausedBefore, PausedAfter, RemovedKeptForLater, OtherScene };
    for (Kind kind : {OffStage, PausedBefore, PausedAfter, RemovedKeptForLater, OtherScene}) {
        SCOPED_TRACE(kind);
        Node* node = eng::Layer::create();
        // Holds the node through the phases where it has no parent. The release at the end of the
        // loop balances it.
        node->retain();
        if (kind == OtherScene) {
            eng::Scene* other = eng::Scene::create();
            other->addChild(node);
        }
        if (kind != OffStage && kind != OtherScene) scene()->addChild(node);
        if (kind == PausedBefore) node->pause();
        onNode(node, "node");
        if (kind == PausedAfter) node->pause();
        // Passing false skips the clean-up, so the listener stays registered and can work again
        // once the node is back.
        if (kind == RemovedKeptForLater) node->removeFromParentAndCleanup(false);
        EXPECT_EQ(press(), Log{});
        // Back on stage and running, the same listener works.
        if (kind == OtherScene) node->removeFromParentAndCleanup(false);
        // Paused nodes never left the scene and must not be added a second time. The node from the
        // other scene has just been detached, since a node can have only one parent.
        if (kind != PausedBefore && kind != PausedAfter) scene()->addChild(node);
        node->resume();
        EXPECT_EQ(press(), (Log{"node:began", "node:moved", "node:ended"}));
        node->removeFromParent();
        node->release();
    }
}

TEST_F(InputTest, AClaimThatNeverSawItsEndDoesNotCatchTheNextTouch) {
    // The claimed finger's end never arrives: the node is paused meanwhile, or the
    // director forgets the touch when the scene changes under a fixed-priority listener.
    for (bool sceneChange : {false, true}) {
        SCOPED_TRACE(sceneChange ? "scene change" : "paused node");
        Node* node = addLayer();
        bool claim = true;
        auto* l = sceneChange ? fixed(-1, "l") : onNode(node, "l");
        // Replaces only the began callback. The logger's moved and ended callbacks stay in place,
        // so a claim left over from the first touch would show up as extra lines. Claim is read by
        // reference, which lets the test switch it later.
        l->onTouchBegan = [&](Touch*, Event*) {
            stageLog().push_back("l:began");
            return claim;
        };
        stageLog().clear();
        touch(PlatformEvent::Type::TouchBegan, Vec2(10, 10));
        if (sceneChange) {
            eng::Director::instance().replaceScene(eng::Scene::create());
            // Gives the director a frame to carry out the scene change before the finger's end is
            // sent.
            stepFrames(1);
        } else {
            node->pause();
        }
        touch(PlatformEvent::Type::TouchEnded, Vec2(10, 10));
        if (!sceneChange) node->resume();
        claim = false;
        // The second touch uses the same default finger id as the first, so a surviving claim
        // would match it and let "l:moved" and "l:ended" through.
        EXPECT_EQ(press(), Log{"l:began"}) << "refused the new touch, so none of its moves or end";
        // Needed for the fixed-priority listener, which outlives the scene change and would join
        // the next round.
        dispatcher().removeEventListener(l);
    }
}

TEST_F(InputTest, AListenerRemovedOrStoppedDuringDispatchIsNotCalledAfterwards) {
    // The values index the seen table below, so the order of the two must stay the same.
    enum What { RemoveBehind, RemoveSelf, RemoveOwnNode, PauseBehind, DisableBehind };
    for (What what : {RemoveBehind, RemoveSelf, RemoveOwnNode, PauseBehind, DisableBehind}) {
        SCOPED_TRACE(what);
        Node* back = addLayer();
        Node* front = addLayer();
        auto* b = onNode(back, "back");
        auto* f = onNode(front, "front");
        // Changes the listeners while the dispatcher is walking through them. Only this callback
        // is replaced: the logger's moved and ended stay, so they reveal whether "front" is still
        // served later.
        f->onTouchBegan = [&, what, b, f, front, back](Touch*, Event*) {
            stageLog().push_back("front:began");
            if (what == RemoveBehind) dispatcher().removeEventListener(b);
            if (what == PauseBehind) back->pause();  // a popup opening over the game, say
            if (what == DisableBehind) b->setEnabled(false);
            if (what == RemoveSelf) dispatcher().removeEventListener(f);
            if (what == RemoveOwnNode) front->removeFromParent();  // its listeners go with it
            return true;
        };
        // Removed, paused or disabled in time, "back" misses the began and therefore never claims
        // the finger. When "front" removes itself or its node, returning true gains it nothing: it
        // gets no move or end, and "back" takes part as usual.
        const Log seen[] = {
            {"front:began", "front:moved", "front:ended"},
            {"front:began", "back:began", "back:moved", "back:ended"},
            {"front:began", "back:began", "back:moved", "back:ended"},
            {"front:began", "front:moved", "front:ended"},
            {"front:began", "front:moved", "front:ended"},
        };
        EXPECT_EQ(press(), seen[what]);
        scene()->removeAllChildren();
    }
}

TEST_F(InputTest, KeysGoByFixedPriorityAroundTheSceneGraph) {
    Log log;
    // Builds a listener that logs presses as name plus ":back" or ":other" and releases as name
    // plus ":up". With stop set, only the press is stopped.
    auto keyLogger = [&](const std::string& name, bool stop = false) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [&log, name, stop](KeyCode k, Event* e) {
            log.push_back(name + (k == KeyCode::Back ? ":back" : ":other"));
            if (stop) e->stopPropagation();
        };
        l->onKeyReleased = [&log, name](KeyCode, Event*) { log.push_back(name + ":up"); };
        return l;
    };
    dispatcher().addEventListenerWithFixedPriority(keyLogger("+2"), 2);
    dispatcher().addEventListenerWithSceneGraphPriority(keyLogger("back"), addLayer());
    dispatcher().addEventListenerWithFixedPriority(keyLogger("-1"), -1);
    dispatcher().addEventListenerWithSceneGraphPriority(keyLogger("front"), addLayer());
    dispatcher().addEventListenerWithFixedPriority(keyLogger("-3"), -3);
    key(KeyCode::Back, true);
    key(KeyCode::Back, false);
    // Press and release each go through all five listeners in the same order as touches do: -3,
    // -1, front, back, +2.
    EXPECT_EQ(log, (Log{"-3:back", "-1:back", "front:back", "back:back", "+2:back", "-3:up", "-1:up", "front:up",
                        "back:up", "+2:up"}));
    log.clear();
    // Added last, yet its priority puts it second. It is logged itself, then -1, both layers and
    // +2 are cut off.
    dispatcher().addEventListenerWithFixedPriority(keyLogger("-2 stops", true), -2);
    key(KeyCode::Enter, true);
    EXPECT_EQ(log, (Log{"-3:other", "-2 stops:other"}));
}

TEST_F(InputTest, AKeyboardHookListensUntilItsOwnerGoes) {
    Log log;
    // Makes a callback that logs a fixed name whatever the key. It refers to the local log, which
    // is declared before the hook and so outlives it.
    auto logAs = [&log](const std::string& name) { return [&log, name](KeyCode, Event*) { log.push_back(name); }; };
    {
        eng::KeyboardHook hook;
        hook.listen(-5, logAs("first"), logAs("first:up"));
        hook.listen(-5, logAs("second"), logAs("second:up"));  // replaces, does not add
        key(KeyCode::Back, true);
        key(KeyCode::Back, false);
        EXPECT_EQ(log, (Log{"second", "second:up"}));
    }
    log.clear();
    // The hook was destroyed at the end of the block, so neither of its callbacks may run any
    // more.
    key(KeyCode::Back, true);
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, TheDirectorTracksEachFingerAndIgnoresStrayEvents) {
    std::vector<std::string> seen;
    auto* l = EventListenerTouchOneByOne::create();
    // Writes finger id, current, previous and start x as whole numbers, for example "moved 1 at 12
    // from 11 start 10". The y values are left out.
    auto note = [&](const char* phase, Touch* t) {
        seen.push_back(std::string(phase) + " " + std::to_string(t->getId()) + " at " +
                       std::to_string(int(t->getLocation().x)) + " from " +
                       std::to_string(int(t->getPreviousLocation().x)) + " start " +
                       std::to_string(int(t->getStartLocation().x)));
    };
    l->onTouchBegan = [&](Touch* t, Event*) {
        note("began", t);
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) { note("moved", t); };
    l->onTouchEnded = [&](Touch* t, Event*) { note("ended", t); };
    l->onTouchCancelled = [&](Touch* t, Event*) { note("cancelled", t); };
    dispatcher().addEventListenerWithSceneGraphPriority(l, addLayer());
    using T = PlatformEvent::Type;
    // Finger 4 is not down, so neither event may reach the listener.
    touch(T::TouchMoved, Vec2(1, 0), 4);  // never began
    touch(T::TouchEnded, Vec2(1, 0), 4);
    touch(T::TouchBegan, Vec2(10, 0), 1);
    touch(T::TouchBegan, Vec2(20, 0), 2);
    // A second began for a finger that is still down must change nothing: the next move reports
    // "from 10 start 10", not 99.
    touch(T::TouchBegan, Vec2(99, 0), 1);  // already down
    touch(T::TouchMoved, Vec2(11, 0), 1);
    touch(T::TouchMoved, Vec2(21, 0), 2);
    touch(T::TouchMoved, Vec2(12, 0), 1);
    touch(T::TouchCancelled, Vec2(22, 0), 2);
    touch(T::TouchEnded, Vec2(13, 0), 1);
    touch(T::TouchEnded, Vec2(13, 0), 1);  // already up
    touch(T::TouchMoved, Vec2(23, 0), 2);  // already cancelled
    // Positions are kept per finger. Finger 2 moves between the two moves of finger 1, yet finger
    // 1 goes on from its own 11 to 12. Cancelling finger 2 at 22 leaves finger 1 down, so its end
    // at 13 still arrives.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 1 at 10 from 10 start 10", "began 2 at 20 from 20 start 20",
                                              "moved 1 at 11 from 10 start 10", "moved 2 at 21 from 20 start 20",
                                              "moved 1 at 12 from 11 start 10", "cancelled 2 at 22 from 21 start 20",
                                              "ended 1 at 13 from 12 start 10"}));
}

}  // namespace

namespace {

// A layer that takes touches and keys through its virtual handlers.
class KeenLayer : public eng::Layer {
public:
    // The log is set before the layer is handed out, as the handlers use it unchecked. The result
    // is autoreleased, so a caller has to add it to a parent or retain it to keep it.
    static KeenLayer* create(Log* log) {
        auto* l = new KeenLayer();
        l->_log = log;
        return eng::createAutoreleased(l);
    }
    // Must claim the touch, or onTouchEnded would never be called.
    bool onTouchBegan(Touch*, Event*) override {
        _log->push_back("began");
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { _log->push_back("ended"); }
    // Logs how many touches came in the call. The matching ended handler is not overridden, so in
    // this mode a tap leaves one line.
    void onTouchesBegan(const std::vector<Touch*>& t, Event*) override {
        _log->push_back("all began " + std::to_string(t.size()));
    }
    void onKeyPressed(KeyCode, Event*) override { _log->push_back("key"); }

private:
    // Not owned: the log has to live for as long as the layer can receive events.
    Log* _log = nullptr;
};

TEST_F(InputTest, ALayerPutBackAfterCleanUpStillTakesTouchesAndKeys) {
    // The touch mode decides which handlers run: the single-touch pair or the one that takes a
    // list. Keys behave the same in both.
    for (auto mode : {eng::Layer::TouchMode::OneByOne, eng::Layer::TouchMode::AllAtOnce}) {
        const bool oneByOne = mode == eng::Layer::TouchMode::OneByOne;
        SCOPED_TRACE(oneByOne ? "one by one" : "all at once");
        Log log;
        KeenLayer* layer = KeenLayer::create(&log);
        layer->setTouchMode(mode);
        layer->setTouchEnabled(true);
        layer->setKeyboardEnabled(true);
        scene()->addChild(layer);
        const Log expected = oneByOne ? Log{"began", "ended", "key"} : Log{"all began 1", "key"};
        tap(Vec2(10, 10));
        key(KeyCode::Enter, true);
        EXPECT_EQ(log, expected);

        // Removing the layer would otherwise drop the last reference. It can be released once the
        // scene holds it again.
        layer->retain();
        layer->removeFromParent();  // clean-up drops its listeners from the dispatcher
        log.clear();
        tap(Vec2(10, 10));
        key(KeyCode::Enter, true);
        EXPECT_EQ(log, Log{}) << "off stage";
        scene()->addChild(layer);
        layer->release();
        // The setting survives the clean-up although the listeners do not, so they have to be
        // registered anew when the layer returns.
        EXPECT_TRUE(layer->isTouchEnabled());
        tap(Vec2(10, 10));
        key(KeyCode::Enter, true);
        // Comparing the full log also catches listeners registered twice, which would log each
        // event twice.
        EXPECT_EQ(log, expected) << "back on stage, as it says it is";

        log.clear();
        // Switched off while the layer is still on stage, so the silence comes from the settings
        // and not from its removal.
        layer->setTouchEnabled(false);
        layer->setKeyboardEnabled(false);
        tap(Vec2(10, 10));
        key(KeyCode::Enter, true);
        EXPECT_EQ(log, Log{});
        layer->removeFromParent();
    }
}

}  // namespace
