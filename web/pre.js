// Runs inside the program's JavaScript, before main(): the per-user folder kept in
// IndexedDB, the store's sync after each flush, and what the page reads from the game.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // SDL_GetPrefPath() answers /libsdl/<org>/<app>/ in the browser: keep all of it.
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('hangets-store');
  FS.syncfs(true, function (error) {
    // Without IndexedDB (some private windows) the game still runs, it just forgets.
    if (error) console.warn('hangets: no saved progress in this browser (' + error + ')');
    removeRunDependency('hangets-store');
  });
  var files = Module['hangetsFiles'] || {};
  for (var path in files) FS.writeFile(path, files[path]);
});

// Called by the store after every flush. One sync at a time; a flush during a sync
// asks for one more afterwards, so the last change is always written.
var hangetsSync = { busy: false, again: false, done: 0, failed: 0 };
Module['hangetsStoreSync'] = hangetsSync;
Module['hangetsSyncStore'] = function () {
  if (hangetsSync.busy) {
    hangetsSync.again = true;
    return;
  }
  hangetsSync.busy = true;
  FS.syncfs(false, function (error) {
    hangetsSync.busy = false;
    if (error) {
      hangetsSync.failed++;
      console.error('hangets: cannot save progress in this browser (' + error + ')');
    } else {
      hangetsSync.done++;
    }
    if (hangetsSync.again) {
      hangetsSync.again = false;
      Module['hangetsSyncStore']();
    }
  });
};

// The game's state as the JSON text of --dump-state.
Module['hangetsState'] = function () {
  return UTF8ToString(Module['_hangets_state_json']());
};

Module['hangetsExited'] = function (status, state) {
  Module['hangetsExit'] = { status: status, state: state };
  if (Module['onHangetsExit']) Module['onHangetsExit'](status, state);
};
