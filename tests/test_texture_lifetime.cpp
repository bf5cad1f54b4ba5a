#include <gtest/gtest.h>

#include <memory>

#include "base/Director.h"
#include "platform/HeadlessPlatform.h"
#include "render/Texture2D.h"

namespace {

// A texture can outlive the device it was made on (a singleton's picture kept across a
// change of platform); releasing it then must not reach into the new device.
TEST(TextureLifetime, TextureFromAnEarlierDeviceLeavesTheCurrentOneAlone) {
    eng::Director& director = eng::Director::instance();
    director.reset();
    const uint8_t white[4] = {255, 255, 255, 255};

    auto first = std::make_unique<eng::HeadlessPlatform>();
    director.setPlatform(first.get());
    eng::Texture2D* survivor = eng::Texture2D::createWithPixels(1, 1, white);
    survivor->retain();
    EXPECT_NE(survivor->handle(), 0u);
    director.setPlatform(nullptr);
    first.reset();

    // The next platform may well be built at the same address as the first.
    auto second = std::make_unique<eng::HeadlessPlatform>();
    director.setPlatform(second.get());
    eng::Texture2D* fresh = eng::Texture2D::createWithPixels(1, 1, white);
    fresh->retain();
    EXPECT_EQ(survivor->handle(), 0u);  // drawn as plain white from now on
    survivor->setTexParameters({eng::kGlLinear, eng::kGlLinear, eng::kGlRepeat, eng::kGlRepeat});
    survivor->release();  // the headless device stops on an unknown handle: this must not reach it
    EXPECT_EQ(second->headlessDevice().liveTextures(), 1u);
    fresh->release();
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(second->headlessDevice().liveTextures(), 0u);
    director.setPlatform(nullptr);
}

}  // namespace
