// The page around the game: the service worker (offline play, updates), loading progress,
// the first screen's "点击开始" tap (full screen, landscape, sound), the canvas size, the
// turn-sideways prompt (which pauses a level), the back key, every failure as a message,
// and the game's arguments from the address (?level=3&seed=7; test flags only with test=1).
// Its texts come in Chinese and English, in the language the game last showed.
'use strict';

(function () {
  // --- the page's texts, one table per language ----------------------------------------
  // The name 拯救海盗 is the same in both, as the logo is.
  var TEXTS = {
    zh: {
      loading: '正在加载…',
      start: '点击开始',
      watchProof: '观看作者通关',
      editor: '关卡编辑器',
      licence: '许可',
      wqyFont: '文泉驿微米黑字体',
      dejavuFont: 'DejaVu 字体',
      turnSideways: '请将手机横过来',
      cannotRun: '游戏无法运行',
      reopen: '重新打开',
      update: '有新版本，重新打开即可更新',
      levelUnplayable: '这个关卡无法游玩',
      // The browser's own reason is in English whatever the page's language: the console has it.
      levelDamaged: function () { return '网址中的关卡已损坏，无法读出。请检查链接是否完整。'; },
      stopped: '出错了',
      stoppedText: function (what) { return '游戏意外停止了，请重新打开页面。' + (what ? '\n（' + what + '）' : ''); },
      badAddress: '网址中的参数有误',
      cannotStart: '游戏无法启动',
      failedWith: function (status) { return '出错了 (' + status + ')'; },
      pictureLost: '画面已丢失，请重新打开',
      pictureLostText: '浏览器收回了游戏的画面（例如内存不足时）。进度已保存。',
      filesMissing: '无法加载游戏文件',
      filesMissingText: '请检查网络后重新打开页面。',
      noWebgl: '这个浏览器无法显示游戏画面',
      noWebglText: '它不支持 WebGL，或者 WebGL 被关掉了。请换一个浏览器，或在浏览器的设置里打开硬件加速，然后重新打开页面。',
    },
    en: {
      loading: 'Loading…',
      start: 'Tap to start',
      watchProof: 'Watch the author win',
      editor: 'Level editor',
      licence: 'Licence',
      wqyFont: 'WenQuanYi Micro Hei font',
      dejavuFont: 'DejaVu fonts',
      turnSideways: 'Please turn your phone sideways',
      cannotRun: 'The game cannot run',
      reopen: 'Open again',
      update: 'A new version is ready: open the game again to update',
      levelUnplayable: 'This level cannot be played',
      levelDamaged: function (why) { return 'The level in the address is damaged and cannot be read (' + why + '). Please check that the link is complete.'; },
      stopped: 'Something went wrong',
      stoppedText: function (what) { return 'The game stopped unexpectedly; please open the page again.' + (what ? '\n(' + what + ')' : ''); },
      badAddress: 'The address has a wrong setting',
      cannotStart: 'The game cannot start',
      failedWith: function (status) { return 'Something went wrong (' + status + ')'; },
      pictureLost: 'The picture was lost: please open the game again',
      pictureLostText: 'The browser took the game\'s picture back (for example when memory ran short). Your progress is saved.',
      filesMissing: 'The game\'s files did not load',
      filesMissingText: 'Please check the network and open the page again.',
      noWebgl: 'This browser cannot show the game',
      noWebglText: 'It has no WebGL, or WebGL is switched off. Please use another browser, or switch on hardware acceleration in the browser\'s settings, then open the page again.',
    },
  };
  var storedLanguage = window.hangetsLanguage();
  var language = storedLanguage || 'zh';
  var T = TEXTS[language];
  // The texts of the page's own elements (data-text names the entry).
  function showTexts() {
    document.documentElement.lang = language === 'en' ? 'en' : 'zh-CN';
    Array.prototype.forEach.call(document.querySelectorAll('[data-text]'), function (e) {
      e.textContent = T[e.getAttribute('data-text')];
    });
  }
  showTexts();

  var build = JSON.parse(document.getElementById('build').textContent);
  var canvas = document.getElementById('canvas');
  var body = document.body;
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var statusText = document.getElementById('status');
  var startButton = document.getElementById('start');
  var touchScreen = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;

  // --- failures: every one ends in the panel, in words ----------------------------------
  var errors = [];
  var failed = false;
  function fail(title, text, offerReload) {
    if (failed) return;
    failed = true;
    loading.classList.add('done');
    document.getElementById('failure-title').textContent = title;
    document.getElementById('failure-text').textContent = text || '';
    document.getElementById('reload').hidden = !offerReload;
    document.getElementById('failure').hidden = false;
  }
  document.getElementById('reload').addEventListener('click', function () {
    location.reload();
  });

  // --- the game's arguments --------------------------------------------------------------
  // The game's own flags without the dashes, from the query and from the fragment (#), which
  // no server sees and which has no length limit worth the name: long texts go there
  // (script-text=<a --script file's text>). Flags that end, blind or forget the game are for
  // tests and tools, and count only with test=1.
  var TEST_FLAGS = ['frames', 'headless', 'screenshot', 'dump-state', 'data-dir', 'script-text'];
  var params = [];
  new URLSearchParams(location.search).forEach(function (v, k) { params.push([k, v]); });
  // A level in the fragment (level=<its text, raw deflate, base64url>, as web/level_link.mjs
  // writes it) is played as a level file; level= in the query stays a built-in level's number.
  var linkedLevel = null;
  // With the level, a link from the editor carries its author's winning play (proof=, packed
  // the same way): the start screen then offers to play the level or to watch that play.
  var linkedProof = null;
  new URLSearchParams(location.hash.replace(/^#/, '')).forEach(function (v, k) {
    if (k === 'level') linkedLevel = v;
    else if (k === 'proof') linkedProof = v;
    else params.push([k, v]);
  });
  if (linkedLevel === null) linkedProof = null;
  var testMode = params.some(function (p) { return p[0] === 'test' && (p[1] === '' || p[1] === '1'); });
  var args = [];
  var files = {};
  var ignored = [];
  params.forEach(function (p) {
    var key = p[0], value = p[1];
    if (key === 'test') return;
    if (!testMode && TEST_FLAGS.indexOf(key) >= 0) {
      ignored.push(key);
      return;
    }
    if (key === 'script-text') {
      files['/tmp/hangets-script.txt'] = value;
      args.push('--script', '/tmp/hangets-script.txt');
      return;
    }
    args.push('--' + key);
    if (value !== '') args.push(value);
  });
  // The game speaks the page's language, unless the address names one.
  if (storedLanguage && !params.some(function (p) { return p[0] === 'lang'; })) args.push('--lang', language);
  var LEVEL_PATH = '/tmp/hangets-level.xml';
  if (linkedLevel !== null) args.push('--level-file', LEVEL_PATH);
  if (ignored.length) console.info('拯救海盗: ' + ignored.join(', ') + ' only count with test=1 in the address; left out');

  // The level's text, unpacked before the program starts (pre.js waits for it).
  var unpackLevel = window.hangetsLinks.unpack;
  var laterInputs = null;
  var PROOF_PATH = '/tmp/hangets-proof.txt';
  var proofText = null;  // the proof as text, once unpacked
  if (linkedLevel !== null) {
    laterInputs = unpackLevel(linkedLevel).then(function (text) {
      var more = {};
      more[LEVEL_PATH] = text;
      if (linkedProof === null) return more;
      // A proof that does not unpack leaves the level playable: only the watching is gone.
      return unpackLevel(linkedProof).then(function (proof) {
        more[PROOF_PATH] = proof;
        proofText = new TextDecoder().decode(proof);
        return more;
      }, function (e) {
        console.info('拯救海盗: the proof in the link cannot be read (' + e.message + '); the level plays without it');
        linkedProof = null;
        return more;
      });
    }, function (e) {
      console.info('拯救海盗: the level in the address cannot be read (' + e.message + ')');
      fail(T.levelUnplayable, T.levelDamaged(e.message), false);
      return null;  // the program never starts
    });
  }
  // Watching the proof: the play's own script, at its own seed (its first lines name the
  // command it was made for), in the fixed frames of a scripted run.
  function watchArgs() {
    var seed = /^#.*--seed[ =](\d+)/m.exec(proofText || '');
    var more = ['--script', PROOF_PATH];
    if (seed && args.indexOf('--seed') < 0) more.push('--seed', seed[1]);
    return more;
  }
  // Another level's link opened in this tab changes only the fragment, which reloads no page:
  // the program cannot change its level from outside, so the page starts again with it.
  window.addEventListener('hashchange', function () {
    var level = new URLSearchParams(location.hash.replace(/^#/, '')).get('level');
    if (level !== linkedLevel) location.reload();
  });
  // The reader's reason for a linked level it will not play, without the file's made-up name.
  function levelProblem(reason) {
    var m = /level file '[^']*' (?:cannot be played: )?(.*)$/.exec(reason || '');
    return m && linkedLevel !== null && reason.indexOf(LEVEL_PATH) >= 0 ? m[1] : null;
  }

  // --- the canvas -----------------------------------------------------------------------
  // Phones have 3 or more screen pixels to a CSS pixel: drawing every one of them costs a
  // good part of the frame and shows nothing more of this game. SDL sizes the drawing buffer
  // from devicePixelRatio, so the page reports it capped at 2 (zoom still changes it).
  var MAX_PIXEL_RATIO = 2;
  (function () {
    var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio');
    if (!own || !own.get || !own.configurable) return;
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      enumerable: own.enumerable,
      get: function () { return Math.min(MAX_PIXEL_RATIO, own.get.call(window)); },
    });
  })();

  // The game lays its screens out from the size it starts with: a phone held upright
  // still gets a landscape canvas (behind the prompt), so turning it gives a proper game.
  var running = false;
  var wasUpright = false;
  var settleTimer = 0;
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
    // Turned upright in a level: the pause window opens, as when the page is hidden.
    if (upright && !wasUpright && running && Module['_hangets_pause']) Module['_hangets_pause']();
    wasUpright = upright;
    // Once the size has settled (a rotation or a toolbar sends several), the game lays its
    // screens out anew for it: no bands left for the rest of the session.
    clearTimeout(settleTimer);
    settleTimer = setTimeout(function () {
      if (running && Module['_hangets_viewport_changed']) Module['_hangets_viewport_changed']();
    }, 300);
  }
  // Registered before SDL's own resize listener, so SDL reads the new size and passes it
  // to the game as a window resize.
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  fit();

  // --- full screen, landscape and sound -------------------------------------------------
  function audioContext() {
    var sdl = window.Module && Module['SDL2'];
    return sdl && sdl.audioContext;
  }
  function fullScreen() {
    return document.fullscreenElement || document.webkitFullscreenElement;
  }
  // Asked on the start tap and again on any later tap once the page has left full screen
  // (the first Escape or back gesture leaves it, and a browser may drop it on its own).
  function enterFullScreen() {
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || fullScreen()) return Promise.resolve();
    try {
      var done = request.call(root, { navigationUI: 'hide' });
      return Promise.resolve(done).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape').catch(function () {});
      }, function () {});
    } catch (e) {
      return Promise.resolve();  // not allowed here: play in the page as it is
    }
  }
  window.addEventListener('pointerup', function (event) {
    var ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume();
    if (running && event.pointerType === 'touch') enterFullScreen();
  }, true);
  window.addEventListener('keydown', function () {
    var ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume();
  }, true);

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

  // --- the game -------------------------------------------------------------------------
  var ready = false;
  var laterFiles = build.later || {};
  window.Module = {
    canvas: canvas,
    arguments: args,
    noInitialRun: true,  // main() runs at the start tap
    hangetsFiles: files,
    hangetsLaterInputs: laterInputs,
    hangetsLaterFiles: Object.keys(laterFiles),
    locateFile: function (path, prefix) {
      return (prefix || '') + (build.files[path] || path);
    },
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
        statusText.textContent = T.loading + ' ' + Math.round(share * 100) + '%';
      } else if (!text) {
        progress.style.width = '100%';
      }
    },
    onRuntimeInitialized: function () {
      ready = true;
      if (testMode) start(false);
      else offerStart();
    },
    onAbort: function (what) {
      fail(T.stopped, T.stoppedText(what), true);
    },
    // The program ended: a run for tests (frames=...) with 0, anything else with the reason.
    onHangetsExit: function (status, state, reason) {
      running = false;
      if (status === 0 && !reason) return;
      var problem = status === 2 ? levelProblem(reason) : null;
      if (status === 0) fail('拯救海盗', reason, true);
      else if (problem !== null) fail(T.levelUnplayable, problem, false);
      else if (status === 2) fail(T.badAddress, (reason || '').replace(/--/g, ''), false);
      else fail(T.cannotStart, reason || T.failedWith(status), true);
    },
    // The game's language was set or changed (and stored where window.hangetsLanguage reads it).
    hangetsLanguage: function (code) {
      if (!TEXTS.hasOwnProperty(code)) return;
      language = code;
      T = TEXTS[code];
      showTexts();
    },
  };

  // The first screen's tap: full screen and landscape where the browser allows it, sound
  // (browsers keep audio silent until the player touches the page), then the game starts
  // at the size the page has then.
  function offerStart() {
    loading.classList.add('ready');
    startButton.hidden = false;
    startButton.focus();
    startButton.addEventListener('click', function (event) {
      start(event.pointerType === 'touch' || touchScreen);
    }, { once: true });
    // The unpacking has finished by now: the program waited for it.
    if (linkedProof !== null && proofText !== null) {
      var watch = document.getElementById('watch-proof');
      watch.hidden = false;
      watch.addEventListener('click', function (event) {
        args = args.concat(watchArgs());
        start(event.pointerType === 'touch' || touchScreen);
      }, { once: true });
    }
  }
  function start(asApp) {
    if (running || failed) return;
    var go = function () {
      if (running || failed) return;
      running = true;
      fit();
      loading.classList.add('done');
      guardHistory();
      Object.keys(laterFiles).forEach(function (name) {
        Module['ccall']('hangets_expect_later', null, ['string'], [name]);
      });
      Module['callMain'](args);
      if (!failed && Object.keys(laterFiles).length) fetchLater();
    };
    if (!asApp) return go();
    enterFullScreen().then(function () {
      // the page's new size arrives with a resize event shortly after full screen
      setTimeout(go, 150);
    });
    setTimeout(go, 1000);  // a browser that never answers still starts the game
  }

  // The tunes, once the menu shows: the game starts a tune as soon as its file is there.
  function fetchLater() {
    Object.keys(laterFiles).forEach(function (name) {
      fetch(build.later[name]).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      }).then(function (data) {
        Module['hangetsFileArrived'](name, new Uint8Array(data));
      }).catch(function (e) {
        console.info('拯救海盗: ' + name + ' did not load (' + e.message + '); the game plays without it');
      });
    });
  }

  // A lost drawing context does not come back by itself: say so, and offer to reopen
  // (progress is saved after every change).
  canvas.addEventListener('webglcontextlost', function () {
    running = false;
    if (Module['pauseMainLoop']) Module['pauseMainLoop']();
    var ctx = audioContext();
    if (ctx && ctx.suspend) ctx.suspend();
    fail(T.pictureLost, T.pictureLostText, true);
  });

  // For tests and tools: the game's state as the JSON text of --dump-state, null
  // while the program is not running (Module.hangetsExit has the last one then).
  window.hangetsState = function () {
    return ready && running && !Module['hangetsExit'] ? Module['hangetsState']() : null;
  };

  // A file that does not load (the program or its data) stops the start.
  window.addEventListener('error', function (e) {
    if ((e.target && e.target.tagName === 'SCRIPT') || !ready) fail(T.filesMissing, T.filesMissingText, true);
  }, true);

  function loadProgram() {
    if (!window.hangetsWebglWorks()) {
      fail(T.noWebgl, T.noWebglText, true);
      return;
    }
    var script = document.createElement('script');
    script.src = build.files['index.js'];
    document.body.appendChild(script);
  }

  // --- the service worker ---------------------------------------------------------------
  // The game from the cache, also without a network. A new build installs itself in the
  // background while this page runs on with its own files; we say that it is ready, and the
  // next start of the page takes it before anything of the game loads.
  function showUpdate() {
    var note = document.getElementById('update');
    note.hidden = false;
    setTimeout(function () { note.hidden = true; }, 10000);
  }
  function watch(registration) {
    // The update may be found, or even installed, before this page listens.
    function follow(worker) {
      if (!worker) return;
      if (worker.state === 'installed') {
        if (navigator.serviceWorker.controller) showUpdate();
        return;
      }
      worker.addEventListener('statechange', function () {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) showUpdate();
      });
    }
    registration.addEventListener('updatefound', function () {
      follow(registration.installing);
    });
    follow(registration.installing || registration.waiting);
  }
  if (!('serviceWorker' in navigator) || testMode) {
    loadProgram();
  } else {
    navigator.serviceWorker.getRegistration().then(function (registration) {
      var again = false;
      try {
        again = sessionStorage.getItem('hangets-update') === '1';
        sessionStorage.removeItem('hangets-update');
      } catch (e) { /* no session storage: at worst the update waits for a later start */ }
      if (registration && registration.waiting && navigator.serviceWorker.controller && !again) {
        // The update is ready: this start takes it, and the page comes again from it.
        var worker = registration.waiting;
        var settled = false;
        var comeAgain = function () {
          if (settled || running || failed) return;
          settled = true;
          try { sessionStorage.setItem('hangets-update', '1'); } catch (e) { /* see above */ }
          location.reload();
        };
        worker.addEventListener('statechange', function () {
          if (worker.state === 'activated') comeAgain();
        });
        navigator.serviceWorker.addEventListener('controllerchange', comeAgain);
        worker.postMessage('take-over');
        // Chromium may hold the new worker back for as long as the old one has served a page
        // of this tab. Then the old registration is dropped and the page comes again from the
        // server, which registers the new build afresh; only with a network (sw.js is never
        // cached): without one this start runs the build it has.
        setTimeout(function () {
          if (settled) return;
          fetch('sw.js', { cache: 'no-store' }).then(function (r) {
            if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
            return registration.unregister();
          }).then(comeAgain, function () {
            if (settled) return;
            settled = true;
            loadProgram();
            watch(registration);
          });
        }, 1500);
        return;
      }
      loadProgram();
      navigator.serviceWorker.register('sw.js').then(watch, function (e) {
        console.info('拯救海盗: no offline copy in this browser (' + e.message + ')');
      });
    }, loadProgram);
  }
})();
