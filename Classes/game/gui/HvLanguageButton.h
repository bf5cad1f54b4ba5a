#pragma once

#include <functional>
#include <utility>

#include "game/gui/HvStateButton.h"

// The language switch: a disc like the sound and music toggles that shows the language of
// the texts now ("中" or "EN", each written in its own language) and switches to the other.
// Active means English.
class HvLanguageButton : public HvStateButton {
public:
    static HvLanguageButton* create();
    bool init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) override;
    void onStateChange() override;
    // Runs after every change of the language made with this switch.
    void setOnChange(std::function<void()> onChange) { _onChange = std::move(onChange); }

protected:
    HvLanguageButton() = default;

private:
    std::function<void()> _onChange;
};
