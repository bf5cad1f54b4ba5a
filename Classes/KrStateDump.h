#pragma once

#include <cstdint>
#include <string>

namespace hangets {
// The game's state as a small JSON object: which screen runs and, in a level, its
// counters and elements. Scripted runs write it at the end for tools and tests.
std::string stateAsJson(uint64_t frames);
}  // namespace hangets
