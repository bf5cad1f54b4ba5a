/*
 * Steps a headless stage frame by frame and checks what one frame does: which nodes are updated
 * and in what order, when a scene change takes hold, how the layout maps onto the drawable, and
 * when autoreleased objects go. Probes write lines such as "a:update" or "old:exit" to a shared
 * log, which the tests compare with the expected sequence. Destruction is watched through flags
 * that outlive the objects. A request is usually made first and then given a frame to act, so
 * where stepFrames stands in a test is part of what is checked.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "scene/Scene.h"
#include "support/StageTest.h"

using eng::Director;
using eng::Node;
using eng::Scene;
using eng::Vec2;
using Log = std::vector<std::string>;

namespace {

class SchedulerTest : public StageTest {
protected:
    // The returned pointer is borrowed: the scene owns the probe, so it dangles once the child is
    // removed. The probe gets no updates until the test schedules it.
    Probe* addProbe(const std::string& name) {
        Probe* p = Probe::create(nullptr, &stageLog(), name);
        scene()->addChild(p);
        return p;
    }
    // The update calls of one frame.
    Log frameLog(float dt = 1.0f / 60.0f) {
        // Drops what earlier frames and scene entries logged, so the result covers this frame
        // alone.
        stageLog().clear();
        stepFrames(1, dt);
        Log updates;
        // Keeps lines ending in the seven characters ":update" and strips them: "a:update" has
        // eight, matches from index 1 and yields "a". Lines such as "a:enter" are left out.
        for (const std::string& line : stageLog())
            if (line.size() > 7 && line.compare(line.size() - 7, 7, ":update") == 0)
                updates.push_back(line.substr(0, line.size() - 7));
        return updates;
    }
};

TEST_F(SchedulerTest, UpdatesRunOncePerFrameInTheOrderTheyWereScheduled) {
    Probe* a = addProbe("a");
    Probe* b = addProbe("b");
    Probe* c = addProbe("c");
    float seen = 0;
    b->onUpdate = [&](float dt) { seen = dt; };
    a->scheduleUpdate();
    // The probes were added as a, b, c but are scheduled as a, c, b, so the expected order cannot
    // come from the order of the children.
    c->scheduleUpdate();
    b->scheduleUpdate();
    b->scheduleUpdate();  // twice is still once
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frameLog(0.025f), (Log{"a", "c", "b"}));
    EXPECT_FLOAT_EQ(seen, 0.025f);
    EXPECT_TRUE(b->isUpdateScheduled());
}

TEST_F(SchedulerTest, UnschedulingInsideAnUpdateTakesEffectAtOnce) {
    struct Case {
        const char* what;
        const char* who;     // calls unscheduleUpdate on frame 2
        const char* target;  // whose update is stopped
        Log frame2, frame3;
    };
    // What frame 2 shows depends on whose turn has passed. When a stops c, c has not run yet and
    // drops out of frame 2 already; when c stops a, a has run and goes missing from frame 3 on.
    const Case cases[] = {
        {"itself", "b", "b", {"a", "b", "c"}, {"a", "c"}},
        {"a later one", "a", "c", {"a", "b"}, {"a", "b"}},
        {"an earlier one", "c", "a", {"a", "b", "c"}, {"b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, Probe*> p;
        for (const char* name : {"a", "b", "c"}) {
            p[name] = addProbe(name);
            p[name]->scheduleUpdate();
        }
        int frame = 0;
        Probe* target = p[c.target];
        // Captures frame and target by reference, so setting frame between calls is what arms the
        // callback. Both are locals of this round, which the probe must not outlast.
        p[c.who]->onUpdate = [&](float) {
            if (frame == 2) target->unscheduleUpdate();
        };
        frame = 1;
        EXPECT_EQ(frameLog(), (Log{"a", "b", "c"}));
        frame = 2;
        EXPECT_EQ(frameLog(), c.frame2);
        frame = 3;
        EXPECT_EQ(frameLog(), c.frame3);
        EXPECT_FALSE(target->isUpdateScheduled());
        // Without this the next case would find six probes, and the old callback would refer to
        // locals that are gone.
        scene()->removeAllChildren();
    }
}

TEST_F(SchedulerTest, NodesScheduledDuringATickStartWithTheNextFrame) {
    Probe* a = addProbe("a");
    Probe* b = addProbe("b");
    Probe* late = addProbe("late");
    a->scheduleUpdate();
    b->scheduleUpdate();
    bool once = true;
    a->onUpdate = [&](float) {
        if (!once) return;
        once = false;
        // The late probe joins the list before a leaves and rejoins it, so a ends up last: b,
        // late, a. The tick under way still runs only a and b.
        late->scheduleUpdate();
        // Off and on again within the tick: still one update a frame, from the next one.
        a->unscheduleUpdate();
        a->scheduleUpdate();
        // The node counts as scheduled at once, although its first call comes a frame later.
        EXPECT_TRUE(late->isUpdateScheduled());
    };
    EXPECT_EQ(frameLog(), (Log{"a", "b"}));
    EXPECT_EQ(frameLog(), (Log{"b", "late", "a"}));
    EXPECT_EQ(frameLog(), (Log{"b", "late", "a"}));
}

TEST_F(SchedulerTest, PausedAndOffStageNodesAreSkipped) {
    Probe* a = addProbe("a");
    Probe* b = addProbe("b");
    Probe* off = Probe::create(nullptr, &stageLog(), "off");
    off->retain();  // the scheduler does not keep it
    a->pause();     // before scheduling: the update starts paused
    a->scheduleUpdate();
    b->scheduleUpdate();
    // Scheduling works without a parent, but the calls wait until the node is on stage.
    off->scheduleUpdate();
    EXPECT_EQ(frameLog(), (Log{"b"}));
    b->pause();
    EXPECT_EQ(frameLog(), (Log{}));
    a->resume();
    b->resume();
    // Entering the stage is enough to start the updates, with no second scheduleUpdate, and the
    // place in the order is that of scheduling.
    scene()->addChild(off);
    EXPECT_EQ(frameLog(), (Log{"a", "b", "off"}));
    off->removeFromParentAndCleanup(false);
    EXPECT_EQ(frameLog(), (Log{"a", "b"}));
    off->release();
}

TEST_F(SchedulerTest, ANodeDeletedByAnotherUpdateIsNotCalled) {
    Probe* a = addProbe("a");
    Probe* b = addProbe("b");
    a->scheduleUpdate();
    b->scheduleUpdate();
    bool& cGone = newFlag();
    Probe* c = Probe::create(&cGone, &stageLog(), "c");
    scene()->addChild(c);
    c->scheduleUpdate();
    // Lets the autorelease pool drop its reference to c, so that the removal below destroys c in
    // the middle of the tick, before its turn.
    stepFrames(1);
    a->onUpdate = [&](float) {
        // The callback runs again in the second frame, when c is already destroyed; the null keeps
        // it from touching the old pointer.
        if (c) c->removeFromParent();
        c = nullptr;
    };
    EXPECT_EQ(frameLog(), (Log{"a", "b"}));
    EXPECT_TRUE(cGone);
    EXPECT_EQ(frameLog(), (Log{"a", "b"}));
}

TEST_F(SchedulerTest, ANodeReleasedInItsOwnUpdateLivesUntilTheUpdateReturns) {
    bool& gone = newFlag();
    Probe* p = Probe::create(&gone, &stageLog(), "p");
    scene()->addChild(p);
    p->scheduleUpdate();
    stepFrames(1);  // the autorelease pool has let go: the scene holds the only reference
    bool aliveAfterRemoval = false;
    p->onUpdate = [&](float) {
        p->removeFromParent();  // drops that last reference while p->update() runs
        // Asks the flag rather than the node, because reading a destroyed node would itself be an
        // error. The node is touched only if the flag says that it still exists.
        aliveAfterRemoval = !gone;
        if (aliveAfterRemoval) p->setTag(7);  // still a live object to touch
    };
    EXPECT_EQ(frameLog(), (Log{"p"}));
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(gone) << "released once its update returned";
    EXPECT_EQ(frameLog(), Log{});
}

// Adds nothing to StageTest, but gives these tests a suite name of their own.
class DirectorTest : public StageTest {};

TEST_F(DirectorTest, TouchesDoNotSurviveAChangeOfScene) {
    Director& d = Director::instance();
    auto* old = eng::EventListenerTouchOneByOne::create();
    old->onTouchBegan = [this](eng::Touch*, eng::Event*) {
        stageLog().push_back("old:began");
        // Returning true claims the touch, so without a scene change this listener would go on to
        // hear its end.
        return true;
    };
    old->onTouchEnded = [this](eng::Touch*, eng::Event*) { stageLog().push_back("old:ended"); };
    d.getEventDispatcher().addEventListenerWithSceneGraphPriority(old, scene());

    Scene* next = Scene::create();
    auto* fresh = eng::EventListenerTouchAllAtOnce::create();
    auto note = [this](const char* what) {
        // The inner lambda copies the pointer what, which stays valid after note returns because
        // the callers pass string literals. A single touch gives "new:began:1".
        return [this, what](const std::vector<eng::Touch*>& touches, eng::Event*) {
            stageLog().push_back(std::string("new:") + what + ":" + std::to_string(touches.size()));
        };
    };
    fresh->onTouchesBegan = note("began");
    fresh->onTouchesMoved = note("moved");
    fresh->onTouchesEnded = note("ended");
    fresh->onTouchesCancelled = note("cancelled");
    d.getEventDispatcher().addEventListenerWithSceneGraphPriority(fresh, next);

    stageLog().clear();
    touch(eng::PlatformEvent::Type::TouchBegan, Vec2(10, 10));
    d.replaceScene(next);
    // The switch waits for this frame, so the finger goes down on one scene and moves on the
    // other.
    stepFrames(1);
    ASSERT_EQ(d.getRunningScene(), next);
    // The finger that went down on the old scene lifts on the new one: nobody hears it.
    touch(eng::PlatformEvent::Type::TouchMoved, Vec2(20, 10));
    touch(eng::PlatformEvent::Type::TouchEnded, Vec2(20, 10));
    // The log holds neither "old:ended" nor a "new:cancelled": the touch ends silently for both
    // scenes.
    EXPECT_EQ(stageLog(), (Log{"old:began"}));
    // The same finger down again is a new touch for the new scene.
    tap(Vec2(30, 10));
    EXPECT_EQ(stageLog(), (Log{"old:began", "new:began:1", "new:ended:1"}));
}

// --- the layout keeps its size when the window's changes: scaled, centred, bordered

struct ResizeCase {
    const char* name;
    eng::Size frame;
    eng::FrameView view;  // where the 960 x 540 layout lands
};
// GoogleTest finds this by argument type and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class DirectorResizeTest : public StageTest, public ::testing::WithParamInterface<ResizeCase> {
protected:
    // Fixes the layout at 960 x 540, the size that the expected views below are worked out from.
    DirectorResizeTest() : StageTest(eng::Size(960, 540)) {}
};

TEST_P(DirectorResizeTest, TheLayoutIsScaledIntoTheNewDrawableAndTouchesMapBack) {
    const ResizeCase& c = GetParam();
    Director& director = Director::instance();
    platform().resize(c.frame);
    // Until this frame has run, the director and the device still report the old size.
    stepFrames(1);  // the Resized event arrives with the frame's input
    EXPECT_FLOAT_EQ(director.getVisibleSize().width, 960);
    EXPECT_FLOAT_EQ(director.getVisibleSize().height, 540);
    EXPECT_FLOAT_EQ(director.getFrameSize().width, c.frame.width);
    EXPECT_FLOAT_EQ(director.getFrameSize().height, c.frame.height);

    const eng::FrameView& v = device().lastFrameView();
    EXPECT_EQ(v.framebufferWidth, int(c.frame.width));
    EXPECT_EQ(v.framebufferHeight, int(c.frame.height));
    EXPECT_EQ(v.x, c.view.x);
    EXPECT_EQ(v.y, c.view.y);
    EXPECT_EQ(v.width, c.view.width);
    EXPECT_EQ(v.height, c.view.height);
    EXPECT_FLOAT_EQ(v.logicalWidth, 960);
    EXPECT_FLOAT_EQ(v.logicalHeight, 540);

    // The drawable's corners of the view are the layout's corners.
    const Vec2 low = director.frameToScene(Vec2(float(v.x), float(v.y)));
    const Vec2 high = director.frameToScene(Vec2(float(v.x + v.width), float(v.y + v.height)));
    EXPECT_NEAR(low.x, 0, 0.01f);
    EXPECT_NEAR(low.y, 0, 0.01f);
    EXPECT_NEAR(high.x, 960, 0.01f);
    EXPECT_NEAR(high.y, 540, 0.01f);

    // A touch where the layout's point (240, 135) is drawn arrives there.
    Probe* probe = Probe::create(nullptr, &stageLog(), "p");
    scene()->addChild(probe);
    // Starts outside the layout, so a listener that is not called fails the comparison below.
    Vec2 got(-1, -1);
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch* t, eng::Event*) {
        got = t->getLocation();
        return true;
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, probe);
    // Works forward from layout to drawable, the opposite of what the director does. In the Wider
    // case the point is x = 244 + 240 * 711 / 960 = 421.75 and y = 135 * 400 / 540 = 100.
    touch(eng::PlatformEvent::Type::TouchBegan,
          Vec2(float(v.x) + 240 * float(v.width) / 960, float(v.y) + 135 * float(v.height) / 540));
    EXPECT_NEAR(got.x, 240, 0.01f);
    EXPECT_NEAR(got.y, 135, 0.01f);
}

// The smaller of the two ratios sets the scale and the rest is split into borders. For 800 x 600
// that is 800 / 960, so the view is 450 high with (600 - 450) / 2 = 75 below it. For 1200 x 400 it
// is 400 / 540, so the width is 711.1, cut to 711, and the left border of 244.5 is cut to 244.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DirectorResizeTest,
    ::testing::Values(
        ResizeCase{"Same", eng::Size(960, 540), eng::FrameView{960, 540, 0, 0, 960, 540, 960, 540}},
        ResizeCase{"Larger16by9", eng::Size(1600, 900), eng::FrameView{1600, 900, 0, 0, 1600, 900, 960, 540}},
        ResizeCase{"Taller4by3", eng::Size(800, 600), eng::FrameView{800, 600, 0, 75, 800, 450, 960, 540}},
        ResizeCase{"Wider", eng::Size(1200, 400), eng::FrameView{1200, 400, 244, 0, 711, 400, 960, 540}}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

TEST_F(DirectorTest, AnEmptyDrawableKeepsThePreviousViewAndResetViewStartsAfresh) {
    Director& director = Director::instance();
    platform().resize(eng::Size(640, 360));
    stepFrames(1);
    eng::PlatformEvent minimised;
    minimised.type = eng::PlatformEvent::Type::Resized;
    director.handleEvent(minimised);  // a 0 x 0 drawable
    EXPECT_FLOAT_EQ(director.getFrameSize().width, 640);
    // Gives up the kept layout and takes the current drawable's size, 640 x 360, which must still
    // be known after the empty event.
    director.resetView();
    EXPECT_FLOAT_EQ(director.getVisibleSize().width, 640);
    EXPECT_FLOAT_EQ(director.getVisibleSize().height, 360);
    EXPECT_EQ(director.frameView().width, 640);
}

TEST_F(DirectorTest, ReplaceSceneSwitchesAtTheNextFrameAndReleasesTheOldOne) {
    Director& d = Director::instance();
    bool& oldGone = newFlag();
    Probe* oldChild = Probe::create(&oldGone, &stageLog(), "old");
    scene()->addChild(oldChild);
    // After this frame the pool no longer holds oldChild, so its flag can show whether the old
    // scene let go.
    stepFrames(1);

    Scene* next = Scene::create();
    eng::Sprite* picture = makeSprite(10, 10);
    next->addChild(picture);
    next->addChild(Probe::create(nullptr, &stageLog(), "new"));
    Scene* old = d.getRunningScene();
    stageLog().clear();
    d.replaceScene(next);
    EXPECT_EQ(d.getRunningScene(), old) << "not before the next frame";
    EXPECT_TRUE(oldChild->isRunning());
    EXPECT_TRUE(stageLog().empty());

    stepFrames(1);
    EXPECT_EQ(d.getRunningScene(), next);
    EXPECT_TRUE(oldGone) << "the old scene let go of everything";
    EXPECT_EQ(stageLog(), (Log{"old:exit", "new:enter"})) << "the old scene leaves before the new one enters";
    // Exactly one texture, the new picture's, so the switch comes before drawing within the frame.
    EXPECT_EQ(drawnTextures(), std::vector<unsigned>{picture->getTexture()->handle()})
        << "that frame shows the new one";
}

TEST_F(DirectorTest, OnlyTheLastOfSeveralReplacementsEnters) {
    Director& d = Director::instance();
    bool& firstGone = newFlag();
    Scene* first = Scene::create();
    first->addChild(Probe::create(&firstGone, &stageLog(), "first"));
    Scene* second = Scene::create();
    second->addChild(Probe::create(nullptr, &stageLog(), "second"));
    d.replaceScene(first);
    d.replaceScene(second);
    stepFrames(1);
    EXPECT_EQ(d.getRunningScene(), second);
    EXPECT_TRUE(firstGone);
    // The log is not cleared beforehand, so a passing entry of the first scene would show up here.
    EXPECT_EQ(stageLog(), (Log{"second:enter"}));
}

TEST_F(DirectorTest, PauseStopsUpdatesAndActionsButKeepsDrawingAndInput) {
    Director& d = Director::instance();
    eng::Sprite* s = makeSprite(10, 10);
    scene()->addChild(s);
    s->runAction(eng::MoveTo::create(1, Vec2(60, 0)));
    Probe* p = Probe::create();
    scene()->addChild(p);
    p->scheduleUpdate();
    int touches = 0;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch*, eng::Event*) {
        ++touches;
        return true;
    };
    d.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene());
    // The move covers 60 px in one second, a pixel a frame at 60 frames a second. Eleven frames
    // give 10 px because the first one only starts the action.
    stepFrames(11);
    ASSERT_EQ(s->getPositionX(), 10);
    ASSERT_EQ(p->updates, 11);

    d.pause();
    const int64_t framesBefore = device().frames();
    stepFrames(5);
    EXPECT_EQ(s->getPositionX(), 10);
    EXPECT_EQ(p->updates, 11);
    EXPECT_EQ(device().frames(), framesBefore + 5);
    EXPECT_EQ(device().drawCalls(), 1) << "still drawn";
    tap(Vec2(5, 5));
    EXPECT_EQ(touches, 1);

    d.resume();
    // Five more frames lead from 10 to 15; had the pause counted as time, the sprite would be near
    // 20.
    stepFrames(5);
    EXPECT_NEAR(s->getPositionX(), 15, 1e-3f) << "no time passed while paused";
    EXPECT_EQ(p->updates, 16);
}

TEST_F(DirectorTest, WithDrawingOffFramesUpdateButDrawNothingUntilReset) {
    Director& d = Director::instance();
    scene()->addChild(makeSprite(10, 10));
    Probe* p = Probe::create();
    scene()->addChild(p);
    p->scheduleUpdate();
    stepFrames(1);
    const long drawn = device().frames();
    d.setDrawing(false);
    stepFrames(5);
    EXPECT_EQ(p->updates, 6);
    EXPECT_EQ(device().frames(), drawn);
    // Frames that draw nothing are still counted: one drawn and five not.
    EXPECT_EQ(d.frameCount(), 6u);
    // The director is a singleton, so a reset has to turn drawing back on or the setting would
    // reach later users.
    d.reset();
    EXPECT_TRUE(d.isDrawing());
}

TEST_F(DirectorTest, TheAutoreleasePoolDrainsEveryFrame) {
    bool& unowned = newFlag();
    bool& kept = newFlag();
    bool& madeInUpdate = newFlag();
    Probe::create(&unowned);
    Probe* held = Probe::create(&kept);
    // The count goes from one to two here and back to one when the pool drains, which leaves the
    // test as sole owner until it calls release.
    held->retain();
    Probe* p = Probe::create();
    scene()->addChild(p);
    p->scheduleUpdate();
    bool once = true;
    p->onUpdate = [&](float) {
        // Created while the frame is running, so this object shows that the pool drains after the
        // updates and not before them.
        if (once) Probe::create(&madeInUpdate);
        once = false;
    };
    EXPECT_FALSE(unowned);
    stepFrames(1);
    EXPECT_TRUE(unowned);
    EXPECT_TRUE(madeInUpdate) << "made during the frame, gone at its end";
    EXPECT_FALSE(kept);
    EXPECT_EQ(held->referenceCount(), 1u);
    held->release();
    EXPECT_TRUE(kept);
}

}  // namespace
