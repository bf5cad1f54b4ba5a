#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"

#include <emscripten.h>

#include "storage/UserDefault.h"

namespace eng::web {

void syncStoreAfterEveryFlush() {
    // The page's script (web/pre.js) writes the store's file to IndexedDB at once.
    UserDefault::instance().setFlushListener(
        [] { EM_ASM({ Module.syncStoreFile(UTF8ToString($0)); }, UserDefault::instance().filePath().c_str()); });
}

void reportExit(int status, const std::string& state, const std::string& reason) {
    EM_ASM({ Module.programExited($0, UTF8ToString($1), UTF8ToString($2)); }, status, state.c_str(), reason.c_str());
}

}  // namespace eng::web
#endif
