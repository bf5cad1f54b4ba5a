/*
 * Runs the engine's actions on nodes of a test stage and checks on which frame they take effect
 * and what the node looks like then. A test starts actions, steps frames of a chosen length and
 * compares positions, scales, opacities or call counts with values worked out from the timing rule
 * below. The first tests cover timing, for single actions, sequences, spawns and endless repeats.
 * The later ones cover lifetime: nodes that are paused, off stage, removed or stopped from inside
 * a callback while their actions run. There, flags from newFlag, handed to Probe nodes, tell when
 * a node is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "scene/Node.h"
#include "support/StageTest.h"

using eng::CallFunc;
using eng::DelayTime;
using eng::FadeTo;
using eng::MoveTo;
using eng::Node;
using eng::RemoveSelf;
using eng::RepeatForever;
using eng::ScaleTo;
using eng::Sequence;
using eng::Spawn;
using eng::Vec2;

// The timing rule every test here relies on: the first step after an action starts
// counts no time. An action started before frame 1 still shows its start after frame 1
// and has advanced by (k - 1) frames of time after frame k, so a D-second action at
// F frames a second ends on frame D*F + 1.

namespace {

// The counter moves just for frames stepped through frame(), not for direct stepFrames calls, so a
// test that reads it must use frame(). It goes up after the step, so a callback running inside a
// step is on frame frames + 1.
class ActionTest : public StageTest {
protected:
    // The scene holds the node, and the pointer is borrowed: it may dangle once the node has been
    // removed.
    Node* addNode() {
        Node* n = Node::create();
        scene()->addChild(n);
        return n;
    }
    // Steps one frame at a time, counting frames since the fixture's start of a case.
    void frame(float dt = 1.0f / 60.0f) {
        stepFrames(1, dt);
        ++frames;
    }
    int frames = 0;
};

TEST_F(ActionTest, MoveToEndsOnTheFrameItsDurationIsUsedUp) {
    struct Case {
        float duration;
        int fps;
        int endFrame;
    };
    // The last column is duration times rate plus one: 0.5 s at 30 fps is 15 + 1 = 16, and 0.25 s
    // at 120 fps is 30 + 1 = 31.
    const Case cases[] = {{1, 60, 61}, {0.5f, 30, 16}, {1, 144, 145}, {2, 10, 21}, {3, 60, 181}, {0.25f, 120, 31}};
    for (const Case& c : cases) {
        const float dt = 1.0f / static_cast<float>(c.fps);
        SCOPED_TRACE(testing::Message() << c.duration << " s at " << c.fps << " fps");
        Node* n = addNode();
        n->runAction(MoveTo::create(c.duration, Vec2(100, 0)));
        stepFrames(1, dt);
        EXPECT_EQ(n->getPositionX(), 0.0f) << "the first step counts no time";
        stepFrames(1, dt);
        EXPECT_NEAR(n->getPositionX(), 100 * dt / c.duration, 1e-3f);
        // Two frames are already done, so this stops one short of the end: for end frame 61, 2 +
        // 58 = 60.
        stepFrames(c.endFrame - 3, dt);
        EXPECT_LT(n->getPositionX(), 100.0f) << "one frame early";
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        stepFrames(1, dt);
        // Compared exactly, because the last step must land on the target itself and not on a sum
        // of rounded steps.
        EXPECT_EQ(n->getPosition(), Vec2(100, 0)) << "on the last frame";
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, DelayThenCallFiresOnceOnTime) {
    struct Case {
        float delay;
        int fps;
        int fireFrame;
    };
    // A delay that isn't a whole number of frames fires on the next one: 0.7 s at 144 fps is 100.8
    // frames, so 101, plus the zero-time first frame, 102. A delay of 0 fires on frame 1.
    const Case cases[] = {{0.5f, 60, 31}, {1, 60, 61}, {0.3f, 60, 19}, {0.1f, 30, 4}, {0.7f, 144, 102}, {0, 60, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delay << " s at " << c.fps << " fps");
        const float dt = 1.0f / static_cast<float>(c.fps);
        Node* n = addNode();
        std::vector<int> firedOn;
        frames = 0;
        n->runAction(
            Sequence::create({DelayTime::create(c.delay), CallFunc::create([&] { firedOn.push_back(frames + 1); })}));
        // Goes on for two seconds after the expected frame, so a second call would show up in the
        // list.
        for (int i = 0; i < c.fireFrame + 2 * c.fps; ++i) frame(dt);
        EXPECT_EQ(firedOn, std::vector<int>{c.fireFrame});
        n->removeFromParent();
    }
}

TEST_F(ActionTest, SequenceRunsItsActionsBackToBackWithInstantsBetween) {
    Node* n = addNode();
    struct Call {
        std::string name;
        int frame;
        Vec2 at;
    };
    std::vector<Call> calls;
    auto call = [&](const std::string& name) {
        // The name is captured by value because the parameter is gone by the time the action runs;
        // the list, the counter and the node outlive it.
        return CallFunc::create([&, name] { calls.push_back({name, frames + 1, n->getPosition()}); });
    };
    n->runAction(Sequence::create({call("start"), MoveTo::create(0.5f, Vec2(30, 0)), call("A"),
                                   MoveTo::create(0.5f, Vec2(30, 30)), call("B"), call("C"),
                                   MoveTo::create(0.5f, Vec2(0, 30)), call("end")}));
    while (frames < 45) frame();
    // Frame 45 has counted 44 frames of time. The first move used 30, so the second is 14 of 30
    // frames into a 30-unit climb.
    EXPECT_NEAR(n->getPositionY(), 14.0f, 1e-3f) << "the second move starts where the first ended";
    EXPECT_EQ(n->getPositionX(), 30.0f);
    while (frames < 100) frame();
    ASSERT_EQ(calls.size(), 5u);
    const std::vector<std::string> names = {"start", "A", "B", "C", "end"};
    // The moves last 30 frames apiece, which gives 31, 61 and 91. Calls take no time, so B and C
    // share frame 61 with the end of the second move.
    const int onFrame[] = {1, 31, 61, 61, 91};
    const Vec2 at[] = {{0, 0}, {30, 0}, {30, 30}, {30, 30}, {0, 30}};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, names[i]);
        EXPECT_EQ(calls[i].frame, onFrame[i]) << names[i];
        EXPECT_EQ(calls[i].at, at[i]) << names[i] << " sees the move before it finished";
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsStartedByAnActionFollowTheSameRule) {
    // A CallFunc on frame 7 starts moves on itself and on nodes whose actions the
    // manager steps before it, after it, or not at all yet: all end together, on the
    // frame the rule gives (first step within frame 7, 30 more steps of 1/60 s).
    Node* early = addNode();
    Node* trigger = addNode();
    Node* late = addNode();
    Node* fresh = addNode();
    // The two long delays do nothing but get early and late into the action manager, one before
    // trigger and one after it. fresh has no action until the callback gives it one.
    early->runAction(DelayTime::create(10));
    std::vector<Node*> movers = {early, trigger, late, fresh};
    trigger->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                             for (Node* n : movers) n->runAction(MoveTo::create(0.5f, Vec2(30, 0)));
                                         })}));
    late->runAction(DelayTime::create(10));
    const char* names[] = {"early", "trigger", "late", "fresh"};
    while (frames < 36) frame();
    for (size_t i = 0; i < movers.size(); ++i) EXPECT_LT(movers[i]->getPositionX(), 30) << "early end: " << names[i];
    // This is frame 37, which is 7 + 30.
    frame();
    for (size_t i = 0; i < movers.size(); ++i) EXPECT_EQ(movers[i]->getPositionX(), 30) << names[i];
}

TEST_F(ActionTest, ACallThatAlwaysStartsAnotherDoesNotHangTheFrame) {
    Node* n = addNode();
    int calls = 0;
    // The function refers to itself and to calls by reference, so both must outlive the actions
    // made from it.
    std::function<void()> again = [&] {
        ++calls;
        n->runAction(CallFunc::create(again));
    };
    n->runAction(CallFunc::create(again));
    stepFrames(1);
    const int firstFrame = calls;
    // Calls started during a frame may run in that same frame, but the chain has to break off at
    // some point. The test doesn't fix the number, just that it is more than one and that the next
    // frame goes on.
    EXPECT_GT(firstFrame, 1);
    stepFrames(1);
    EXPECT_GT(calls, firstFrame) << "the chain goes on next frame";
    // One more call is still waiting and refers to locals of this test, so it must not run later.
    n->stopAllActions();
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestAction) {
    Node* n = addNode();
    int called = 0;
    n->runAction(Spawn::create({MoveTo::create(0.5f, Vec2(30, 0)), FadeTo::create(1, 0),
                                Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++called; })})}));
    while (frames < 31) frame();
    EXPECT_EQ(n->getPosition(), Vec2(30, 0)) << "the short one is done";
    EXPECT_EQ(called, 1);
    // Frame 31 is half of the one-second fade: 255 / 2 = 127.5, rounded up to 128.
    EXPECT_EQ(n->getOpacity(), 128);
    while (frames < 60) frame();
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // Frame 60 is one step before the end, with about 255 / 60 = 4 of opacity left.
    EXPECT_GT(n->getOpacity(), 0);
    frame();
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(called, 1);
}

TEST_F(ActionTest, RepeatForeverCyclesAndCarriesTheTimePastEachEnd) {
    // Frames far longer than the halves of the cycle: 0.3 s steps through a 1 s pulse.
    Node* n = addNode();
    n->runAction(RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, 2), ScaleTo::create(0.5f, 1)})));
    for (int k = 1; k <= 40; ++k) {
        frame(0.3f);
        // The first frame counts no time, hence k - 1. On frame 3 the time is 0.6 s, so 0.1 s must
        // carry over into the shrinking half: 3 - 2 * 0.6 = 1.8. The two formulas meet at the half
        // and at the wrap, so rounding to either side of them does no harm.
        const double phase = std::fmod(0.3 * (k - 1), 1.0);
        const double want = phase < 0.5 ? 1 + 2 * phase : 3 - 2 * phase;
        EXPECT_NEAR(n->getScale(), want, 1e-3) << "frame " << k;
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RepeatForeverKeepsTheBeatForMinutes) {
    // A beat every quarter second must fall on the same frame of every beat, however
    // the frame times add up in floating point.
    for (int fps : {60, 100, 240}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        const float dt = 1.0f / static_cast<float>(fps);
        // The rates are all multiples of 4, so a beat is a whole number of frames: 15, 25 and 60.
        const int perBeat = fps / 4;
        Node* beat = addNode();
        int beats = 0;
        frames = 0;
        beat->runAction(
            RepeatForever::create(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++beats; })})));
        // Uses up the zero-time first frame, so that the beats fall exactly perBeat frames apart
        // from here on.
        frame(dt);
        // Four beats a second for 120 seconds, 480 in all. The assertions stop at the first wrong
        // beat, since the later ones would fail with it.
        for (int k = 1; k <= 4 * 120; ++k) {
            for (int i = 0; i < perBeat - 1; ++i) frame(dt);
            ASSERT_EQ(beats, k - 1) << "early, frame " << frames;
            frame(dt);
            ASSERT_EQ(beats, k) << "late, frame " << frames;
        }
        beat->removeFromParent();
    }
}

TEST_F(ActionTest, FadeToGoesFromTheOpacityAtStart) {
    struct Case {
        uint8_t from, to, middle;
    };
    // The middle is read after 31 frames, half the fade. From 100 to 200 that is 150; between 0
    // and 255 it is 127.5 and rounds up to 128 in both directions.
    const Case cases[] = {{255, 0, 128}, {100, 200, 150}, {0, 255, 128}, {77, 77, 77}};
    for (const Case& c : cases) {
        eng::Sprite* s = makeSprite(4, 4);
        scene()->addChild(s);
        s->setOpacity(c.from);
        s->runAction(FadeTo::create(1, c.to));
        stepFrames(31);
        EXPECT_EQ(s->getOpacity(), c.middle) << int(c.from) << " -> " << int(c.to);
        stepFrames(30);
        EXPECT_EQ(s->getOpacity(), c.to);
        // Holds because earlier sprites are removed at the end of their turn, so this one is all
        // that is drawn.
        ASSERT_EQ(drawnQuads().size(), 1u);
        EXPECT_EQ(drawnQuads()[0].bl.a, c.to) << "the sprite draws what it shows";
        s->removeFromParent();
    }
}

TEST_F(ActionTest, RemoveSelfInASequenceTakesTheNodeAwaySafely) {
    bool& gone = newFlag();
    bool& childGone = newFlag();
    bool& after = newFlag();
    Probe* n = Probe::create(&gone);
    Probe* child = Probe::create(&childGone);
    n->addChild(child);
    // The child has a running action and a scheduled update when its parent leaves. Both have to
    // let go of it, or childGone stays false.
    child->runAction(MoveTo::create(5, Vec2(100, 0)));
    child->scheduleUpdate();
    scene()->addChild(n);
    Node* bystander = addNode();
    bystander->runAction(MoveTo::create(1, Vec2(60, 0)));
    n->runAction(
        Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    // A second action on the same node, still far from its end at the removal. It holds the node
    // as well, so clean-up must drop it for gone to become true.
    n->runAction(MoveTo::create(1, Vec2(60, 0)));
    stepFrames(6);
    EXPECT_FALSE(gone);
    // The seventh frame: a delay of 0.1 s is 6 frames, plus the zero-time first one.
    stepFrames(1);
    EXPECT_TRUE(gone) << "nobody holds it once it has left";
    EXPECT_TRUE(childGone);
    EXPECT_FALSE(after) << "clean-up stopped the rest of the sequence";
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
    stepFrames(10);
    // After 17 frames in all, 16 have counted, at one unit a frame.
    EXPECT_NEAR(bystander->getPositionX(), 16, 1e-3f) << "other nodes' actions go on";
}

TEST_F(ActionTest, ActionsOfAPausedNodeStandStillUntilItResumes) {
    for (bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "paused, then run" : "run, then paused");
        Node* n = addNode();
        if (pauseFirst) n->pause();
        n->runAction(MoveTo::create(1, Vec2(60, 0)));
        if (!pauseFirst) {
            stepFrames(11);
            n->pause();
        }
        const float before = n->getPositionX();
        // The move covers one unit a frame, and 11 frames count as 10.
        EXPECT_EQ(before, pauseFirst ? 0.0f : 10.0f);
        stepFrames(30);
        EXPECT_EQ(n->getPositionX(), before);
        n->resume();
        stepFrames(pauseFirst ? 11 : 10);  // never stepped yet: its zero-time first step is still due
        EXPECT_NEAR(n->getPositionX(), before + 10, 1e-3f);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, ActionsOnANodeOffStageWaitUntilItEnters) {
    bool& gone = newFlag();
    Probe* n = Probe::create(&gone);
    n->runAction(MoveTo::create(1, Vec2(60, 0)));
    stepFrames(30);
    EXPECT_FALSE(gone) << "the action holds the node nobody else does";
    EXPECT_EQ(n->getPositionX(), 0);
    scene()->addChild(n);
    // The 30 frames off stage used up neither time nor the zero-time first step, so the node is
    // still at 0 after this frame.
    stepFrames(1);
    EXPECT_EQ(n->getPositionX(), 0);
    stepFrames(10);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3f);
}

TEST_F(ActionTest, ActionsMayBeStoppedFromInsideACallFunc) {
    // The order of the values matters: they serve as indices into left below.
    enum class Then { StopAll, StopAllAndRunAnother, StopOnlyTheSequence };
    for (Then then : {Then::StopAll, Then::StopAllAndRunAnother, Then::StopOnlyTheSequence}) {
        SCOPED_TRACE(static_cast<int>(then));
        Node* n = addNode();
        bool& after = newFlag();
        n->runAction(MoveTo::create(1, Vec2(60, 0)));
        n->runAction(RepeatForever::create(Sequence::create({ScaleTo::create(0.1f, 2), ScaleTo::create(0.1f, 1)})));
        // Declared ahead of the call because the callback needs the pointer that runAction has yet
        // to return. It is captured by reference and read on frame 7, long after the assignment.
        eng::Action* seq = nullptr;
        seq = n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&, n] {
                                                 if (then == Then::StopOnlyTheSequence) {
                                                     n->stopAction(seq);
                                                     return;
                                                 }
                                                 n->stopAllActions();
                                                 if (then == Then::StopAllAndRunAnother)
                                                     n->runAction(MoveTo::create(0.5f, Vec2(0, 30)));
                                             }),
                                             CallFunc::create([&] { after = true; })}));
        stepFrames(7);
        EXPECT_FALSE(after);
        // What is left on the node: nothing, the newly started move, or the first move and the
        // endless scaling.
        const size_t left[] = {0, 1, 2};
        EXPECT_EQ(n->getNumberOfRunningActions(), left[static_cast<int>(then)]);
        stepFrames(15);
        if (then == Then::StopAllAndRunAnother) {
            // The old move was added before the sequence and takes its step on frame 7 first,
            // reaching x = 6. The new move goes from (6, 0) to (0, 30), and halfway, 15 frames
            // later, it is at (3, 15).
            EXPECT_NEAR(n->getPositionX(), 3, 1e-3f) << "the new move starts where the old one stopped";
            EXPECT_NEAR(n->getPositionY(), 15, 1e-3f);
        }
        stepFrames(15);
        EXPECT_FALSE(after);
        if (then == Then::StopAllAndRunAnother) {
            EXPECT_EQ(n->getPosition(), Vec2(0, 30)) << "started within frame 7, done 30 frames later";
        }
        if (then == Then::StopOnlyTheSequence) {
            // 7 + 15 + 15 = 37 frames, of which 36 count; the first move was never disturbed.
            EXPECT_NEAR(n->getPositionX(), 36, 1e-3f);
        }
        n->removeFromParent();
    }
}

TEST_F(ActionTest, ARunningActionKeepsItsTargetAlive) {
    bool& gone = newFlag();
    Probe* n = Probe::create(&gone);
    Node* first = addNode();
    Node* second = addNode();
    first->addChild(n);
    n->runAction(MoveTo::create(1, Vec2(60, 0)));
    stepFrames(11);
    // Passing false leaves the action on the node, where clean-up would stop it and release the
    // node.
    n->removeFromParentAndCleanup(false);
    stepFrames(30);
    EXPECT_FALSE(gone) << "removed from its parent, but its action still holds it";
    EXPECT_EQ(n->getPositionX(), 10) << "off stage it is paused";
    second->addChild(n);
    // The move resumes where it stood, with no second zero-time step: 10 + 50 = 60.
    stepFrames(50);
    EXPECT_EQ(n->getPositionX(), 60);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->referenceCount(), 1u) << "the action let go at its end";
    n->removeFromParent();
    EXPECT_TRUE(gone);

    bool& loneGone = newFlag();
    Probe* lone = Probe::create(&loneGone);
    lone->runAction(DelayTime::create(1));
    stepFrames(2);
    EXPECT_FALSE(loneGone);
    // The action had the last reference, so this call destroys the node and the pointer must not
    // be used afterwards.
    lone->stopAllActions();
    EXPECT_TRUE(loneGone);
}

}  // namespace
