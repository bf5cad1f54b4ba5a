/*
 * Stands in for a real window with an event queue and a clock that the caller drives: resize()
 * queues a Resized event, and pollEvents() empties the queue into the caller's list.
 */
#include "platform/HeadlessPlatform.h"

#include "base/Log.h"

namespace eng {

HeadlessPlatform::HeadlessPlatform(Size drawableSize) : _size(drawableSize) {
    ENG_ASSERT_MSG(_size.width > 0 && _size.height > 0, "headless screen size must be positive");
}

void HeadlessPlatform::pollEvents(std::vector<PlatformEvent>& out) {
    // Appended after whatever `out` already holds; clearing the queue then makes sure no event is
    // delivered twice.
    out.insert(out.end(), _queue.begin(), _queue.end());
    _queue.clear();
}

void HeadlessPlatform::resize(Size drawableSize) {
    ENG_ASSERT_MSG(drawableSize.width > 0 && drawableSize.height > 0, "headless screen size must be positive");
    _size = drawableSize;
    PlatformEvent e;
    e.type = PlatformEvent::Type::Resized;
    e.size = drawableSize;
    _queue.push_back(e);
}

void HeadlessPlatform::advanceClock(double seconds) {
    ENG_ASSERT_MSG(seconds >= 0, "the clock only goes forward");
    _clock += seconds;
}

}  // namespace eng
