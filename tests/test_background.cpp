/*
 * Runs the background node in a real scene on a 1920 x 1080 screen and checks its pictures, their
 * layout and their movement. The fixture starts the app, puts the node in a scene and runs it; the
 * tests then read child sprites by index and advance time with stepFrames. Sixty frames make one
 * second, and the first step after the actions start counts no time, so timed tests spend one
 * extra frame first.
 */
#include "game/elements/HvBg.h"
#include "render/Texture2D.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "support/GameTest.h"

namespace {

class BackgroundTest : public GameTest {
protected:
    BackgroundTest() : GameTest(eng::Size(1920, 1080)) {}

    void SetUp() override {
        GameTest::SetUp();
        startApp();
        eng::Scene* scene = eng::Scene::create();
        bg = HvBg::create();
        scene->addChild(bg);
        eng::Director::instance().runWithScene(scene);
    }
    // The index is the position in the picture list of the first test, and the cast relies on all
    // children being sprites.
    eng::Sprite* child(size_t i) { return static_cast<eng::Sprite*>(bg->getChildren().at(i)); }
    float shownHeight(size_t i) { return child(i)->getContentSize().height * child(i)->getScaleY(); }
    float shownWidth(size_t i) { return child(i)->getContentSize().width * child(i)->getScaleX(); }

    HvBg* bg = nullptr;
};

TEST_F(BackgroundTest, PicturesInTheirOrderAndPlaces) {
    const char* pictures[] = {"bg/bg.png",     "bg/sun.png",       "bg/cloud1.png",    "bg/cloud1.png",
                              "bg/cloud2.png", "elements/net.png", "elements/net.png", "elements/wall.png"};
    ASSERT_EQ(bg->getChildrenCount(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(child(i)->pictureName(), pictures[i]) << i;

    EXPECT_NEAR(shownWidth(0), 1920.0f, 1e-2f);  // the sky fills the width
    EXPECT_EQ(child(0)->getPosition(), eng::Vec2(960, 540));
    // 91.8 is 8.5% of the height of 1080. The sun stands at 60% of the width and 90% of the
    // height.
    EXPECT_NEAR(shownHeight(1), 91.8f, 1e-3f);  // the sun
    EXPECT_EQ(child(1)->getPosition(), eng::Vec2(1152, 972));
    EXPECT_EQ(child(2)->getPosition(), eng::Vec2(249.6f, 972));
    EXPECT_NEAR(shownHeight(2), 1080 * 0.088f, 1e-3f);
    EXPECT_NEAR(shownHeight(4), 1080 * 0.12f, 1e-3f);
    for (size_t net : {5, 6}) {
        EXPECT_NEAR(shownHeight(net), 1080.0f, 1e-2f);
        EXPECT_EQ(child(net)->getAnchorPoint(), eng::Vec2(0.5f, 0));
    }
    EXPECT_EQ(child(5)->getPositionX(), 0.0f);
    EXPECT_EQ(child(6)->getPositionX(), 1920.0f);
    EXPECT_NEAR(shownWidth(7), 1920.0f, 1e-2f);
    EXPECT_EQ(child(7)->getPosition(), eng::Vec2(960, 0));
}

TEST_F(BackgroundTest, SunPulsesInAFourSecondCycle) {
    const float base = shownHeight(1);
    struct Moment {
        int frames;
        float height;
    };
    // Heights at the turning points: swell to 1.2, back, shrink to 0.9, back.
    // The first step after the actions start counts no time, hence the extra frame.
    stepFrames(1);
    int done = 0;
    // The sun's base height of 91.8 times 1.2 is 110.16, and times 0.9 is 82.62. Frame 300 is one
    // second into the second cycle, so it must match frame 60.
    for (const Moment m :
         {Moment{60, 110.16f}, Moment{120, 91.8f}, Moment{180, 82.62f}, Moment{240, 91.8f}, Moment{300, 110.16f}}) {
        // The moments count from the start, so only the difference is stepped.
        stepFrames(m.frames - done);
        done = m.frames;
        EXPECT_NEAR(shownHeight(1), m.height, 0.05f) << "after " << m.frames << " frames";
    }
    EXPECT_NEAR(base, 91.8f, 1e-3f);
}

TEST_F(BackgroundTest, CloudsDriftOffTheRightEdgeThenCrossAgainForEver) {
    eng::Sprite* cloud = child(3);  // the 10 s first leg, then 30 s crossings
    const float width = shownWidth(3), y = cloud->getPositionY();
    stepFrames(1 + 600);  // the first step after start counts no time
    EXPECT_NEAR(cloud->getPositionX(), 1920 + width, 0.01f);
    stepFrames(2);  // the jump back takes 0.01 s, then the crossing starts
    EXPECT_NEAR(cloud->getPositionX(), -width, 25.0f);
    stepFrames(15 * 60);
    // The crossing runs from -width to 1920 + width, so its midpoint is 960 whatever the cloud's
    // width.
    EXPECT_NEAR(cloud->getPositionX(), 960.0f, 5.0f);  // half way across
    // Stops just short of the end, before the cloud jumps back to the left.
    stepFrames(15 * 60 - 3);
    EXPECT_NEAR(cloud->getPositionX(), 1920 + width, 5.0f);
    EXPECT_FLOAT_EQ(cloud->getPositionY(), y);
    stepFrames(3);  // and round again
    EXPECT_LT(cloud->getPositionX(), 0.0f);
}

TEST_F(BackgroundTest, SkyNetsAndWallStayPut) {
    const eng::Vec2 sky = child(0)->getPosition(), wall = child(7)->getPosition();
    stepFrames(120);
    EXPECT_EQ(child(0)->getPosition(), sky);
    EXPECT_EQ(child(7)->getPosition(), wall);
    EXPECT_EQ(child(5)->getNumberOfRunningActions(), 0u);
}

}  // namespace
