#pragma once

#include "base/Types.h"

// Cells of the icon sheet (96-pixel cells, pixels from the sheet's top-left).
namespace HvGuiIcons {
inline constexpr const char* SHEET = "gui/icons_96.png";
inline constexpr eng::Rect SOUND_OFF{384, 0, 96, 96};
inline constexpr eng::Rect SOUND_ON{480, 0, 96, 96};
inline constexpr eng::Rect MUSIC_OFF{0, 192, 96, 96};
inline constexpr eng::Rect MUSIC_ON{0, 288, 96, 96};
inline constexpr eng::Rect BACK{192, 192, 96, 96};
inline constexpr eng::Rect PAUSE{288, 192, 96, 96};
inline constexpr eng::Rect CLOSE{384, 192, 96, 96};
inline constexpr eng::Rect OPTIONS{480, 96, 96, 96};
inline constexpr eng::Rect LOCKED{0, 96, 96, 96};
inline constexpr eng::Rect STAR{96, 96, 96, 96};
// an orange disc without a glyph, for a switch that writes a text on it
inline constexpr eng::Rect PLAIN{480, 288, 96, 96};
}  // namespace HvGuiIcons
