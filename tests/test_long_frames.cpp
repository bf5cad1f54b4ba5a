// Long frames: the frame loop cuts a long frame's game time into short equal steps, so a
// fast ball still meets every rope it crosses, while a 60 Hz frame stays one step.
#include <cstdlib>

#include "game/HvLevelHelper.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "support/GameTest.h"

namespace {

// One man high over the first level's field, where nothing else stands: his rope
// spans 11.84 m (his head's centre) to 12.8 m (the hanging point) at x 10.67 m.
const char* const kHighMan = "<level arrows='5' savedMenNeeded='1'><hangman x='0.5' y='0.8'/></level>";

struct FrameCase {
    const char* name;
    float frameSeconds;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class LongFrameTest : public GameTest, public ::testing::WithParamInterface<FrameCase> {};

TEST(SubStepCount, SixtyHertzIsOneStepAndLongFramesAreCutIntoStepsOfAtMostAHundredTwentieth) {
    struct Row {
        float frame;
        int steps;
    } rows[] = {{1.0f / 60.0f, 1}, {1.0f / 120.0f, 1}, {0.001f, 1}, {1.0f / 30.0f, 2},
                {1.0f / 15.0f, 4}, {0.1f, 6},          {0.2f, 12}};
    for (const Row& r : rows) {
        const float step = r.frame * KrGame::TIME_SCALE;
        const int n = KrGame::subStepCount(step);
        EXPECT_EQ(n, r.steps) << "frame " << r.frame;
        EXPECT_LE(step / static_cast<float>(n), KrGame::MAX_SUB_STEP * 1.001f) << "frame " << r.frame;
    }
}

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
            // Starts spread over 0.7 m: a long step lands each ball at its own distance from the rope.
            game->launchArrow(-90.0f, b2Vec2(speed, 0.0f), b2Vec2(7.6f + 0.1f * static_cast<float>(h), y), false);
            // 0.6 s of game time: the ball is past the rope long before.
            const int frames = static_cast<int>(1.2f / c.frameSeconds) + 1;
            stepFrames(frames, c.frameSeconds);
            ++crossings;
            if (man->isAlive()) ++uncut;
        }
    }
    EXPECT_EQ(crossings, 24);
    EXPECT_EQ(uncut, 0) << c.name << ": " << uncut << " of 24 balls crossed the rope without cutting it";
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, LongFrameTest,
                         ::testing::Values(FrameCase{"60Hz", 1.0f / 60.0f}, FrameCase{"30Hz", 1.0f / 30.0f},
                                           FrameCase{"15Hz", 1.0f / 15.0f}, FrameCase{"10Hz", 0.1f},
                                           FrameCase{"5Hz", 0.2f}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
