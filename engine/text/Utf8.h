#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Code points of a UTF-8 string. A malformed or truncated sequence becomes one
// U+FFFD per offending byte, so bad text still lays out instead of vanishing.
std::vector<char32_t> decodeUtf8(const std::string& text);

}  // namespace eng
