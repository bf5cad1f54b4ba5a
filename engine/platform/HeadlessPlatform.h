#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Platform.h"
#include "render/HeadlessDevice.h"

namespace eng {

// No window, no SDL: a virtual screen of fixed size, events only from queueEvent,
// and a clock that moves only when told, so runs repeat exactly.
class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(Size drawableSize = Size(1280, 720));

    bool isHeadless() const override { return true; }
    Size drawableSize() const override { return size_; }
    GraphicsDevice& graphics() override { return device_; }
    void pollEvents(std::vector<PlatformEvent>& out) override;
    void present() override { ++presented_; }
    double now() const override { return clock_; }
    bool isFullscreen() const override { return fullscreen_; }
    // Records the wish; the virtual screen keeps its size unless resize() says otherwise.
    void setFullscreen(bool on) override { fullscreen_ = on; }
    // As if the window were resized: the new size, and a Resized event for the next poll.
    void resize(Size drawableSize);

    HeadlessDevice& headlessDevice() { return device_; }
    // Delivered, in order, by the next pollEvents.
    void queueEvent(const PlatformEvent& event) { queue_.push_back(event); }
    size_t queuedEvents() const { return queue_.size(); }
    void advanceClock(double seconds);
    int64_t presentedFrames() const { return presented_; }

private:
    Size size_;
    HeadlessDevice device_;
    std::deque<PlatformEvent> queue_;
    double clock_ = 0;
    int64_t presented_ = 0;
    bool fullscreen_ = false;
};

}  // namespace eng
