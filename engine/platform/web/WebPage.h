#pragma once

#include <string>

// The browser build's ties to its page (web/): only compiled with emscripten.
namespace eng::web {

// Every store flush is followed at once by a copy of the per-user folder to IndexedDB,
// so a reload right after a change finds it.
void syncStoreAfterEveryFlush();

// Tells the page that the program ended, with its status and (when asked for) the final
// state as JSON.
void reportExit(int status, const std::string& state);

}  // namespace eng::web
