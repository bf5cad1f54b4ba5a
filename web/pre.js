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

// The program ended: its status, the final state (when asked for) and, for a start that
// failed, the reason in words.
Module['hangetsExited'] = function (status, state, reason) {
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
        sink.onaudioprocess({ outputBuffer: buffer });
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
