#pragma once

#include <new>

#include "KrAppSettings.h"
#include "base/Types.h"
#include "game/gui/HvGuiIcons.h"
#include "game/gui/HvStateButton.h"
#include "ui/Widget.h"

// A toggle of one of the persisted switches: shows the switch's state when made and
// writes every change back to the settings.
class HvSwitchButton : public HvStateButton {
public:
    struct Switch {
        eng::Rect offIcon, onIcon;  // cells of the icon sheet
        bool (KrAppSettings::*isOn)() const;
        void (KrAppSettings::*turn)(bool on);
    };

    bool init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) override;
    void onStateChange() override;

protected:
    explicit HvSwitchButton(const Switch& which) : _switch(which) {}

    // Gives the button its two icon views; null when either cannot be made.
    template <typename Button>
    static Button* createWithIcons(Button* button) {
        if (!button) return nullptr;
        return eng::createAutoreleased(button, eng::ImageView::create(HvGuiIcons::SHEET),
                                       eng::ImageView::create(HvGuiIcons::SHEET));
    }

private:
    Switch _switch;
};
