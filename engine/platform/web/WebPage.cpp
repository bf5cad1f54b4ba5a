#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"

#include <emscripten.h>

#include "storage/UserDefault.h"

namespace eng::web {

void syncStoreAfterEveryFlush() {
    // The page's script (web/pre.js) queues the sync if one is still running.
    UserDefault::instance().setFlushListener([] { EM_ASM(Module.hangetsSyncStore();); });
}

void reportExit(int status, const std::string& state, const std::string& reason) {
    EM_ASM({ Module.hangetsExited($0, UTF8ToString($1), UTF8ToString($2)); }, status, state.c_str(), reason.c_str());
}

}  // namespace eng::web
#endif
