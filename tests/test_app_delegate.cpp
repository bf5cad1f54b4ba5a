// The application delegate as the engine's main loop drives it: launch, then the
// program sent to the background and brought back.
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "KrPlayerInfo.h"
#include "game/KrGameScene.h"
#include "game/elements/HvHangedMan.h"
#include "game/gui/HvWindowManager.h"
#include "support/GameTest.h"

namespace {

class AppDelegateTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        HvWindowManager::releaseInstance();
        KrPlayerInfo::releaseInstance();
    }
    void TearDown() override {
        HvWindowManager::releaseInstance();
        GameTest::TearDown();
        KrPlayerInfo::releaseInstance();
    }
    static eng::PlatformEvent event(eng::PlatformEvent::Type type) {
        eng::PlatformEvent e;
        e.type = type;
        return e;
    }
    // The audio calls that pause or resume, in the order made.
    std::vector<std::string> pausesAndResumes() {
        std::vector<std::string> ops;
        for (const eng::AudioCall& c : audio().calls())
            if (c.op.find("pause") == 0 || c.op.find("resume") == 0) ops.push_back(c.op);
        return ops;
    }
};

TEST_F(AppDelegateTest, BackgroundStopsTheGameAndTheSoundAndForegroundBringsBothBack) {
    AppDelegate::StartOptions start;
    start.seedGiven = true;
    start.seed = 1;
    start.levelIndex = 0;
    AppDelegate app(start);
    eng::Director& director = eng::Director::instance();

    enum class Stage { Playing, Leaving, Away, Back } stage = Stage::Playing;
    long framesAtBackground = -1, passesAway = 0, passesBack = 0;
    float healthAtBackground = 0;
    std::vector<std::string> audioWhileAway;
    eng::Application::RunOptions run;
    run.fixedDeltaTime = 1.0 / 60.0;
    run.frames = 300;
    // Called once a pass of the loop, after the pass's events were handled.
    run.beforeFrame = [&](long frames) {
        switch (stage) {
            case Stage::Playing:
                if (frames < 150) return;
                ASSERT_NE(KrGame::instance(), nullptr);
                EXPECT_NE(audio().currentMusic().find("sounds/level.mp3"), std::string::npos);
                EXPECT_FALSE(audio().musicPaused());
                audio().clear();
                healthAtBackground = KrGame::instance()->getHangedMen().front()->health();
                platform().queueEvent(event(eng::PlatformEvent::Type::EnterBackground));
                framesAtBackground = frames + 1;  // this pass still draws its frame
                stage = Stage::Leaving;
                return;
            case Stage::Leaving:
            case Stage::Away:
                stage = Stage::Away;
                EXPECT_EQ(frames, framesAtBackground) << "no frame is drawn in the background";
                EXPECT_FALSE(director.isAnimating());
                EXPECT_TRUE(director.isPaused());
                EXPECT_TRUE(audio().musicPaused());
                platform().advanceClock(1.0);
                if (++passesAway < 10) return;
                audioWhileAway = pausesAndResumes();
                platform().queueEvent(event(eng::PlatformEvent::Type::EnterForeground));
                stage = Stage::Back;
                return;
            case Stage::Back:
                // 150 frames are left to draw; far more passes mean the frames never came back.
                if (++passesBack > 400) director.end();
                return;
        }
    };
    run.beforeExit = [&] {
        EXPECT_TRUE(director.isAnimating());
        EXPECT_FALSE(director.isPaused());
        EXPECT_FALSE(audio().musicPaused());
        EXPECT_NE(audio().currentMusic().find("sounds/level.mp3"), std::string::npos);
        // The game went on after coming back: the man has hung long enough to weaken.
        EXPECT_LT(KrGame::instance()->getHangedMen().front()->health(), healthAtBackground);
        return true;
    };
    ASSERT_EQ(app.run(platform(), run), 0);

    ASSERT_EQ(stage, Stage::Back);
    EXPECT_LE(passesBack, 400) << "no frames after coming back";
    EXPECT_EQ(audioWhileAway, (std::vector<std::string>{"pauseAllEffects", "pauseMusic"}));
    EXPECT_EQ(pausesAndResumes(),
              (std::vector<std::string>{"pauseAllEffects", "pauseMusic", "resumeAllEffects", "resumeMusic"}));
}

}  // namespace
