#include "platform/HeadlessPlatform.h"

#include "base/Log.h"

namespace eng {

HeadlessPlatform::HeadlessPlatform(Size drawableSize) : size_(drawableSize) {
    ENG_ASSERT_MSG(size_.width > 0 && size_.height > 0, "headless screen size must be positive");
}

void HeadlessPlatform::pollEvents(std::vector<PlatformEvent>& out) {
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

void HeadlessPlatform::resize(Size drawableSize) {
    ENG_ASSERT_MSG(drawableSize.width > 0 && drawableSize.height > 0, "headless screen size must be positive");
    size_ = drawableSize;
    PlatformEvent e;
    e.type = PlatformEvent::Type::Resized;
    e.size = drawableSize;
    queue_.push_back(e);
}

void HeadlessPlatform::advanceClock(double seconds) {
    ENG_ASSERT_MSG(seconds >= 0, "the clock only goes forward");
    clock_ += seconds;
}

}  // namespace eng
