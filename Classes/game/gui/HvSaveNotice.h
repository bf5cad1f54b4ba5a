#pragma once

#include "scene/Node.h"

namespace eng {
class Label;
}

// "进度无法保存" in red, shown while the store holds changes that could not be saved (a
// save failed, or another copy of the game keeps the store locked); it goes again once a
// save works. Placed by its centre; `height` is the text's height on screen.
class HvSaveNotice : public eng::Node {
public:
    static HvSaveNotice* create(float height);
    bool init(float height);
    void update(float dt) override;

    bool isShown() const;

protected:
    HvSaveNotice() = default;

private:
    eng::Label* _label = nullptr;
};
