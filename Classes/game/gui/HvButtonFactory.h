#pragma once

#include <functional>
#include <string>

#include "base/Types.h"

namespace eng {
class MenuItem;
}

// How a text button fits its label onto the orange picture.
struct HvTextButtonStyle {
    float fontSize;
    float labelHeight;      // label height as a fraction of the picture's height
    float labelY;           // label centre, as a fraction of the picture's height
    float labelYSelected;   // the same in the pressed picture
    const char* labelName;  // name given to both labels, or null
};

// The buttons the windows, the HUD and the menus share.
namespace HvButtonFactory {
// The orange text button; the pressed picture shrinks to 0.9.
eng::MenuItem* createTextButton(const char* text, int tag, const HvTextButtonStyle& style,
                                std::function<void(eng::MenuItem*)> callback);
// Writes a new text on both pictures of a button made by createTextButton with this style,
// fitted as createTextButton fits it.
void setTextButtonText(eng::MenuItem* item, const std::string& text, const HvTextButtonStyle& style);
// A picture (or a cell of one) as a button whose pressed picture shrinks to 0.9
// around its centre.
eng::MenuItem* createIconButton(const std::string& file, const eng::Rect& cell, bool flippedX,
                                std::function<void(eng::MenuItem*)> callback);
eng::MenuItem* createIconButton(const std::string& file, std::function<void(eng::MenuItem*)> callback);
// The windows' close icon, 0.07 of the screen height, meant for a window's top-right corner.
eng::MenuItem* createCloseButton(int tag, std::function<void(eng::MenuItem*)> callback);
}  // namespace HvButtonFactory
