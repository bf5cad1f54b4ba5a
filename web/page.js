// The page around the game: canvas size, the turn-sideways prompt, loading progress,
// the first tap (full screen, sound), the back key, and the game's arguments from the
// address (for example ?level=3&seed=7&frames=600).
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var body = document.body;
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var statusText = document.getElementById('status');
  var touchScreen = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;

  // The game lays its screens out from the size it starts with: a phone held upright
  // still gets a landscape canvas (behind the prompt), so turning it gives a proper game.
  function fit() {
    var w = window.innerWidth;
    var h = window.innerHeight;
    var upright = touchScreen && h > w;
    body.classList.toggle('upright', upright);
    if (upright) {
      var t = w;
      w = h;
      h = t;
    }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  }
  // Registered before SDL's own resize listener, so SDL reads the new size and passes it
  // to the game as a window resize.
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  fit();

  // Page-only arguments: script-text=<a --script file's text>. The rest are the game's
  // own flags without the dashes (level, seed, frames, dump-state, ...).
  var args = [];
  var files = {};
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    if (key === 'script-text') {
      files['/tmp/hangets-script.txt'] = value;
      args.push('--script', '/tmp/hangets-script.txt');
      return;
    }
    args.push('--' + key);
    if (value !== '') args.push(value);
  });

  var errors = [];
  var ready = false;
  function fail(text) {
    loading.classList.add('done');
    document.getElementById('failure-text').textContent = text;
    document.getElementById('failure').hidden = false;
  }

  function audioContext() {
    var sdl = window.Module && Module['SDL2'];
    return sdl && sdl.audioContext;
  }

  // The first tap: full screen where the browser allows it, landscape lock where it
  // can, and sound (browsers keep audio silent until the player touches the page).
  var firstTapDone = false;
  function firstTap(event) {
    var ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume();
    if (firstTapDone) return;
    firstTapDone = true;
    guardHistory();
    if (event.pointerType !== 'touch') return;
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (request && !document.fullscreenElement && !document.webkitFullscreenElement) {
      try {
        var done = request.call(root, { navigationUI: 'hide' });
        if (done && done.then) {
          done.then(function () {
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
          }, function () {});
        }
      } catch (e) {
        /* not allowed here: play in the page as it is */
      }
    }
  }
  window.addEventListener('pointerup', firstTap, true);
  window.addEventListener('keydown', firstTap, true);

  // The back key is the game's Escape: the back gesture or button goes to our own
  // history entry, and we answer it with Escape instead of leaving the page.
  var guarded = false;
  function guardHistory() {
    if (guarded) return;
    guarded = true;
    history.pushState({ hangets: true }, '');
  }
  function sendKey(type) {
    var e = new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true });
    Object.defineProperty(e, 'keyCode', { get: function () { return 27; } });
    Object.defineProperty(e, 'which', { get: function () { return 27; } });
    window.dispatchEvent(e);
  }
  window.addEventListener('popstate', function () {
    if (!guarded) return;
    history.pushState({ hangets: true }, '');
    sendKey('keydown');
    sendKey('keyup');
  });

  window.Module = {
    canvas: canvas,
    arguments: args,
    hangetsFiles: files,
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      errors.push(text);
      if (errors.length > 20) errors.shift();
      console.warn(text);
    },
    // "Downloading data... (loaded/total)" while the assets load, "" when done.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        var share = Number(m[1]) / Number(m[2]);
        progress.style.width = Math.round(share * 100) + '%';
        statusText.textContent = '正在加载… ' + Math.round(share * 100) + '%';
      } else if (!text) {
        progress.style.width = '100%';
      }
    },
    onRuntimeInitialized: function () {
      ready = true;
      loading.classList.add('done');
    },
    onAbort: function (what) {
      fail('出错了，请刷新页面。\n' + (what || '') + '\n' + errors.join('\n'));
    },
    onHangetsExit: function (status) {
      if (status !== 0) fail('出错了 (' + status + ')\n' + errors.join('\n'));
    },
  };

  // For tests and tools: the game's state as the JSON text of --dump-state, null
  // while the program is not running (Module.hangetsExit has the last one then).
  window.hangetsState = function () {
    return ready && !Module['hangetsExit'] ? Module['hangetsState']() : null;
  };

  // A file that does not load (the script, the program or its data) stops the start.
  window.addEventListener('error', function (e) {
    if ((e.target && e.target.tagName === 'SCRIPT') || !ready) fail('无法加载游戏文件，请检查网络后刷新页面。');
  }, true);
})();
