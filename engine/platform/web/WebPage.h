#pragma once

#include <string>

// The browser build's ties to its page (web/): only compiled with emscripten.
namespace eng::web {

// Every store flush is followed at once by a write of the store's file to IndexedDB (one
// transaction, lasting within milliseconds), so a reload or a crash right after a change
// finds it; the page also syncs the whole per-user folder when it is hidden or left.
void syncStoreAfterEveryFlush();

// Tells the page that the program ended, with its status and (when asked for) the final
// state as JSON.
void reportExit(int status, const std::string& state);

}  // namespace eng::web
