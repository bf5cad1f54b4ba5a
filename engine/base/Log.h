#pragma once

#include <cstdarg>

namespace eng {

// printf-style line to stderr, prefixed with the program name.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// Prints "assertion failed: <condition>" with its place and stops the program.
[[noreturn]] void assertFailed(const char* condition, const char* file, int line);

}  // namespace eng

// Programming errors stop the program with the failing condition as text.
#define ENG_ASSERT(cond)                                             \
    do {                                                             \
        if (!(cond)) ::eng::assertFailed(#cond, __FILE__, __LINE__); \
    } while (0)
// Same, with the given text reported instead of the expression.
#define ENG_ASSERT_MSG(cond, text)                                  \
    do {                                                            \
        if (!(cond)) ::eng::assertFailed(text, __FILE__, __LINE__); \
    } while (0)
