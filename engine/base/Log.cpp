/*
 * Writes each message to stderr as one line prefixed with the current AppInfo name; log() only
 * packs its arguments for logv().
 */
#include "base/Log.h"

#include <cstdio>
#include <cstdlib>

#include "base/AppInfo.h"

namespace eng {

void logv(const char* format, va_list args) {
    std::fprintf(stderr, "%s: ", appInfo().name.c_str());
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

void assertFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s: assertion failed: %s (%s:%d)\n", appInfo().name.c_str(), condition, file, line);
    // abort() need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace eng
