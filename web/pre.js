// Runs inside the program's JavaScript, before main(): the per-user folder kept in
// IndexedDB, the store written there after each flush, and what the page reads from the game.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // SDL_GetPrefPath() answers /libsdl/<org>/<app>/ in the browser: keep all of it.
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('hangets-store');
  FS.syncfs(true, function (error) {
    // Without IndexedDB (some private windows) the game still runs, it just forgets.
    if (error) console.warn('hangets: no saved progress in this browser (' + error + ')');
    // The writer opens its database now, so the first save does not wait for it.
    else if (hangetsWriterReady()) hangetsWriter.worker.postMessage({ id: 0, entries: [] });
    removeRunDependency('hangets-store');
  });
  var files = Module['hangetsFiles'] || {};
  for (var path in files) FS.writeFile(path, files[path]);
  // Inputs the page unpacks first (a linked level): the program starts once they are written;
  // if one cannot be unpacked the page says so and the program never starts.
  var later = Module['hangetsLaterInputs'];
  if (later) {
    addRunDependency('hangets-inputs');
    later.then(function (more) {
      if (!more) return;
      for (var path in more) FS.writeFile(path, more[path]);
      removeRunDependency('hangets-inputs');
    });
  }
});

// Called by the store after every flush with the store's path. The store's one file (and the
// folders above it, as IDBFS keeps them) goes to IndexedDB at once in one transaction of its
// own, so a change is lasting within milliseconds, not after a whole FS.syncfs (hundreds of
// milliseconds here, in which a closed tab or a crash loses it). A full sync follows a little
// later for the other files of the folder (a damaged store kept aside), and whenever the page is
// hidden or left. done counts the writes that reached IndexedDB; lastMs, maxMs and times (the
// last 50) how long each took from the flush until it was committed.
var hangetsSync = { busy: false, again: false, done: 0, failed: 0, writing: 0, lastMs: 0, maxMs: 0, times: [],
                    full: 0, path: '', fullBusy: false, fullAgain: false, fullTimer: 0 };
Module['hangetsStoreSync'] = hangetsSync;

function hangetsFullSync() {
  if (hangetsSync.fullBusy) {
    hangetsSync.fullAgain = true;
    return;
  }
  hangetsSync.fullBusy = true;
  hangetsSync.busy = true;
  FS.syncfs(false, function (error) {
    hangetsSync.fullBusy = false;
    hangetsSync.busy = hangetsSync.writing > 0;
    if (error) {
      hangetsSync.failed++;
      console.error('hangets: cannot save progress in this browser (' + error + ')');
    } else {
      hangetsSync.full++;
    }
    if (hangetsSync.fullAgain) {
      hangetsSync.fullAgain = false;
      hangetsFullSync();
    }
  });
}

// The store's entries as IDBFS keeps them: the folders from the mount point down, then the file.
function hangetsStoreEntries(path) {
  var entries = [];
  var parts = path.split('/');
  for (var i = 3; i < parts.length; i++) {
    var folder = parts.slice(0, i).join('/');
    var st = FS.stat(folder);
    entries.push([folder, { timestamp: st.mtime, mode: st.mode }]);
  }
  var file = FS.stat(path);
  entries.push([path, { timestamp: file.mtime, mode: file.mode, contents: FS.readFile(path) }]);
  return entries;
}

// The writes go through a worker of their own: the page's thread is busy with the game's
// frames, which would hold back both the commit and the news of it.
var hangetsWriterSource = [
  "var db = null, failed = '', waiting = [];",
  'function withDb(then) {',
  '  if (db || failed) return then();',
  '  waiting.push(then);',
  '  if (waiting.length > 1) return;',
  '  var open = indexedDB.open(' + JSON.stringify('/libsdl') + ');',
  '  var go = function () { var w = waiting; waiting = []; w.forEach(function (f) { f(); }); };',
  '  open.onsuccess = function () { db = open.result; db.onversionchange = function () { db.close(); db = null; }; go(); };',
  "  open.onerror = function () { failed = String(open.error); go(); };",
  '}',
  'onmessage = function (e) {',
  '  var m = e.data;',
  '  withDb(function () {',
  "    if (!db) return postMessage({ id: m.id, ok: false, error: failed || 'no database' });",
  '    try {',
  "      var tx = db.transaction(['FILE_DATA'], 'readwrite');",
  "      var files = tx.objectStore('FILE_DATA');",
  '      m.entries.forEach(function (kv) { files.put(kv[1], kv[0]); });',
  '      tx.oncomplete = function () { postMessage({ id: m.id, ok: true, doneAt: performance.timeOrigin + performance.now() }); };',
  '      tx.onabort = function () { postMessage({ id: m.id, ok: false, error: String(tx.error) }); };',
  '      if (tx.commit) tx.commit();',
  '    } catch (err) { postMessage({ id: m.id, ok: false, error: String(err) }); }',
  '  });',
  '};',
].join('\n');
var hangetsWriter = { worker: null, broken: false, next: 1, sent: {} };

function hangetsWritten(ok, started, error) {
  hangetsSync.writing--;
  hangetsSync.busy = hangetsSync.writing > 0 || hangetsSync.fullBusy;
  if (ok) {
    hangetsSync.done++;
    hangetsSync.lastMs = Math.max(0, ok - started);
    hangetsSync.maxMs = Math.max(hangetsSync.maxMs, hangetsSync.lastMs);
    hangetsSync.times.push(Math.round(hangetsSync.lastMs * 10) / 10);
    if (hangetsSync.times.length > 50) hangetsSync.times.shift();
  } else {
    hangetsSync.failed++;
    console.error('hangets: cannot save progress in this browser (' + error + ')');
  }
}

function hangetsWriterReady() {
  if (hangetsWriter.worker || hangetsWriter.broken) return !!hangetsWriter.worker;
  try {
    var url = URL.createObjectURL(new Blob([hangetsWriterSource], { type: 'text/javascript' }));
    hangetsWriter.worker = new Worker(url);
  } catch (e) {
    hangetsWriter.broken = true;
    return false;
  }
  hangetsWriter.worker.onmessage = function (e) {
    var m = e.data, started = hangetsWriter.sent[m.id];
    if (m.id === 0 && m.ok) return;  // the warm-up
    delete hangetsWriter.sent[m.id];
    if (m.ok) return hangetsWritten(m.doneAt, started);
    // No IndexedDB in the worker: from now on the page writes itself.
    hangetsWriter.broken = true;
    hangetsWriter.worker.terminate();
    hangetsWriter.worker = null;
    hangetsSync.writing--;
    if (!hangetsWriteStore()) hangetsFullSync();
  };
  return true;
}

function hangetsWriteStore() {
  var path = hangetsSync.path;
  var db = IDBFS.dbs['/libsdl'];
  if (!db || !path || path.indexOf('/libsdl/') !== 0) return false;
  var started = performance.timeOrigin + performance.now(), entries;
  try {
    entries = hangetsStoreEntries(path);
  } catch (e) {
    return false;  // no such file yet: the full sync does what it can
  }
  if (hangetsWriterReady()) {
    var id = hangetsWriter.next++;
    hangetsWriter.sent[id] = started;
    hangetsSync.writing++;
    hangetsSync.busy = true;
    hangetsWriter.worker.postMessage({ id: id, entries: entries });
    return true;
  }
  try {
    var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    var files = tx.objectStore(IDBFS.DB_STORE_NAME);
    entries.forEach(function (kv) { files.put(kv[1], kv[0]); });
  } catch (e) {
    return false;  // IndexedDB refused: the full sync does what it can
  }
  hangetsSync.writing++;
  hangetsSync.busy = true;
  tx.oncomplete = function () { hangetsWritten(performance.timeOrigin + performance.now(), started); };
  tx.onabort = function () { hangetsWritten(0, started, tx.error); };
  // Now, not when the game's frame that flushed ends.
  if (tx.commit) tx.commit();
  return true;
}

Module['syncStoreFile'] = function (path) {
  if (path) hangetsSync.path = path;
  if (!hangetsWriteStore()) return hangetsFullSync();
  clearTimeout(hangetsSync.fullTimer);
  hangetsSync.fullTimer = setTimeout(hangetsFullSync, 2000);
};

// Leaving or hiding the page (closing the tab, switching apps on a phone) may be the last
// chance to write: once more, at once.
function hangetsSyncNow() {
  clearTimeout(hangetsSync.fullTimer);
  hangetsWriteStore();
  hangetsFullSync();
}
addEventListener('pagehide', hangetsSyncNow);
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') hangetsSyncNow();
});

// Time in the game's own code: each frame of the main loop (frames, ms) and SDL's mixing of the
// sound (calls, ms), which runs on this thread too. Read by the browser test.
Module['hangetsFrameCode'] = { frames: 0, ms: 0, at: 0 };
Module['hangetsAudioCode'] = { calls: 0, ms: 0 };
Module['preMainLoop'] = function () {
  Module['hangetsFrameCode'].at = performance.now();
};
Module['postMainLoop'] = function () {
  var code = Module['hangetsFrameCode'];
  code.frames++;
  code.ms += performance.now() - code.at;
};

// The game's state as the JSON text of --dump-state.
Module['hangetsState'] = function () {
  return UTF8ToString(Module['_hangets_state_json']());
};

// The --script text of the last won play of the level running now, '' while it is not won.
Module['hangetsWinScript'] = function () {
  return UTF8ToString(Module['_hangets_win_script']());
};

// The program ended: its status, the final state (when asked for) and, for a start that
// failed, the reason in words.
Module['programExited'] = function (status, state, reason) {
  Module['hangetsExit'] = { status: status, state: state, reason: reason };
  if (Module['onHangetsExit']) Module['onHangetsExit'](status, state, reason);
};

// A file the page fetched after the start (a tune): into the assets, and the game told.
Module['hangetsFileArrived'] = function (name, bytes) {
  var path = '/assets/' + name;
  var dir = path.slice(0, path.lastIndexOf('/'));
  if (!FS.analyzePath(dir).exists) FS.mkdirTree(dir);
  FS.writeFile(path, bytes);
  if (Module['_hangets_file_arrived']) Module.ccall('hangets_file_arrived', null, ['string'], [name]);
};

// SDL plays through a ScriptProcessorNode, which browsers have deprecated (and warn about on
// every load). The same samples go to an AudioWorklet instead: SDL's callback still fills each
// buffer on this thread, as before, and the worklet plays what it was sent, a few buffers ahead.
(function () {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context || !window.AudioWorkletNode || !Context.prototype.createScriptProcessor) return;
  var AHEAD = 4;  // buffers sent ahead: about 90 ms at 1024 samples
  var processor = "registerProcessor('hangets-sink', class extends AudioWorkletProcessor {" +
    'constructor() { super(); this.queue = []; this.at = 0; this.port.onmessage = (e) => this.queue.push(e.data); }' +
    'process(inputs, outputs) {' +
    '  const out = outputs[0], frames = out[0].length; let i = 0;' +
    '  while (i < frames) {' +
    '    const chunk = this.queue[0];' +
    '    if (!chunk) { for (const channel of out) channel.fill(0, i); break; }' +
    '    const n = Math.min(frames - i, chunk[0].length - this.at);' +
    '    for (let c = 0; c < out.length; ++c) out[c].set(chunk[Math.min(c, chunk.length - 1)].subarray(this.at, this.at + n), i);' +
    '    i += n; this.at += n;' +
    '    if (this.at >= chunk[0].length) { this.queue.shift(); this.at = 0; this.port.postMessage(0); }' +
    '  }' +
    '  return true;' +
    '} });';
  var moduleUrl = null;
  Context.prototype.createScriptProcessor = function (size, inputs, outputs) {
    var context = this, channels = outputs || 2, node = null, queued = 0, closed = false;
    var sink = {
      onaudioprocess: null,
      connect: function () {},
      disconnect: function () {
        closed = true;
        if (node) node.disconnect();
      },
    };
    function fill() {
      while (!closed && node && sink.onaudioprocess && queued < AHEAD) {
        var data = [];
        for (var c = 0; c < channels; ++c) data.push(new Float32Array(size));
        var buffer = { numberOfChannels: channels, length: size, sampleRate: context.sampleRate,
          getChannelData: function (c) { return data[c]; } };
        var t0 = performance.now();
        sink.onaudioprocess({ outputBuffer: buffer });
        Module['hangetsAudioCode'].calls++;
        Module['hangetsAudioCode'].ms += performance.now() - t0;
        node.port.postMessage(data, data.map(function (d) { return d.buffer; }));
        ++queued;
      }
    }
    moduleUrl = moduleUrl || URL.createObjectURL(new Blob([processor], { type: 'text/javascript' }));
    context.audioWorklet.addModule(moduleUrl).then(function () {
      if (closed) return;
      node = new AudioWorkletNode(context, 'hangets-sink', { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels] });
      node.port.onmessage = function () {
        --queued;
        fill();
      };
      node.connect(context.destination);
      fill();
    }, function (e) {
      console.info('拯救海盗: no sound in this browser (' + e + ')');
    });
    return sink;
  };
})();
