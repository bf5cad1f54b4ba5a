#include "platform/HeadlessPlatform.h"
#include "render/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::HeadlessDevice;
using eng::HeadlessPlatform;
using eng::PlatformEvent;
using eng::TextureParams;
using eng::Vertex;

// Two quads side by side as a batching renderer would send them.
struct Quads {
    std::vector<Vertex> v;
    std::vector<uint16_t> i;
    void add(float x, float y, float w, float h) {
        // Taken before the corners are added, so the indices of this quad start at its own first
        // vertex.
        uint16_t base = uint16_t(v.size());
        v.push_back({x, y, 0, 1, 255, 255, 255, 255});
        v.push_back({x + w, y, 1, 1, 255, 255, 255, 255});
        v.push_back({x + w, y + h, 1, 0, 255, 255, 255, 255});
        v.push_back({x, y + h, 0, 0, 255, 255, 255, 255});
        // Two triangles sharing the diagonal from corner 0 to corner 2, which makes six indices
        // per quad.
        for (uint16_t k : {0, 1, 2, 0, 2, 3}) i.push_back(uint16_t(base + k));
    }
};

TEST(HeadlessDevice, TexturesKeepSizeAndParameters) {
    HeadlessDevice d;
    unsigned a = d.createTexture(4, 2, nullptr);
    unsigned b = d.createTexture(1, 1, nullptr);
    // 0 must stay free as a handle, because a draw with texture 0 means an untextured one.
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(d.textureWidth(a), 4);
    EXPECT_EQ(d.textureHeight(a), 2);
    EXPECT_EQ(d.paramsOf(a), TextureParams{});
    TextureParams repeat;
    repeat.wrapS = repeat.wrapT = eng::kGlRepeat;
    repeat.minFilter = eng::kGlNearest;
    d.setTextureParams(a, repeat);
    EXPECT_EQ(d.paramsOf(a), repeat);
    // Parameters belong to one texture; changing `a` leaves `b` at the defaults.
    EXPECT_EQ(d.paramsOf(b), TextureParams{});
    EXPECT_EQ(d.liveTextures(), 2u);
    d.destroyTexture(a);
    EXPECT_EQ(d.liveTextures(), 1u);
    EXPECT_FALSE(d.hasTexture(a));
    // Handles are never reused, so a stale one cannot alias a new texture.
    EXPECT_NE(d.createTexture(2, 2, nullptr), a);
}

TEST(HeadlessDevice, RecordsWhatTheLastFrameDrew) {
    HeadlessDevice d;
    unsigned tex = d.createTexture(8, 8, nullptr);
    Quads two, one;
    two.add(0, 0, 10, 10);
    two.add(20, 0, 10, 10);
    one.add(100, 50, 5, 5);

    d.beginFrame(320, 240, 0.1f, 0.2f, 0.3f);
    d.drawTriangles(tex, two.v.data(), two.v.size(), two.i.data(), two.i.size());
    d.drawTriangles(0, one.v.data(), one.v.size(), one.i.data(), one.i.size());
    d.drawTriangles(tex, nullptr, 0, nullptr, 0);  // nothing to draw: not a draw call
    EXPECT_EQ(d.drawCalls(), 0);                   // the frame is not finished yet
    d.endFrame();

    EXPECT_EQ(d.frames(), 1);
    EXPECT_EQ(d.drawCalls(), 2);
    // Quads and triangles are derived from the index count: 12 + 6 indices make 6 triangles, or 3
    // quads.
    EXPECT_EQ(d.quads(), 3u);
    EXPECT_EQ(d.triangles(), 6u);
    EXPECT_EQ(d.lastFrameWidth(), 320);
    EXPECT_FLOAT_EQ(d.lastClearColor()[2], 0.3f);
    const auto& draws = d.lastFrameDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, tex);
    EXPECT_EQ(draws[0].vertexCount, 8u);
    EXPECT_EQ(draws[0].indexCount, 12u);
    EXPECT_EQ(draws[1].texture, 0u);
    // Draws are stored back to back, so the second starts after the first one's 8 vertices and 12
    // indices.
    EXPECT_EQ(draws[1].firstVertex, 8u);
    EXPECT_EQ(draws[1].firstIndex, 12u);
    const auto& verts = d.lastFrameVertices();
    ASSERT_EQ(verts.size(), 12u);
    EXPECT_FLOAT_EQ(verts[4].x, 20);
    // Corner 2 is the one opposite the origin: 100 + 5 and 50 + 5.
    EXPECT_FLOAT_EQ(verts[draws[1].firstVertex + 2].x, 105);
    EXPECT_FLOAT_EQ(verts[draws[1].firstVertex + 2].y, 55);
    EXPECT_EQ(d.lastFrameIndices()[draws[1].firstIndex + 5], 3);  // relative to its own vertices

    std::vector<uint8_t> pixels;
    // Nothing is rasterised, so there are no pixels to return and callers must handle the refusal.
    EXPECT_FALSE(d.readPixels(320, 240, pixels));

    // The next frame starts empty, and an empty frame is still a frame.
    d.beginFrame(320, 240, 0, 0, 0);
    d.endFrame();
    EXPECT_EQ(d.frames(), 2);
    EXPECT_EQ(d.drawCalls(), 0);
    EXPECT_EQ(d.quads(), 0u);
    EXPECT_TRUE(d.lastFrameVertices().empty());
}

using HeadlessDeviceDeathTest = ::testing::Test;

TEST_F(HeadlessDeviceDeathTest, RendererMistakesStopWithTheirReason) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Built outside the death statements because the threadsafe style runs this test again from
    // its start in the child process, where the quad is then rebuilt.
    Quads q;
    q.add(0, 0, 1, 1);
    EXPECT_DEATH(
        {
            HeadlessDevice d;
            d.beginFrame(10, 10, 0, 0, 0);
            d.drawTriangles(0, q.v.data(), 3, q.i.data(), q.i.size());  // index 3 past 3 vertices
        },
        "index past the vertices");
    // The handle was valid once, so this shows that destroying a texture really retires it.
    EXPECT_DEATH(
        {
            HeadlessDevice d;
            unsigned t = d.createTexture(1, 1, nullptr);
            d.destroyTexture(t);
            d.beginFrame(10, 10, 0, 0, 0);
            d.drawTriangles(t, q.v.data(), q.v.size(), q.i.data(), q.i.size());
        },
        "unknown texture");
    EXPECT_DEATH(
        {
            HeadlessDevice d;
            d.drawTriangles(0, q.v.data(), q.v.size(), q.i.data(), q.i.size());
        },
        "outside beginFrame");
    // Four indices are one triangle and a leftover, which the device refuses instead of rounding
    // down.
    EXPECT_DEATH(
        {
            HeadlessDevice d;
            d.beginFrame(10, 10, 0, 0, 0);
            d.drawTriangles(0, q.v.data(), q.v.size(), q.i.data(), 4);
        },
        "whole triangles");
}

TEST(HeadlessPlatform, QueuedEventsVirtualClockAndFrames) {
    HeadlessPlatform p;
    EXPECT_TRUE(p.isHeadless());
    EXPECT_EQ(p.drawableSize(), eng::Size(1280, 720));
    // Both accessors must give the same object, so that what is drawn through graphics() can be
    // inspected through headlessDevice().
    EXPECT_EQ(&p.graphics(), static_cast<eng::GraphicsDevice*>(&p.headlessDevice()));
    EXPECT_EQ(HeadlessPlatform(eng::Size(480, 320)).drawableSize(), eng::Size(480, 320));

    std::vector<PlatformEvent> out;
    p.pollEvents(out);
    EXPECT_TRUE(out.empty());
    PlatformEvent began;
    began.type = PlatformEvent::Type::TouchBegan;
    began.location = {10, 20};
    PlatformEvent back;
    back.type = PlatformEvent::Type::KeyPressed;
    back.key = eng::KeyCode::Back;
    p.queueEvent(began);
    p.queueEvent(back);
    out.push_back(PlatformEvent());  // pollEvents appends
    p.pollEvents(out);
    // The placeholder stays at index 0 and the two queued events follow in the order they were
    // queued.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(int(out[1].type), int(PlatformEvent::Type::TouchBegan));
    EXPECT_FLOAT_EQ(out[1].location.y, 20);
    EXPECT_EQ(out[2].key, eng::KeyCode::Back);
    out.clear();
    p.pollEvents(out);
    EXPECT_TRUE(out.empty()) << "events are delivered once";

    EXPECT_EQ(p.now(), 0.0);
    p.advanceClock(1.0 / 60);
    p.advanceClock(1.0 / 60);
    // The clock starts at zero and ignores real time, so two advances give exactly two frames'
    // worth.
    EXPECT_DOUBLE_EQ(p.now(), 2.0 / 60);
    p.present();
    p.present();
    EXPECT_EQ(p.presentedFrames(), 2);
}

}  // namespace
