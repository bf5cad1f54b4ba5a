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
    Size drawableSize() const override { return _size; }
    GraphicsDevice& graphics() override { return _device; }
    void pollEvents(std::vector<PlatformEvent>& out) override;
    void present() override { ++_presented; }
    double now() const override { return _clock; }
    bool isFullscreen() const override { return _fullscreen; }
    // Records the wish; the virtual screen keeps its size unless resize() says otherwise.
    void setFullscreen(bool on) override { _fullscreen = on; }
    // As if the window were resized: the new size, and a Resized event for the next poll.
    void resize(Size drawableSize);

    HeadlessDevice& headlessDevice() { return _device; }
    // Delivered, in order, by the next pollEvents.
    void queueEvent(const PlatformEvent& event) { _queue.push_back(event); }
    size_t queuedEvents() const { return _queue.size(); }
    void advanceClock(double seconds);
    int64_t presentedFrames() const { return _presented; }

private:
    Size _size;
    HeadlessDevice _device;
    std::deque<PlatformEvent> _queue;
    double _clock = 0;
    int64_t _presented = 0;
    bool _fullscreen = false;
};

}  // namespace eng
