#include "audio/QuietAlsa.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace eng {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {
// alsa-lib's snd_lib_error_handler_t; declared here so that its headers are not needed.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetHandler = int (*)(AlsaErrorHandler);

void silent(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

bool quietAlsaErrors() {
    static const bool done = [] {
        // The handle stays open: SDL opens the same library, and a library unloaded and
        // loaded again would forget the handler.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set && set(&silent) == 0;
    }();
    return done;
}
#else
bool quietAlsaErrors() { return false; }
#endif

}  // namespace eng
