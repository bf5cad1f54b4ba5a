#pragma once
// Strict number parsing shared by every reader of text the game owns (store, options, fonts,
// scripts, plans): the whole text must be the number, with no blanks, no '+', nothing after it
// and no overflow. A failed parse leaves `out` untouched.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace eng {

template <typename Int>
bool parseInt(std::string_view text, Int& out) {
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>, "parseInt takes integers");
    if (text.empty()) return false;
    Int value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return false;
    out = value;
    return true;
}

// Finite decimal numbers only ("1.5", "-2", "3e2"); not "nan", "inf", " 1" or "+1".
// strtof rather than from_chars: the browser build's C++ library has no floating from_chars.
inline bool parseFloat(std::string_view text, float& out) {
    if (text.empty()) return false;
    const char first = text.front();
    if (!(first == '-' || first == '.' || (first >= '0' && first <= '9'))) return false;
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace eng
