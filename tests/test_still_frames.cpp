// A window keeps showing its last picture, so the renderer leaves out frames that would
// draw exactly the same again: these tests turn that on over the headless device (which
// counts what reaches it) and check that every change of what is seen still draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Director.h"
#include "platform/Platform.h"
#include "render/TextureCache.h"
#include "support/StageTest.h"

namespace {

class StillFrameTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        renderer().setSkipUnchangedFrames(true);
        _sprite = makeSprite(40, 30);
        _sprite->setPosition(200, 100);
        scene()->addChild(_sprite);
        stepFrames(1);
    }
    void TearDown() override {
        renderer().setSkipUnchangedFrames(false);
        StageTest::TearDown();
    }
    static eng::Renderer& renderer() { return eng::Director::instance().getRenderer(); }

    // Device frames (what reached the GPU) during `frames` frames after `change`.
    int64_t deviceFramesAfter(const std::function<void()>& change, int frames = 3) {
        const int64_t before = device().frames();
        change();
        stepFrames(frames);
        return device().frames() - before;
    }

    eng::Sprite* _sprite = nullptr;
};

TEST_F(StillFrameTest, AStillSceneIsDrawnOnceAndThenLeftAsItIs) {
    const uint64_t drawn = renderer().framesDrawn(), skipped = renderer().framesSkipped();
    EXPECT_EQ(deviceFramesAfter([] {}, 10), 0);
    EXPECT_EQ(renderer().framesDrawn(), drawn);
    EXPECT_EQ(renderer().framesSkipped(), skipped + 10);
    EXPECT_FALSE(renderer().lastFrameDrawn());
    // What a frame would take is still reported, drawn or not.
    EXPECT_EQ(renderer().quads(), 1u);
    EXPECT_EQ(renderer().drawCalls(), 1u);
}

TEST_F(StillFrameTest, EveryVisibleChangeDrawsOneFrame) {
    struct Case {
        const char* what;
        std::function<void(eng::Sprite*, eng::Scene*)> change;
    };
    const Case cases[] = {
        {"moved", [](eng::Sprite* sprite, eng::Scene*) { sprite->setPosition(201, 100); }},
        {"faded", [](eng::Sprite* sprite, eng::Scene*) { sprite->setOpacity(200); }},
        {"tinted", [](eng::Sprite* sprite, eng::Scene*) { sprite->setColor(eng::Color3B(255, 0, 0)); }},
        {"another texture of the same size",
         [](eng::Sprite* sprite, eng::Scene*) { sprite->setTexture(makeTexture(40, 30)); }},
        {"the texture's parameters",
         [](eng::Sprite* sprite, eng::Scene*) {
             eng::TextureParams nearest;
             nearest.minFilter = nearest.magFilter = eng::kGlNearest;
             sprite->getTexture()->setTexParameters(nearest);
         }},
        {"hidden (changes to it no longer show from here on)",
         [](eng::Sprite* sprite, eng::Scene*) { sprite->setVisible(false); }},
        {"a new node", [](eng::Sprite*, eng::Scene* scene) { scene->addChild(makeSprite(4, 4)); }},
        {"invalidated", [](eng::Sprite*, eng::Scene*) { renderer().invalidate(); }},
        {"the window uncovered",
         [](eng::Sprite*, eng::Scene*) {
             eng::PlatformEvent exposed;
             exposed.type = eng::PlatformEvent::Type::Exposed;
             eng::Director::instance().handleEvent(exposed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stepFrames(1);  // settle whatever the case before left
        EXPECT_EQ(deviceFramesAfter([&] { c.change(_sprite, scene()); }), 1);
        EXPECT_FALSE(renderer().lastFrameDrawn());  // and still again after it
    }
}

TEST_F(StillFrameTest, AnEmptySceneStillClearsTheScreenOnce) {
    EXPECT_EQ(deviceFramesAfter([this] { scene()->removeAllChildren(); }), 1);
    EXPECT_EQ(device().quads(), 0u);
}

TEST_F(StillFrameTest, OffEveryFrameIsDrawn) {
    renderer().setSkipUnchangedFrames(false);
    EXPECT_EQ(deviceFramesAfter([] {}, 5), 5);
    EXPECT_TRUE(renderer().lastFrameDrawn());
}

}  // namespace
