#pragma once

#include <string>

namespace hangets {
// The built-in XML text of level `index` (0 to 29).
const char* levelText(int index);
}  // namespace hangets
