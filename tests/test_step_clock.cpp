// The step clock: frames of any length become whole steps of one length, so the world moves
// the same on every display, and a fast ball still meets every rope it crosses.
#include <cmath>
#include <cstdlib>
#include <random>

#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/KrStepClock.h"
#include "game/elements/HvHangedMan.h"
#include "support/GameTest.h"

namespace {

// One man high over the first level's field, where nothing else stands: his rope
// spans 11.84 m (his head's centre) to 12.8 m (the hanging point) at x 10.67 m.
const char* const kHighMan = "<level arrows='5' savedMenNeeded='1'><hangman x='0.5' y='0.8'/></level>";

struct Rate {
    const char* name;
    double frameSeconds;  // 0: a 60 Hz frame jittered by +-25 % (seeded)
    int frames;
    long steps;        // what the frames add up to (-1: as the jitter falls)
    int mostInAFrame;  // the most steps one frame brings
    bool keepsTime;    // the steps stay with the clock: no frame skipped or cut short
};

const Rate kRates[] = {
    {"60Hz", 1.0 / 60, 600, 600, 1, true},
    {"59.94Hz", 1.0 / 59.94, 1000, 1001, 2, true},
    {"75Hz", 1.0 / 75, 750, 600, 1, true},
    {"90Hz", 1.0 / 90, 900, 600, 1, true},
    {"120Hz", 1.0 / 120, 1200, 600, 1, true},
    {"144Hz", 1.0 / 144, 1440, 600, 1, true},
    {"30Hz", 1.0 / 30, 300, 600, 2, true},
    {"15Hz", 1.0 / 15, 150, 600, 4, true},
    {"Jittered60Hz", 0, 1200, -1, 2, true},
    // A hair off 60 Hz: the early share keeps a slightly short frame at one step, and what a
    // slightly long one carries adds up to the step it owes.
    {"AHairUnder60Hz", (1.0 / 60) * 0.999, 1000, 999, 1, true},
    {"AHairOver60Hz", (1.0 / 60) * 1.001, 1000, 1001, 2, true},
    // Longer frames are cut to four steps; a frame over 0.1 s of game time advances nothing.
    {"10Hz", 0.1, 100, 400, 4, false},
    {"5Hz", 0.2, 50, 200, 4, false},
    {"4Hz", 0.25, 40, 0, 0, false},
};

class StepClockRates : public ::testing::TestWithParam<Rate> {};

TEST_P(StepClockRates, FramesAddUpToWholeStepsOfOneLength) {
    const Rate& r = GetParam();
    KrStepClock clock(KrGame::FIXED_STEP);
    std::mt19937 jitter(7);
    std::uniform_real_distribution<double> share(-0.25, 0.25);
    const double step = static_cast<double>(1.0f / 60.0f);  // a step's frame time
    double fed = 0;
    long steps = 0;
    int most = 0;
    for (int f = 0; f < r.frames; ++f) {
        const double seconds = r.frameSeconds > 0 ? r.frameSeconds : (1.0 / 60) * (1 + share(jitter));
        const float dt = static_cast<float>(seconds);
        const int n = clock.frame(dt * KrGame::TIME_SCALE);
        fed += static_cast<double>(dt);
        steps += n;
        most = std::max(most, n);
        if (r.keepsTime) {
            // Never a whole step behind the frames' time, never more than the early share ahead.
            ASSERT_GT(static_cast<double>(steps), fed / step - 1 + KrStepClock::EARLY_SHARE) << "frame " << f;
            ASSERT_LE(static_cast<double>(steps), fed / step + KrStepClock::EARLY_SHARE) << "frame " << f;
        }
    }
    if (r.steps >= 0) {
        EXPECT_EQ(steps, r.steps);
    }
    EXPECT_EQ(most, r.mostInAFrame);
}

INSTANTIATE_TEST_SUITE_P(Displays, StepClockRates, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<Rate>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

// The reference: every 60 Hz frame is one step of exactly the length a frame always gave,
// with nothing carried, so stored plans and scripts play as they were made.
TEST(StepClock, ASixtyHertzFrameIsExactlyOneStepOfItsOwnLength) {
    EXPECT_EQ(KrGame::FIXED_STEP, (1.0f / 60.0f) * KrGame::TIME_SCALE);
    EXPECT_EQ(KrGame::FIXED_STEP, static_cast<float>(1.0 / 60.0) * KrGame::TIME_SCALE);  // the main loop's
    KrStepClock clock(KrGame::FIXED_STEP);
    for (int f = 0; f < 10000; ++f) {
        ASSERT_EQ(clock.frame((1.0f / 60.0f) * KrGame::TIME_SCALE), 1) << "frame " << f;
        ASSERT_EQ(clock.carried(), 0.0) << "frame " << f;
    }
}

TEST(StepClock, AStallAdvancesNothingAndLeavesWhatWasCarried) {
    KrStepClock clock(KrGame::FIXED_STEP);
    EXPECT_EQ(clock.frame(KrGame::FIXED_STEP * 0.5f), 0);  // half a step carried
    const double carried = clock.carried();
    for (float stall : {0.101f, 1.0f, 1e9f, -0.01f, std::nanf("")}) {
        EXPECT_EQ(clock.frame(stall), 0) << stall;
        EXPECT_EQ(clock.carried(), carried) << stall;
    }
    EXPECT_EQ(clock.frame(KrGame::FIXED_STEP * 0.5f), 1);  // the half step still counts
}

class StepClockSceneTest : public GameTest {};

TEST_F(StepClockSceneTest, TheSceneStepsByTheClockAndNotByTheFrame) {
    startApp();
    KrGame* game = playLevel(0);
    stepFrames(60);
    EXPECT_EQ(game->getStepsTaken(), 60);
    stepFrames(120, 1.0f / 120.0f);  // a 120 Hz display: a step every second frame
    EXPECT_EQ(game->getStepsTaken(), 120);
    stepFrames(1, 0.25f);  // a stall
    EXPECT_EQ(game->getStepsTaken(), 120);
    stepFrames(10, 1.0f / 30.0f);
    EXPECT_EQ(game->getStepsTaken(), 140);
}

struct FrameCase {
    const char* name;
    float frameSeconds;
};

class LongFrameTest : public GameTest, public ::testing::WithParamInterface<FrameCase> {};

// 24 crossings: eight heights along the rope's upper part (clear of the head) at three
// speeds, each ball fired flat from 2.4 to 3.1 m left of the rope in a fresh attempt.
TEST_P(LongFrameTest, AFastBallCutsTheRopeItCrossesWhateverTheFrameLength) {
    const FrameCase& c = GetParam();
    startApp();
    int uncut = 0, crossings = 0;
    for (float speed : {15.0f, 20.0f, 25.0f}) {
        for (int h = 0; h < 8; ++h) {
            srand48(1000 + h);  // each man starts with his own random swing
            eng::Director& director = eng::Director::instance();
            if (director.getRunningScene())
                director.replaceScene(KrGame::scene(0));
            else
                director.runWithScene(KrGame::scene(0));
            stepFrames(1);
            KrGame* game = KrGame::instance();
            HvLevelDefinition extra;
            ASSERT_TRUE(HvLevelHelper::parseLevel(kHighMan, extra));
            game->createLevelFromDefinition(extra);
            HvHangedMan* man = game->getHangedMen().back();
            const float y = 12.25f + 0.06f * static_cast<float>(h);
            // Starts spread over 0.7 m: each ball meets the rope at its own point of a step.
            game->launchArrow(-90.0f, b2Vec2(speed, 0.0f), b2Vec2(7.6f + 0.1f * static_cast<float>(h), y), false);
            // 0.6 s of game time: the ball is past the rope long before. Long frames are cut
            // to four steps each, so it is counted in steps.
            const long until = game->getStepsTaken() + 72;
            while (game->getStepsTaken() < until) stepFrames(1, c.frameSeconds);
            ++crossings;
            if (man->isAlive()) ++uncut;
        }
    }
    EXPECT_EQ(crossings, 24);
    EXPECT_EQ(uncut, 0) << c.name << ": " << uncut << " of 24 balls crossed the rope without cutting it";
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, LongFrameTest,
                         ::testing::Values(FrameCase{"144Hz", 1.0f / 144.0f}, FrameCase{"60Hz", 1.0f / 60.0f},
                                           FrameCase{"30Hz", 1.0f / 30.0f}, FrameCase{"15Hz", 1.0f / 15.0f},
                                           FrameCase{"10Hz", 0.1f}, FrameCase{"5Hz", 0.2f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
