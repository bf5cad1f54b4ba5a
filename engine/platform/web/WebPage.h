#pragma once

#include <string>

// The browser build's ties to its page (web/): only compiled with emscripten.
namespace eng::web {

// Every store flush is followed at once by a copy of the per-user folder to IndexedDB,
// so a reload right after a change finds it.
void syncStoreAfterEveryFlush();

// Tells the page that the program ended, with its status, (when asked for) the final state
// as JSON and, when it could not start, the reason in words for the page to show.
void reportExit(int status, const std::string& state, const std::string& reason = "");

}  // namespace eng::web
