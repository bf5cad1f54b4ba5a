// The level editor: the game draws the level being made (its edit view, the same program as
// the game's page), this page keeps the level as data and draws the selection, the handles and
// the controls around it. Levels are kept in this browser's IndexedDB until deleted; a level
// the author has won in "试玩" can be shared as a link that carries the level and the winning
// play (the game's --script text), both packed as the game's page unpacks them.
'use strict';

(function () {
  var build = JSON.parse(document.getElementById('build').textContent);

  // --- texts ------------------------------------------------------------------------------
  var TEXTS = {
    zh: {
      title: '拯救海盗 · 关卡编辑器', loading: '正在加载…', name: '名称', arrows: '弹药', menNeeded: '需救人数',
      deleteElement: '删除元素', undo: '撤销', redo: '重做', try: '试玩', share: '分享', rules: '检查',
      myLevels: '我的关卡', newLevel: '新建', export: '导出', import: '导入', deleteLevel: '删除关卡',
      confirmDelete: '确定删除?', backToEditor: '返回编辑', untitled: '新关卡', playable: '可以试玩', linkedLevel: '链接中的关卡', turnSideways: '请将手机横过来',
      shareFirst: '先在试玩中过关，才能分享', shareReady: '已过关，可以分享', linkMade: '链接已生成（已复制）',
      linkMadeNoCopy: '链接已生成，请复制', cannotImport: '无法导入：', imported: '已导入：', exported: '已导出：',
      noStorage: '这个浏览器无法保存关卡（IndexedDB 不可用），关闭页面后关卡会丢失',
      failTitle: '编辑器无法运行', failLoad: '无法加载游戏文件，请检查网络后重新打开页面。',
      failWebgl: '这个浏览器不支持 WebGL，无法显示关卡。', failStopped: '游戏意外停止了，请重新打开页面。',
      fields: { x: '横坐标', y: '纵坐标', w: '宽', h: '高', angle: '角度', amount: '弹药数', side: '朝向' },
      sideLeft: '向左', sideRight: '向右',
      kinds: { hangetsBottom: '立柱', hangetsTop: '横梁', wall: '砖墙', crate: '木箱', isle: '小岛', ground: '地面',
        hangman: '海盗', bow: '大炮', autoArrow: '自动炮', arrowPack: '弹药包' },
      rulesText: [
        [/^level: no "bow", a level needs exactly one cannon$/, '没有大炮：关卡需要正好一门大炮'],
        [/^level: (\d+) "bow", a level needs exactly one cannon$/, '有 $1 门大炮：关卡需要正好一门'],
        [/^level: "arrows" is (-?\d+), must be 1 to (\d+).*$/, '弹药是 $1，必须在 1 到 $2 之间'],
        [/^level: "savedMenNeeded" is (-?\d+), must be 1 to the level's (\d+) "hangman"$/, '需救人数是 $1，必须在 1 到海盗人数 $2 之间'],
        [/^(\w+) (\d+): centre .* is outside the frame.*$/, function (m, tag, n) { return KIND_NAME(tag) + ' ' + n + '：中心在画面之外'; }],
        [/^arrowPack (\d+): "amount" is (\d+), must be 0 to (\d+)$/, '弹药包 $1：弹药数 $2，最多 $3'],
        [/^level: (\d+) "(\w+)", at most (\d+) .*$/, function (m, count, tag, most) { return KIND_NAME(tag) + '有 ' + count + ' 个，最多 ' + most + ' 个'; }],
        [/^level: (\d+) elements, at most (\d+)$/, '共有 $1 个元素，最多 $2 个'],
        [/^(\w+) (\d+): "(\w+)" is (.*), must be (.*) to (.*)$/, function (m, tag, n, field, v, lo, hi) {
          return KIND_NAME(tag) + ' ' + n + '：' + (TEXTS.zh.fields[field] || field) + ' 是 ' + v + '，必须在 ' + lo + ' 到 ' + hi + ' 之间';
        }],
      ],
    },
    en: {
      title: 'Save the Pirates · level editor', loading: 'Loading…', name: 'Name', arrows: 'Shots', menNeeded: 'Men to save',
      deleteElement: 'Delete element', undo: 'Undo', redo: 'Redo', try: 'Try it', share: 'Share', rules: 'Check',
      myLevels: 'My levels', newLevel: 'New', export: 'Export', import: 'Import', deleteLevel: 'Delete level',
      confirmDelete: 'Really delete?', backToEditor: 'Back to editor', untitled: 'New level', playable: 'Ready to try', linkedLevel: 'Level from a link', turnSideways: 'Turn your phone sideways',
      shareFirst: 'Win it in "Try it" first, then share it', shareReady: 'Won: ready to share', linkMade: 'Link made (copied)',
      linkMadeNoCopy: 'Link made: copy it', cannotImport: 'Cannot import: ', imported: 'Imported: ', exported: 'Exported: ',
      noStorage: 'This browser cannot keep levels (no IndexedDB): they are lost when the page closes',
      failTitle: 'The editor cannot run', failLoad: 'The game\'s files did not load: check the network and open the page again.',
      failWebgl: 'This browser has no WebGL, so the level cannot be drawn.', failStopped: 'The game stopped unexpectedly: open the page again.',
      fields: { x: 'x', y: 'y', w: 'Width', h: 'Height', angle: 'Angle', amount: 'Shots', side: 'Side' },
      sideLeft: 'Left', sideRight: 'Right',
      kinds: { hangetsBottom: 'Post', hangetsTop: 'Beam', wall: 'Wall', crate: 'Crate', isle: 'Island', ground: 'Ground',
        hangman: 'Pirate', bow: 'Cannon', autoArrow: 'Auto cannon', arrowPack: 'Ammo pack' },
      rulesText: [],
    },
  };
  var lang = window.hangetsLanguage() || 'zh';
  var T = TEXTS[lang];
  document.documentElement.lang = lang === 'en' ? 'en' : 'zh-CN';
  document.title = T.title;
  Array.prototype.forEach.call(document.querySelectorAll('[data-t]'), function (el) {
    el.textContent = T[el.getAttribute('data-t')];
  });
  function KIND_NAME(tag) { return T.kinds[tag] || tag; }
  // The reader's messages, in this page's language where a pattern knows them.
  function ruleText(message) {
    for (var i = 0; i < T.rulesText.length; i++) {
      if (T.rulesText[i][0].test(message)) return message.replace(T.rulesText[i][0], T.rulesText[i][1]);
    }
    return message;
  }

  // --- the element kinds ------------------------------------------------------------------
  // Sizes as the built-in levels have them most often. `box` kinds have a centre and a size
  // that the handles change; `turns` kinds an angle (degrees, clockwise). The man and the
  // cannon are points: their boxes are only where a finger picks them.
  var KINDS = [
    { tag: 'hangetsBottom', w: 0.016, h: 0.23, box: true },
    { tag: 'hangetsTop', w: 0.12, h: 0.018, box: true, turns: true, side: true },
    { tag: 'wall', w: 0.075, h: 0.06, box: true },
    { tag: 'crate', w: 0.053, h: 0.054, box: true },
    { tag: 'isle', w: 0.18, h: 0.12, box: true },
    { tag: 'ground', w: 2.0, h: 0.07, box: true },
    { tag: 'hangman', pick: [0.06, 0.2, 0, -0.04] },  // w, h, centre offset from the point
    { tag: 'bow', pick: [0.07, 0.14, 0, 0.01] },
    { tag: 'autoArrow', turns: true, pick: [0.05, 0.05, 0, 0] },
    { tag: 'arrowPack', amount: 3, pick: [0.09, 0.08, 0, 0] },
  ];
  var KIND = {};
  KINDS.forEach(function (k) { KIND[k.tag] = k; });

  function newElement(tag, x, y) {
    var k = KIND[tag];
    var e = { tag: tag, x: x, y: y };
    if (k.box) { e.w = k.w; e.h = k.h; }
    if (tag === 'hangetsTop') e.scaleX = -1;
    if (k.turns) e.angle = 0;
    if (tag === 'arrowPack') e.amount = k.amount;
    if (tag === 'ground') { e.x = 0.5; e.y = Math.max(0, Math.min(1, y)); }
    return e;
  }

  // --- the level as text --------------------------------------------------------------------
  function num(v) {
    var r = Math.round(v * 10000) / 10000;
    return String(Object.is(r, -0) ? 0 : r);
  }
  function levelText(level) {
    var out = '<level arrows="' + level.arrows + '" savedMenNeeded="' + level.savedMenNeeded + '" >';
    level.elements.forEach(function (e) {
      out += '<' + e.tag + ' x="' + num(e.x) + '" y="' + num(e.y) + '"';
      if (e.w !== undefined) out += ' w="' + num(e.w) + '" h="' + num(e.h) + '"';
      if (e.scaleX !== undefined) out += ' scaleX="' + num(e.scaleX) + '"';
      if (e.angle !== undefined) out += ' angle="' + num(e.angle) + '"';
      if (e.amount !== undefined) out += ' amount="' + e.amount + '"';
      out += ' />';
    });
    return out + '</level>';
  }
  // A text the game's reader accepted, as the editor's data: the attributes the reader reads
  // for each tag (the rest it ignores, and so does the editor).
  function levelFromText(text) {
    var doc = new DOMParser().parseFromString(text, 'application/xml');
    var root = doc.getElementsByTagName('level')[0];
    var int = function (node, name) { return parseInt(node.getAttribute(name) || '0', 10) || 0; };
    var float = function (node, name) { return parseFloat(node.getAttribute(name) || '0') || 0; };
    var level = { arrows: int(root, 'arrows'), savedMenNeeded: int(root, 'savedMenNeeded'), elements: [] };
    Array.prototype.forEach.call(root.children, function (node) {
      var k = KIND[node.tagName];
      if (!k) return;
      var e = { tag: node.tagName, x: float(node, 'x'), y: float(node, 'y') };
      if (k.box) { e.w = float(node, 'w'); e.h = float(node, 'h'); }
      if (e.tag === 'hangetsTop') e.scaleX = float(node, 'scaleX');
      if (k.turns) e.angle = float(node, 'angle');
      if (e.tag === 'arrowPack') e.amount = int(node, 'amount');
      level.elements.push(e);
    });
    return level;
  }
  function emptyLevel() {
    return { arrows: 5, savedMenNeeded: 1, elements: [newElement('ground', 0.5, 0.035)] };
  }

  // --- packing for links (common.js, shared with the game's page) ----------------------------
  var pack = window.hangetsLinks.pack;
  function unpack(packed) {
    return window.hangetsLinks.unpack(packed).then(function (bytes) { return new TextDecoder().decode(bytes); });
  }

  // --- the program ------------------------------------------------------------------------
  var canvas = document.getElementById('canvas');
  var overlay = document.getElementById('overlay');
  var stage = document.getElementById('stage');
  var ready = false;
  var failed = false;
  function fail(text) {
    if (failed) return;
    failed = true;
    document.getElementById('loading').classList.add('done');
    document.getElementById('failure-title').textContent = T.failTitle;
    document.getElementById('failure-text').textContent = text;
    document.getElementById('failure').hidden = false;
  }
  function call(name, text) {
    return Module['ccall'](name, 'string', ['string'], [text]);
  }

  // The frame's box on the page: the largest 4:3 box in the stage, so the game's design frame
  // fills the canvas exactly (the game fits the frame to the height and centres it).
  var frame = { left: 0, top: 0, width: 640, height: 480 };
  function layout() {
    var r = stage.getBoundingClientRect();
    var h = Math.floor(Math.min(r.height, r.width * 3 / 4));
    var w = Math.round(h * 4 / 3);
    var left = Math.floor((r.width - w) / 2), top = Math.floor((r.height - h) / 2);
    [canvas, overlay].forEach(function (c) {
      c.style.left = left + 'px';
      c.style.top = top + 'px';
      c.style.width = w + 'px';
      c.style.height = h + 'px';
    });
    var ratio = Math.min(2, window.devicePixelRatio || 1);
    overlay.width = Math.round(w * ratio);
    overlay.height = Math.round(h * ratio);
    frame = { left: left, top: top, width: w, height: h, ratio: ratio };
    draw();
  }
  // The frame, the palette and the panel need a landscape screen: a phone held upright is
  // asked to turn.
  var touchScreen = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  function upright() {
    document.body.classList.toggle('upright', touchScreen && window.innerHeight > window.innerWidth);
  }
  upright();
  window.addEventListener('resize', function () {
    upright();
    layout();
    if (ready && Module['_hangets_viewport_changed']) Module['_hangets_viewport_changed']();
  });

  // Design fractions <-> CSS pixels in the stage.
  function toStage(x, y) {
    var scale = frame.height / 480;
    var offset = (frame.width - 640 * scale) / 2;
    return { x: offset + x * 640 * scale, y: (1 - y) * frame.height };
  }
  function fromClient(cx, cy) {
    var r = overlay.getBoundingClientRect();
    var scale = frame.height / 480;
    var offset = (frame.width - 640 * scale) / 2;
    return { x: (cx - r.left - offset) / (640 * scale), y: 1 - (cy - r.top) / frame.height };
  }

  window.Module = {
    canvas: canvas,
    noInitialRun: true,
    hangetsFiles: {},
    locateFile: function (path, prefix) { return (prefix || '') + (build.files[path] || path); },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) document.getElementById('progress').style.width = Math.round(Number(m[1]) / Number(m[2]) * 100) + '%';
    },
    onRuntimeInitialized: function () {
      ready = true;
      layout();
      var later = build.later || {};
      Object.keys(later).forEach(function (name) { Module['ccall']('hangets_expect_later', null, ['string'], [name]); });
      Module['callMain'](['--edit-view']);
      // The tunes, for the tries: after the editor is usable, as the game's page fetches them.
      Object.keys(later).forEach(function (name) {
        fetch(later[name]).then(function (r) {
          if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        }).then(function (data) {
          Module['hangetsFileArrived'](name, new Uint8Array(data));
        }).catch(function (e) { console.info('hangets editor: ' + name + ' did not load (' + e.message + ')'); });
      });
      document.getElementById('loading').classList.add('done');
      showLevel();
      // Opened from a level's link: that level, through the game's reader, as a new one of the
      // author's own (the link's proof is another author's and stays behind).
      var linked = new URLSearchParams(location.hash.replace(/^#/, '')).get('level');
      if (linked === null) {
        window.hangetsEditorReady = true;
        return;
      }
      history.replaceState(null, '', location.pathname + location.search);
      opened.then(function () {
        return unpack(linked);
      }).then(function (text) {
        return importText(T.linkedLevel, new Blob([text]));
      }, function (e) {
        libraryNote.textContent = T.cannotImport + T.linkedLevel + ': ' + e.message;
      }).then(function () { window.hangetsEditorReady = true; });
    },
    onAbort: function (what) { fail(T.failStopped + (what ? '\n(' + what + ')' : '')); },
    onHangetsExit: function (status, state, reason) {
      if (status !== 0 || reason) fail(T.failStopped + (reason ? '\n(' + reason + ')' : ''));
    },
    // A try handed the level back (its end windows' "返回编辑", the pause window's quit).
    // Called from inside the game's frame: answered after it.
    hangetsBackToEditor: function () { setTimeout(function () { setTrying(false); }, 0); },
  };
  window.hangetsState = function () {
    return ready && !Module['hangetsExit'] ? Module['hangetsState']() : null;
  };
  window.addEventListener('pointerup', function () {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }, true);

  // --- the editor's state -------------------------------------------------------------------
  var level = emptyLevel();
  var record = null;  // the kept level: { id, name, text, changed, proof: { text, script } | null }
  var selected = -1;
  var undoStack = [], redoStack = [];
  var problems = [];
  var trying = false;

  function snapshot() { return JSON.stringify(level); }
  // Every change goes through here: kept for undo, shown, checked and saved.
  function change(fn) {
    var before = snapshot();
    fn();
    if (snapshot() === before) return;
    undoStack.push(before);
    if (undoStack.length > 200) undoStack.shift();
    redoStack = [];
    changed();
  }
  function changed() {
    if (selected >= level.elements.length) selected = -1;
    showLevel();
    saveSoon();
  }
  function undo() {
    if (!undoStack.length) return;
    redoStack.push(snapshot());
    level = JSON.parse(undoStack.pop());
    changed();
  }
  function redo() {
    if (!redoStack.length) return;
    undoStack.push(snapshot());
    level = JSON.parse(redoStack.pop());
    changed();
  }

  var showPending = false;
  // The game draws the level anew at the next frame; drags ask many times a frame.
  function showLevel() {
    draw();
    panel();
    controls();
    if (!ready || showPending) return;
    showPending = true;
    requestAnimationFrame(function () {
      showPending = false;
      var text = levelText(level);
      problems = JSON.parse(call('hangets_level_problems', text));
      if (!trying) {
        var error = call('hangets_edit_show', text);
        if (error) problems.unshift(error);
      }
      rules();
    });
  }

  // --- drawing the selection ------------------------------------------------------------------
  // The element's box in stage pixels: centre, size, and its turn in radians (clockwise).
  function boxOf(e) {
    var k = KIND[e.tag];
    var w, h, cx = e.x, cy = e.y;
    if (k.box) { w = e.w; h = e.h; } else { w = k.pick[0]; h = k.pick[1]; cx += k.pick[2]; cy += k.pick[3]; }
    var c = toStage(cx, cy);
    var scale = frame.height / 480;
    return { x: c.x, y: c.y, w: w * 640 * scale, h: h * 480 * scale, turn: (e.angle || 0) * Math.PI / 180 };
  }
  var HANDLE = 22;  // a handle's touch radius in CSS pixels: 44 across
  function handles(e) {
    var b = boxOf(e), k = KIND[e.tag], out = [];
    var cos = Math.cos(b.turn), sin = Math.sin(b.turn);
    var at = function (dx, dy) { return { x: b.x + dx * cos - dy * sin, y: b.y + dx * sin + dy * cos }; };
    // Kept at least a finger away from the centre, so a small crate still moves by its middle.
    if (k.box && e.tag !== 'ground') {
      var p = at(Math.max(b.w / 2, HANDLE * 1.5), -Math.max(b.h / 2, HANDLE * 1.5));  // top right
      out.push({ kind: 'size', x: p.x, y: p.y });
    }
    if (k.turns) {
      var q = at(Math.max(b.w / 2, HANDLE * 1.5) + HANDLE * 2, 0);
      out.push({ kind: 'turn', x: q.x, y: q.y });
    }
    return out;
  }
  function draw() {
    var g = overlay.getContext('2d');
    var ratio = frame.ratio || 1;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, overlay.width, overlay.height);
    if (trying) return;
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    level.elements.forEach(function (e, i) {
      var b = boxOf(e);
      g.save();
      g.translate(b.x, b.y);
      g.rotate(b.turn);
      g.lineWidth = i === selected ? 2 : 1;
      g.setLineDash(i === selected ? [] : [4, 4]);
      g.strokeStyle = i === selected ? '#ffd400' : 'rgba(255,255,255,0.55)';
      g.strokeRect(-b.w / 2, -b.h / 2, b.w, b.h);
      g.restore();
    });
    if (selected >= 0) {
      handles(level.elements[selected]).forEach(function (h) {
        g.beginPath();
        g.arc(h.x, h.y, 11, 0, Math.PI * 2);
        g.fillStyle = h.kind === 'size' ? '#ffd400' : '#4fc3f7';
        g.fill();
        g.lineWidth = 2;
        g.strokeStyle = '#000';
        g.stroke();
      });
    }
  }

  // The topmost element under a stage point: drawn later, drawn above; the selected one first.
  function elementAt(px, py) {
    var order = [];
    for (var i = level.elements.length - 1; i >= 0; i--) order.push(i);
    if (selected >= 0) order.unshift(selected);
    for (var j = 0; j < order.length; j++) {
      var b = boxOf(level.elements[order[j]]);
      var dx = px - b.x, dy = py - b.y;
      var cos = Math.cos(-b.turn), sin = Math.sin(-b.turn);
      var lx = dx * cos - dy * sin, ly = dx * sin + dy * cos;
      // A thin post or beam is picked within a finger's reach of it.
      if (Math.abs(lx) <= Math.max(b.w / 2, HANDLE) && Math.abs(ly) <= Math.max(b.h / 2, HANDLE)) return order[j];
    }
    return -1;
  }

  // --- touches on the stage -----------------------------------------------------------------
  var drag = null;  // { mode: 'move' | 'size' | 'turn', index, start snapshot, dx, dy }
  function stagePoint(ev) {
    var r = overlay.getBoundingClientRect();
    return { x: ev.clientX - r.left, y: ev.clientY - r.top };
  }
  overlay.addEventListener('pointerdown', function (ev) {
    if (trying) return;
    var p = stagePoint(ev);
    var d = fromClient(ev.clientX, ev.clientY);
    drag = null;
    if (selected >= 0) {
      var hs = handles(level.elements[selected]);
      for (var i = 0; i < hs.length; i++) {
        if (Math.hypot(hs[i].x - p.x, hs[i].y - p.y) <= HANDLE) drag = { mode: hs[i].kind, index: selected };
      }
    }
    if (!drag) {
      selected = elementAt(p.x, p.y);
      if (selected >= 0) {
        var e = level.elements[selected];
        drag = { mode: 'move', index: selected, dx: e.x - d.x, dy: e.y - d.y };
      }
    }
    if (drag) {
      drag.before = snapshot();
      overlay.setPointerCapture(ev.pointerId);
    }
    draw();
    panel();
  });
  overlay.addEventListener('pointermove', function (ev) {
    if (!drag) return;
    var e = level.elements[drag.index];
    var d = fromClient(ev.clientX, ev.clientY);
    if (drag.mode === 'move') {
      e.x = clamp(d.x + drag.dx, -1, 2);
      e.y = clamp(d.y + drag.dy, -1, 2);
    } else {
      // In the element's own turned frame, from its centre, in design pixels.
      var dx = (d.x - e.x) * 640, dy = (d.y - e.y) * 480;
      var turn = (e.angle || 0) * Math.PI / 180;
      if (drag.mode === 'size') {
        // y up here, the turn clockwise on screen: turn the point back by it.
        var lx = dx * Math.cos(turn) - dy * Math.sin(turn);
        var ly = dx * Math.sin(turn) + dy * Math.cos(turn);
        e.w = clamp(Math.abs(lx) * 2 / 640, 0.005, 2);
        e.h = clamp(Math.abs(ly) * 2 / 480, 0.005, 2);
      } else {
        e.angle = Math.round(-Math.atan2(dy, dx) * 180 / Math.PI);
      }
    }
    showLevel();
  });
  function endDrag() {
    if (!drag) return;
    var before = drag.before;
    drag = null;
    if (snapshot() !== before) {
      undoStack.push(before);
      redoStack = [];
      changed();
    }
  }
  overlay.addEventListener('pointerup', endDrag);
  overlay.addEventListener('pointercancel', endDrag);
  function clamp(v, lo, hi) { return Math.min(hi, Math.max(lo, v)); }

  // --- the palette: drag a kind onto the frame, or tap it to put one in the middle ----------
  var palette = document.getElementById('palette');
  KINDS.forEach(function (k) {
    var b = document.createElement('button');
    b.type = 'button';
    b.className = 'kind';
    b.id = 'kind-' + k.tag;
    b.textContent = KIND_NAME(k.tag);
    var down = null;
    b.addEventListener('pointerdown', function (ev) {
      if (trying) return;
      down = { x: ev.clientX, y: ev.clientY, placed: -1, before: snapshot() };
      b.setPointerCapture(ev.pointerId);
    });
    b.addEventListener('pointermove', function (ev) {
      if (!down) return;
      var r = overlay.getBoundingClientRect();
      var inside = ev.clientX >= r.left && ev.clientX <= r.right && ev.clientY >= r.top && ev.clientY <= r.bottom;
      var d = fromClient(ev.clientX, ev.clientY);
      if (inside && down.placed < 0) {
        level.elements.push(newElement(k.tag, d.x, d.y));
        down.placed = selected = level.elements.length - 1;
      } else if (down.placed >= 0) {
        var e = level.elements[down.placed];
        if (k.tag !== 'ground') e.x = clamp(d.x, -1, 2);
        e.y = clamp(d.y, -1, 2);
      }
      if (down.placed >= 0) showLevel();
    });
    var up = function (ev, cancelled) {
      if (!down) return;
      var moved = Math.hypot(ev.clientX - down.x, ev.clientY - down.y) > 10;
      if (down.placed < 0 && !moved && !cancelled) {
        level.elements.push(newElement(k.tag, 0.5, 0.5));
        selected = level.elements.length - 1;
      }
      var before = down.before;
      down = null;
      if (snapshot() !== before) {
        undoStack.push(before);
        redoStack = [];
        changed();
      }
    };
    b.addEventListener('pointerup', function (ev) { up(ev, false); });
    b.addEventListener('pointercancel', function (ev) { up(ev, true); });
    palette.appendChild(b);
  });

  // --- the property panel ---------------------------------------------------------------------
  var nameInput = document.getElementById('level-name');
  var arrowsInput = document.getElementById('level-arrows');
  var menInput = document.getElementById('level-men');
  function intOf(input) {
    var v = parseInt(input.value, 10);
    return isNaN(v) ? 0 : v;
  }
  arrowsInput.addEventListener('change', function () { change(function () { level.arrows = clamp(intOf(arrowsInput), 0, 1000); }); });
  menInput.addEventListener('change', function () { change(function () { level.savedMenNeeded = clamp(intOf(menInput), 0, 1000); }); });
  nameInput.addEventListener('change', function () {
    if (!record) return;
    record.name = nameInput.value.trim() || T.untitled;
    save().then(listLevels);
  });

  var FIELDS = {
    box: ['x', 'y', 'w', 'h'],
    point: ['x', 'y'],
  };
  function panel() {
    arrowsInput.value = level.arrows;
    menInput.value = level.savedMenNeeded;
    if (record && document.activeElement !== nameInput) nameInput.value = record.name;
    var section = document.getElementById('element-fields');
    var inputs = document.getElementById('element-inputs');
    section.hidden = selected < 0 || trying;
    if (selected < 0) return;
    var e = level.elements[selected];
    var k = KIND[e.tag];
    document.getElementById('element-kind').textContent = KIND_NAME(e.tag);
    var names = (k.box ? FIELDS.box : FIELDS.point).slice();
    if (k.turns) names.push('angle');
    if (e.tag === 'arrowPack') names.push('amount');
    var key = e.tag + ':' + names.join(',') + ':' + selected;
    if (inputs.getAttribute('data-for') !== key) {
      inputs.setAttribute('data-for', key);
      inputs.textContent = '';
      names.forEach(function (name) {
        var label = document.createElement('label');
        label.className = 'field';
        var span = document.createElement('span');
        span.textContent = T.fields[name];
        var input = document.createElement('input');
        input.type = 'number';
        input.id = 'field-' + name;
        input.step = name === 'angle' ? '1' : name === 'amount' ? '1' : '0.005';
        input.addEventListener('change', function () {
          var v = parseFloat(input.value);
          if (isNaN(v)) return panel();
          change(function () {
            var el = level.elements[selected];
            el[name] = name === 'amount' ? Math.round(clamp(v, 0, 1000)) : v;
          });
        });
        label.appendChild(span);
        label.appendChild(input);
        inputs.appendChild(label);
      });
      if (k.side) {
        var side = document.createElement('button');
        side.type = 'button';
        side.id = 'field-side';
        side.addEventListener('click', function () {
          change(function () { level.elements[selected].scaleX = -(level.elements[selected].scaleX || 1); });
        });
        inputs.appendChild(side);
      }
    }
    names.forEach(function (name) {
      var input = document.getElementById('field-' + name);
      if (document.activeElement !== input) input.value = name === 'amount' ? e[name] : num(e[name]);
    });
    var sideButton = document.getElementById('field-side');
    if (sideButton) sideButton.textContent = T.fields.side + ': ' + (e.scaleX < 0 ? T.sideLeft : T.sideRight);
  }
  document.getElementById('delete-element').addEventListener('click', function () {
    if (selected < 0) return;
    change(function () {
      level.elements.splice(selected, 1);
      selected = -1;
    });
  });
  document.getElementById('undo').addEventListener('click', undo);
  document.getElementById('redo').addEventListener('click', redo);

  // --- the rules, the try and the share -------------------------------------------------------
  var tryButton = document.getElementById('try');
  var shareButton = document.getElementById('share');
  var shareNote = document.getElementById('share-note');
  var shareLink = document.getElementById('share-link');
  function wonThisLevel() {
    return !!(record && record.proof && record.proof.text === levelText(level) && record.proof.script);
  }
  function rules() {
    var list = document.getElementById('problems');
    list.textContent = '';
    (problems.length ? problems : [null]).forEach(function (p) {
      var li = document.createElement('li');
      li.className = p ? 'problem' : 'ok';
      li.textContent = p ? ruleText(p) : T.playable;
      if (p) li.title = p;
      list.appendChild(li);
    });
    controls();
  }
  // What can be pressed now; at once after every change (the rules follow a frame later).
  function controls() {
    tryButton.disabled = trying || problems.length > 0;
    shareButton.disabled = trying || !wonThisLevel();
    document.getElementById('undo').disabled = trying || !undoStack.length;
    document.getElementById('redo').disabled = trying || !redoStack.length;
    shareNote.textContent = wonThisLevel() ? T.shareReady : T.shareFirst;
  }

  var stopTry = document.getElementById('stop-try');
  var watchTimer = 0;
  function setTrying(on) {
    trying = on;
    document.body.classList.toggle('trying', on);
    stopTry.hidden = !on;
    clearInterval(watchTimer);
    if (on) watchTimer = setInterval(watchTry, 200);
    else {
      // Back from a try: the edit view shows the level again (the page's copy is the truth).
      call('hangets_edit_show', levelText(level));
      canvas.blur();
    }
    showLevel();
  }
  // A won try keeps its play as the level's proof, for the share.
  function watchTry() {
    var state;
    try {
      state = JSON.parse(Module['hangetsState']());
    } catch (e) {
      return;
    }
    if (state.window !== 'complete' || !state.fromEditor || !record) return;
    var script = Module['_hangets_win_script'] ? Module['ccall']('hangets_win_script', 'string', [], []) : '';
    var text = levelText(level);
    if (!script || (record.proof && record.proof.text === text && record.proof.script === script)) return;
    record.proof = { text: text, script: script };
    save();
    rules();
  }
  tryButton.addEventListener('click', function () {
    if (problems.length || trying) return;
    var error = call('hangets_edit_try', levelText(level));
    if (error) {
      problems = [error];
      rules();
      return;
    }
    selected = -1;
    setTrying(true);
    canvas.focus();
  });
  stopTry.addEventListener('click', function () { setTrying(false); });

  shareButton.addEventListener('click', function () {
    if (!wonThisLevel()) return;
    Promise.all([pack(record.proof.text), pack(record.proof.script)]).then(function (packed) {
      var link = new URL('index.html', location.href).href + '#level=' + packed[0] + '&proof=' + packed[1];
      shareLink.value = link;
      shareLink.hidden = false;
      shareLink.select();
      var copied = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(link) : Promise.reject();
      return copied.then(function () { shareNote.textContent = T.linkMade; }, function () { shareNote.textContent = T.linkMadeNoCopy; });
    });
  });

  // --- the author's levels, kept in IndexedDB ---------------------------------------------------
  var db = null;
  var dbReady = new Promise(function (ok) {
    var open;
    try {
      open = indexedDB.open('hangets-editor', 1);
    } catch (e) {
      return ok(null);
    }
    open.onupgradeneeded = function () { open.result.createObjectStore('levels', { keyPath: 'id', autoIncrement: true }); };
    open.onsuccess = function () { db = open.result; ok(db); };
    open.onerror = function () { ok(null); };
  });
  function store(mode) { return db.transaction(['levels'], mode).objectStore('levels'); }
  function request(r) {
    return new Promise(function (ok, failed) {
      r.onsuccess = function () { ok(r.result); };
      r.onerror = function () { failed(r.error); };
    });
  }
  function allLevels() {
    return db ? request(store('readonly').getAll()) : Promise.resolve(record ? [record] : []);
  }
  var saveTimer = 0;
  function saveSoon() {
    clearTimeout(saveTimer);
    saveTimer = setTimeout(function () { save().then(listLevels); }, 300);
  }
  function save() {
    if (!record) return Promise.resolve();
    record.text = levelText(level);
    record.changed = Date.now();
    if (!db) return Promise.resolve();
    var copy = JSON.parse(JSON.stringify(record));
    if (copy.id === undefined) delete copy.id;
    return request(store('readwrite').put(copy)).then(function (id) { record.id = id; });
  }
  addEventListener('pagehide', function () { clearTimeout(saveTimer); save(); });
  function open(r) {
    record = r;
    level = levelFromText(r.text);
    selected = -1;
    undoStack = [];
    redoStack = [];
    shareLink.hidden = true;
    showLevel();
    listLevels();
  }
  function newLevel(name, text) {
    var r = { name: name || T.untitled, text: text || levelText(emptyLevel()), changed: Date.now(), proof: null };
    record = r;
    level = levelFromText(r.text);
    return save().then(function () { open(r); });
  }
  function listLevels() {
    return allLevels().then(function (all) {
      var list = document.getElementById('levels');
      list.textContent = '';
      all.sort(function (a, b) { return b.changed - a.changed; });
      all.forEach(function (r) {
        var li = document.createElement('li');
        var b = document.createElement('button');
        b.type = 'button';
        b.className = 'level' + (record && r.id === record.id ? ' current' : '');
        var name = document.createElement('span');
        name.className = 'name';
        name.textContent = r.name + (r.proof && r.proof.text === r.text ? ' ✓' : '');
        var when = document.createElement('span');
        when.className = 'when';
        when.textContent = new Date(r.changed).toLocaleString(lang === 'en' ? 'en' : 'zh-CN',
          { month: 'numeric', day: 'numeric', hour: '2-digit', minute: '2-digit' });
        b.appendChild(name);
        b.appendChild(when);
        b.addEventListener('click', function () {
          if (trying) return;
          clearTimeout(saveTimer);
          save().then(function () { open(r); });
        });
        li.appendChild(b);
        list.appendChild(li);
      });
    });
  }
  document.getElementById('new-level').addEventListener('click', function () {
    if (trying) return;
    clearTimeout(saveTimer);
    save().then(function () { return newLevel(); });
  });
  var deleteButton = document.getElementById('delete-level');
  var deleteTimer = 0;
  deleteButton.addEventListener('click', function () {
    if (trying || !record) return;
    // A second tap within three seconds deletes: one tap alone loses nothing.
    if (!deleteButton.classList.contains('armed')) {
      deleteButton.classList.add('armed');
      deleteButton.textContent = T.confirmDelete;
      deleteTimer = setTimeout(disarm, 3000);
      return;
    }
    disarm();
    clearTimeout(saveTimer);
    var id = record.id;
    (db && id !== undefined ? request(store('readwrite').delete(id)) : Promise.resolve()).then(allLevels).then(function (rest) {
      rest.sort(function (a, b) { return b.changed - a.changed; });
      record = null;
      if (rest.length) open(rest[0]);
      else newLevel();
    });
  });
  function disarm() {
    clearTimeout(deleteTimer);
    deleteButton.classList.remove('armed');
    deleteButton.textContent = T.deleteLevel;
  }

  // Export: the level file, as --level-file and the game's reader take it.
  var libraryNote = document.getElementById('library-note');
  document.getElementById('export').addEventListener('click', function () {
    if (!record) return;
    var name = (record.name || T.untitled).replace(/[\\/:*?"<>|]+/g, '_') + '.xml';
    var url = URL.createObjectURL(new Blob([levelText(level) + '\n'], { type: 'text/xml' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    libraryNote.textContent = T.exported + name;
  });
  // Import: through the game's own reader; a file it refuses is named with its reason and
  // changes nothing.
  var importFile = document.getElementById('import-file');
  document.getElementById('import').addEventListener('click', function () {
    if (!trying) importFile.click();
  });
  importFile.addEventListener('change', function () {
    var file = importFile.files[0];
    importFile.value = '';
    if (file) importText(file.name, file);
  });
  function importText(fileName, blob) {
    return blob.text().then(function (text) {
      var error = call('hangets_edit_show', text);
      if (error) {
        libraryNote.textContent = T.cannotImport + fileName + ': ' + error;
        call('hangets_edit_show', levelText(level));
        return false;
      }
      clearTimeout(saveTimer);
      return save().then(function () {
        return newLevel(fileName.replace(/\.(xml|txt)$/i, ''), levelText(levelFromText(text)));
      }).then(function () {
        libraryNote.textContent = T.imported + fileName;
        return true;
      });
    });
  }
  window.hangetsEditorImport = importText;  // for tests: a file as the picker gives it

  // Keys typed into the panel are the panel's: the game's keyboard listener (on the window,
  // registered after this one) neither sees them nor keeps them from the fields.
  ['keydown', 'keyup', 'keypress'].forEach(function (type) {
    window.addEventListener(type, function (ev) {
      var t = ev.target;
      if (t && t !== canvas && t !== document.body && t.closest && t.closest('#panel, #palette')) ev.stopImmediatePropagation();
    }, true);
  });
  // Delete, and undo and redo, by keys where no field takes them.
  window.addEventListener('keydown', function (ev) {
    if (trying || (ev.target && ev.target.tagName === 'INPUT')) return;
    var mod = ev.ctrlKey || ev.metaKey;
    if ((ev.key === 'Delete' || ev.key === 'Backspace') && selected >= 0) {
      change(function () {
        level.elements.splice(selected, 1);
        selected = -1;
      });
    } else if (mod && (ev.key === 'z' || ev.key === 'Z') && !ev.shiftKey) {
      undo();
    } else if (mod && (ev.key === 'y' || ((ev.key === 'z' || ev.key === 'Z') && ev.shiftKey))) {
      redo();
    } else {
      return;
    }
    ev.preventDefault();
  }, true);

  // --- start ----------------------------------------------------------------------------
  window.addEventListener('error', function (e) {
    if ((e.target && e.target.tagName === 'SCRIPT') || !ready) fail(T.failLoad);
  }, true);
  layout();
  // A level's link opened in this tab changes only the fragment: the page starts again with it.
  window.addEventListener('hashchange', function () {
    if (new URLSearchParams(location.hash.replace(/^#/, '')).get('level') !== null) location.reload();
  });
  var opened = dbReady.then(function () {
    if (!db) libraryNote.textContent = T.noStorage;
    return allLevels();
  }).then(function (all) {
    all.sort(function (a, b) { return b.changed - a.changed; });
    if (all.length) open(all[0]);
    else return newLevel();
  });
  if (!window.hangetsWebglWorks()) {
    fail(T.failWebgl);
  } else {
    var script = document.createElement('script');
    script.src = build.files['index.js'];
    document.body.appendChild(script);
  }
  // Offline as the game is: the same worker keeps this page's files too.
  if ('serviceWorker' in navigator && !/[?&]test=1/.test(location.search)) {
    navigator.serviceWorker.register('sw.js').catch(function () {});
  }
  // For tests and tools.
  window.hangetsEditor = {
    text: function () { return levelText(level); },
    selected: function () { return selected; },
    problems: function () { return problems.slice(); },
    record: function () { return record && JSON.parse(JSON.stringify(record)); },
    frame: function () { return frame; },
    toPage: function (x, y) {
      var p = toStage(x, y);
      var r = overlay.getBoundingClientRect();
      return { x: r.left + p.x, y: r.top + p.y };
    },
    trying: function () { return trying; },
    // The selected element's handles on the page.
    handles: function () {
      if (selected < 0) return [];
      var r = overlay.getBoundingClientRect();
      return handles(level.elements[selected]).map(function (h) { return { kind: h.kind, x: r.left + h.x, y: r.top + h.y }; });
    },
  };
})();
