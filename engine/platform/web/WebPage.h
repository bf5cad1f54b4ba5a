#pragma once

#include <string>

// The browser build's ties to its page (web/): only compiled with emscripten.
namespace eng::web {

// Every store flush is followed at once by a write of the store's file to IndexedDB (one
// transaction, lasting within milliseconds), so a reload or a crash right after a change
// finds it; the page also syncs the whole per-user folder when it is hidden or left.
void syncStoreAfterEveryFlush();

// Tells the page that the program ended, with its status, (when asked for) the final state
// as JSON and, when it could not start, the reason in words for the page to show.
void reportExit(int status, const std::string& state, const std::string& reason = "");

}  // namespace eng::web
