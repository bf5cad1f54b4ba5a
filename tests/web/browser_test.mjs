// The browser build in headless Chromium, driven over the DevTools protocol with real
// touch events:
//   1. main menu -> sound switch -> level selection -> level 1 -> one shot -> complete window,
//      then a reload finds the progress and the sound switch kept;
//   2. a phone held upright gets the turn-sideways prompt and a landscape canvas at its
//      pixel ratio, and turning it hides the prompt;
//   3. the same scripted runs end in the same state as the native headless game;
//   4. a win made 50 ms before the browser is killed is still there when it starts again.
// Measures transfer size, time to the first menu frame and the main thread's load.
//
//   node tests/web/browser_test.mjs --page DIR --native BIN --out DIR
//        [--levels 1,4,6,7,11] [--chromium PATH] [--only-app] [--only-gamepad]
import { spawn, execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { encodeLevel } from '../../web/level_link.mjs';
import { CdpPipe, H, W, argv, chromiumBin, chromiumFlags, opt, outDir, pageDir, repo, startPageServer, stopPageServer } from './harness.mjs';

const nativeBin = resolve(opt('native', join(repo, 'build/hangets')));
// Levels whose scripted run must end exactly as natively: a few of every kind, to keep the test
// short (all 30 do: --levels 1,2,...,30 checks them all in about eight minutes). Level 10's long
// chain of relays and bounces is the most sensitive to a last-bit difference between the browser's
// C library and glibc.
const compareLevels = opt('levels', '1,3,4,6,10,11,12,16,26').split(',').map(Number);
const onlyApp = argv.includes('--only-app');  // just the checks of the page as a phone app
const onlyGamepad = argv.includes('--only-gamepad');  // just the gamepad's walk through the page

mkdirSync(outDir, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const results = [];  // { name, ok, detail }
const measures = {};
let failures = 0;

class StepError extends Error {}

// --- the page's server and the browser -------------------------------------------------
const startServer = (dir = pageDir, port = 0) => startPageServer(repo, dir, port);
const stopServer = stopPageServer;

// DevTools over a pipe (fds 3 and 4, messages ending in NUL): no port, any Node.
async function startChromium(profile = mkdtempSync(join(tmpdir(), 'hangets-chromium-')), options = {}) {
  const flags = chromiumFlags(profile);
  const child = spawn(chromiumBin, flags, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], ...options });
  let log = '';
  child.stderr.on('data', (d) => { log = (log + d).slice(-200000); });
  const started = new Promise((ok, fail) => {
    child.on('error', (e) => fail(new Error(`cannot start ${chromiumBin}: ${e.message}`)));
    child.on('spawn', ok);
  });
  await started;
  return { child, profile, log: () => log };
}

// Commands go to the page attached to, unless a call names another session (null: the browser).
class Cdp extends CdpPipe {
  // Attaches to the first page; commands go to it from then on.
  async open() {
    let page;
    for (let i = 0; i < 100 && !page; ++i) {
      page = (await this.send('Target.getTargets')).targetInfos.find((t) => t.type === 'page');
      if (!page) await sleep(50);
    }
    if (!page) throw new Error('chromium shows no page');
    this.session = (await this.send('Target.attachToTarget', { targetId: page.targetId, flatten: true })).sessionId;
  }
  // A second tab, driven through the returned object as this one drives the first page.
  // (Not a browser context of its own: Chromium does not install pages from those.)
  async openTab() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' }, null);
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true }, null);
    return {
      session: sessionId,
      send: (method, params = {}) => this.send(method, params, sessionId),
      on: (fn) => this.on((method, p, sid) => { if (sid === sessionId) fn(method, p, sid); }),
      close: () => this.send('Target.closeTarget', { targetId }, null),
    };
  }
  send(method, params = {}, session = this.session) { return super.send(method, params, session); }
}

// --- helpers in the page ----------------------------------------------------------------
let cdp;
const consoleLines = [];
const consoleAll = [];

async function evaluate(expression) {
  const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error(`page script failed: ${r.exceptionDetails.text} ${r.exceptionDetails.exception?.description || ''}`);
  return r.result.value;
}

async function state() {
  const text = await evaluate('window.hangetsState ? window.hangetsState() : null');
  return text ? JSON.parse(text) : null;
}

async function waitFor(what, test, timeoutMs = 15000) {
  const until = Date.now() + timeoutMs;
  let last = null;
  for (;;) {
    last = await state().catch(() => null);
    if (last && test(last)) return last;
    if (Date.now() > until) {
      const failure = await evaluate('document.getElementById("failure").hidden ? "" : document.getElementById("failure").innerText').catch(() => '');
      throw new StepError(`${what} did not happen within ${timeoutMs / 1000} s; last state: ${JSON.stringify(last)}` +
        (failure ? `\npage shows: ${failure}` : '') + `\nlast console lines:\n  ${consoleLines.slice(-8).join('\n  ')}`);
    }
    await sleep(30);
  }
}

// Game coordinates (pixels from the bottom left) to the page's (from the top left).
const toPage = (x, y) => ({ x, y: H - y });

async function touch(type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, i) => ({ ...toPage(p.x, p.y), id: p.id ?? i })) });
}

async function tap(x, y) {
  await touch('touchStart', [{ x, y }]);
  await sleep(60);
  await touch('touchEnd', []);
  await sleep(60);
}

async function screenshot(name) {
  const shot = await cdp.send('Page.captureScreenshot', { format: 'png' });
  const file = join(outDir, name);
  writeFileSync(file, Buffer.from(shot.data, 'base64'));
  return file;
}

async function metrics() {
  const m = (await cdp.send('Performance.getMetrics')).metrics;
  const get = (n) => m.find((x) => x.name === n)?.value ?? 0;
  return { task: get('TaskDuration'), time: get('Timestamp'), ...cpuTimes() };
}

// CPU seconds of our chromium's renderer main threads and of its GPU process (the
// software renderer), from /proc: processes below our browser only.
function cpuTimes() {
  const procs = new Map();  // pid -> { ppid, type }
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const cmd = readFileSync(`/proc/${name}/cmdline`, 'utf8');
      procs.set(Number(name), { ppid, type: (/--type=([\w-]+)/.exec(cmd) || [])[1] || '' });
    } catch { /* gone */ }
  }
  const ours = (pid) => {
    for (let p = pid, n = 0; p > 1 && n < 10; p = procs.get(p)?.ppid ?? 0, ++n) if (p === browser.child.pid) return true;
    return false;
  };
  const ticks = (path) => {
    try {
      const f = readFileSync(path, 'utf8');
      const rest = f.slice(f.lastIndexOf(')') + 2).split(' ');
      return (Number(rest[11]) + Number(rest[12])) / 100;  // utime + stime, clock ticks
    } catch { return 0; }
  };
  let main = 0, gpu = 0;
  for (const [pid, p] of procs) {
    if (!ours(pid)) continue;
    if (p.type === 'renderer') main += ticks(`/proc/${pid}/task/${pid}/stat`);
    else if (p.type === 'gpu-process') gpu += ticks(`/proc/${pid}/stat`);
  }
  return { main, gpu };
}

// Over ms: the CPU share of one core the page's main thread uses, the share of time it
// is inside a task (that includes waiting for the software GPU to finish a frame), the
// GPU process's CPU, and the frame rate.
// Also the frames the game stepped and those it really drew (it leaves out a frame that
// would draw the same picture again), which no machine's speed changes.
const framesDrawn = () => evaluate('Module._hangets_frames_drawn()');
async function load(ms) {
  const a = await metrics(), fa = (await state()).frames, da = await framesDrawn();
  await sleep(ms);
  const b = await metrics(), fb = (await state()).frames, db = await framesDrawn();
  const wall = b.time - a.time;
  return { cpu: (b.main - a.main) / wall, busy: (b.task - a.task) / wall, gpu: (b.gpu - a.gpu) / wall, fps: (fb - fa) / wall,
    frames: fb - fa, drawn: db - da };
}
const loadText = (l) => `main thread ${(l.cpu * 100).toFixed(1)} % of a core (in tasks ${(l.busy * 100).toFixed(0)} % of the time), ` +
  `GPU process ${(l.gpu * 100).toFixed(0)} %, ${l.fps.toFixed(1)} fps, ${l.drawn} of ${l.frames} frames drawn`;

// Every flush starts an IndexedDB copy at once (no timer); waits until the last finished.
async function storeSynced() {
  await evaluate(`new Promise((ok, fail) => { const t0 = Date.now(); (function wait() {
      const s = Module.hangetsStoreSync; if (!s.busy && !s.again) ok(s.done);
      else if (Date.now() - t0 > 5000) fail(new Error('the store is still syncing after 5 s')); else setTimeout(wait, 10); })(); })`);
}

async function navigate(url) {
  await cdp.send('Page.navigate', { url });
}

// The first screen's "点击开始": waits for it and taps it, as a finger would.
async function startTap(timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  let box = null;
  while (!box) {
    box = await evaluate(`(function () { var b = document.getElementById('start');
        if (!b || b.hidden || !b.offsetWidth) return null; var r = b.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2]; })()`).catch(() => null);
    if (box) break;
    if (Date.now() > until) {
      const failure = await evaluate('document.getElementById("failure").hidden ? "" : document.getElementById("failure").innerText').catch(() => '');
      throw new StepError(`no "点击开始" within ${timeoutMs / 1000} s` + (failure ? `; the page shows: ${failure}` : ''));
    }
    await sleep(30);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: box[0], y: box[1], id: 0 }] });
  await sleep(40);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// One named step; a failed step is reported with a screenshot and the run goes on,
// unless it is fatal (nothing after it can work).
async function check(name, fn, { fatal = false } = {}) {
  const started = Date.now();
  try {
    const detail = await fn();
    results.push({ name, ok: true, detail });
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)${detail ? ': ' + detail : ''}`);
  } catch (e) {
    failures++;
    results.push({ name, ok: false, detail: e.message });
    console.log(`FAIL ${name}: ${e.message}`);
    try {
      console.log(`     screenshot: ${await screenshot('failure-' + name.replace(/\W+/g, '-') + '.png')}`);
    } catch { /* the page is gone */ }
    if (!(e instanceof StepError) || fatal) throw new Error(`stopping after "${name}" failed`);
  }
}

// --- scripted runs ----------------------------------------------------------------------
function pngHeight(file) {
  return readFileSync(file).readUInt32BE(20);
}

function runNative(args) {
  return execFileSync(nativeBin, ['--headless', ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
}

// A stored plan (frame angle drag per line) as touches: the finger goes down and up at
// the plan's frame where the drag aims, measured from the launcher.
function planScript(level, launcher) {
  const ends = pngHeight(join(repo, 'assets/a_1.png')) + pngHeight(join(repo, 'assets/a_3.png'));
  const reach = H * 0.3;
  const lines = [];
  let last = 0;
  const text = readFileSync(join(repo, `tests/data/plans/level_${String(level).padStart(2, '0')}.plan`), 'utf8');
  for (const line of text.split('\n')) {
    const words = line.replace(/#.*/, '').trim().split(/\s+/);
    if (words.length !== 3) continue;
    const [frame, angle, drag] = words.map(Number);
    const power = Math.min(1, Math.max(0.3, (drag - ends) / 144));
    const length = power * reach + ends;
    const a = (angle * Math.PI) / 180;
    const x = (launcher[0] + length * Math.cos(a)).toFixed(2), y = (launcher[1] + length * Math.sin(a)).toFixed(2);
    lines.push(`${frame} down ${x} ${y}`, `${frame} up ${x} ${y}`);
    last = frame;
  }
  return { script: lines.join('\n') + '\n', lastShot: last };
}

// A built-in level's text as the game holds it (its string literals in HvLevelTexts.cpp).
function builtInLevelText(level) {
  const source = readFileSync(join(repo, 'Classes/game/levels/HvLevelTexts.cpp'), 'utf8');
  const m = new RegExp(`const char\\* const kLevel${level} =([^;]*);`).exec(source);
  if (!m) throw new StepError(`no kLevel${level} in HvLevelTexts.cpp`);
  return [...m[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((p) => p[1].replace(/\\(.)/g, '$1')).join('');
}

// --- the run ----------------------------------------------------------------------------
let server, browser;
async function main() {
  if (!existsSync(join(pageDir, 'index.html'))) throw new Error(`no page in ${pageDir}: run scripts/web.sh first`);
  server = await startServer();
  browser = await startChromium();
  cdp = new Cdp(browser.child);
  await cdp.open();
  const transfers = new Map();
  cdp.on((method, p, sid) => {
    if (sid !== cdp.session) return;  // pages of other contexts keep their own records
    if (method === 'Runtime.consoleAPICalled') {
      consoleLines.push(p.args.map((a) => a.value ?? a.description ?? '').join(' '));
      consoleAll.push(`${p.type}: ${consoleLines[consoleLines.length - 1]}`);
      if (consoleLines.length > 200) consoleLines.shift();
    } else if (method === 'Runtime.exceptionThrown') {
      consoleLines.push('exception: ' + (p.exceptionDetails.exception?.description || p.exceptionDetails.text));
      consoleAll.push(consoleLines[consoleLines.length - 1]);
    } else if (method === 'Network.responseReceived') {
      transfers.set(p.requestId, { url: p.response.url, bytes: 0, encoding: p.response.headers['Content-Encoding'] || p.response.headers['content-encoding'] || '' });
    } else if (method === 'Network.loadingFinished' && transfers.has(p.requestId)) {
      transfers.get(p.requestId).bytes = p.encodedDataLength;
    }
  });
  await cdp.send('Runtime.enable');
  await cdp.send('Page.enable');
  await cdp.send('Performance.enable');
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  // Notes the time of the first frame that shows the main menu.
  await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: `
    (function poll() {
      var b = document.getElementById('start');
      if (b && !b.hidden && !window.__startScreenAt) window.__startScreenAt = performance.now();
      var s = window.hangetsState && window.hangetsState();
      if (s && JSON.parse(s).screen === 'menu' && JSON.parse(s).frames >= 1) window.__firstMenuFrameAt = performance.now();
      else requestAnimationFrame(poll);
    })();` });

  const base = server.url;
  let before;
  if (onlyApp) return appChecks();
  if (onlyGamepad) return gamepadChecks(base);

  await check('page loads to the main menu', async () => {
    await navigate(base + '?seed=1');
    await startTap();
    before = await waitFor('the main menu', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
    await sleep(300);
    const at = await evaluate('window.__firstMenuFrameAt || 0');
    measures.firstMenuFrameMs = Math.round(at);
    measures.startScreenMs = Math.round(await evaluate('window.__startScreenAt || 0'));
    let total = 0;
    const files = [];
    for (const t of transfers.values()) {
      total += t.bytes;
      files.push(`${t.url.replace(base, '') || '/'} ${(t.bytes / 1024).toFixed(0)} KB${t.encoding ? ' ' + t.encoding : ''}`);
    }
    measures.transferBytes = total;
    measures.transferFiles = files;
    const title = await evaluate('document.title');
    if (title !== '拯救海盗') throw new StepError(`the page's title is "${title}", not 拯救海盗`);
    const html = await evaluate('document.documentElement.outerHTML');
    if (/emscripten/i.test(html)) throw new StepError('the page shows emscripten branding');
    if (total > 4 * 1024 * 1024) throw new StepError(`the page transfers ${(total / 1048576).toFixed(2)} MB, over 4 MB`);
    return `"点击开始" after ${measures.startScreenMs} ms, first menu frame after ${measures.firstMenuFrameMs} ms (with the tap), ${(total / 1048576).toFixed(2)} MB transferred`;
  }, { fatal: true });

  await check('canvas fills the window', async () => {
    const c = await evaluate('[canvas.width, canvas.height, innerWidth, innerHeight, devicePixelRatio]');
    if (c[0] !== Math.round(c[2] * c[4]) || c[1] !== Math.round(c[3] * c[4])) throw new StepError(`canvas ${c[0]}x${c[1]} for a ${c[2]}x${c[3]} window at ratio ${c[4]}`);
    return `${c[0]}x${c[1]}`;
  });

  await check('menu is idle: it steps its frames and draws none while nothing changes', async () => {
    const l = await load(4000);
    measures.menuLoad = l;
    // The facts: the loop goes on, and a still menu is not drawn again (a frame or two may
    // come from the page settling, a resize or an uncovered window).
    if (l.frames < 10) throw new StepError(`in the menu, ${loadText(l)}: the game loop hardly ran`);
    if (l.drawn > 2) throw new StepError(`in the menu, ${loadText(l)}: a still menu drew frames`);
    // The figures are printed for people to follow; only far beyond what a slow or busy
    // machine can cause do they fail (here: about 5 % of a core, 60 fps).
    if (l.cpu > 0.6) throw new StepError(`in the menu, ${loadText(l)} (goal: a few per cent of a core)`);
    return loadText(l);
  });

  await check('sound switch toggles by touch', async () => {
    await tap(W - 72, 72 * 0.8);
    const s = await waitFor('the sound switch to change', (s) => s.sound !== before.sound);
    return `sound ${before.sound} -> ${s.sound}`;
  });

  await check('play opens the level selection', async () => {
    await tap(W / 2, 144);
    await waitFor('the level selection after tapping play', (s) => s.screen === 'levels');
  });

  await check('unlock next opens level 4', async () => {
    await tap(W * 0.775, 86.4);
    const s = await waitFor('level 4 to open', (s) => s.lastUnlockedLevel === before.lastUnlockedLevel + 1);
    return `last open level ${s.lastUnlockedLevel}`;
  });

  let game;
  await check('level 1 starts from the level selection', async () => {
    await tap(64 + 57.6, (H * 19) / 24);
    game = await waitFor('level 1 after tapping its button', (s) => s.screen === 'game' && s.level === 1);
    await sleep(500);
    const l = await load(3000);
    measures.levelLoad = l;
    return loadText(l);
  });

  await check('one shot saves the man and shows the complete window', async () => {
    game = await state();
    // Level 1's stored plan: 8.13 degrees, full power.
    const { script } = planScript(1, game.launcher);
    const [, , x, y] = script.split('\n')[0].split(' ').map(Number);
    await touch('touchStart', [{ x, y }]);
    await sleep(50);
    await touch('touchMove', [{ x, y }]);
    await sleep(50);
    await touch('touchEnd', []);
    const s = await waitFor('the complete window after the shot', (s) => s.window === 'complete', 20000);
    if (s.shotsFired !== 1) throw new StepError(`${s.shotsFired} shots fired, not 1`);
    const file = await screenshot('level-complete.png');
    return `score ${s.score}, screenshot ${file}`;
  });

  await check('a reload keeps the progress and the sound switch', async () => {
    await storeSynced();
    const last = await state();
    await navigate(base + '?seed=1');
    await startTap();
    const s = await waitFor('the main menu after the reload', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
    if (s.sound !== last.sound) throw new StepError(`sound is ${s.sound} after the reload, was ${last.sound}`);
    if (s.lastUnlockedLevel !== last.lastUnlockedLevel) throw new StepError(`last open level ${s.lastUnlockedLevel} after the reload, was ${last.lastUnlockedLevel}`);
    return `sound ${s.sound}, last open level ${s.lastUnlockedLevel}`;
  });

  await check('a damaged saved store starts from defaults and is kept aside', async () => {
    // The store's file in the per-user folder kept in IndexedDB, overwritten with junk.
    const dir = await evaluate(`(function find(dir) {
        for (const name of FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const path = dir + '/' + name;
          if (name === 'store.txt') return dir;
          if (FS.isDir(FS.stat(path).mode)) { const found = find(path); if (found) return found; }
        }
        return null; })('/libsdl')`);
    if (!dir) throw new StepError('no store.txt in the page\'s per-user folder /libsdl');
    await evaluate(`FS.writeFile('${dir}/store.txt', 'hangets-store 1\\nb sound maybe\\n'); Module.syncStoreFile();`);
    await storeSynced();
    await navigate(base + '?seed=1');
    await startTap();
    const s = await waitFor('the main menu after loading a damaged store', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
    if (s.sound !== true || s.lastUnlockedLevel !== 3) throw new StepError(`not the defaults after a damaged store: ${JSON.stringify(s)}`);
    const files = await evaluate(`FS.readdir('${dir}')`);
    if (!files.some((f) => f.startsWith('store.txt.damaged-'))) throw new StepError(`the damaged store was not kept aside: ${files.join(' ')}`);
    return `defaults, kept as ${files.find((f) => f.startsWith('store.txt.damaged-'))}`;
  });

  await check('the back key leaves the level selection, not the page', async () => {
    await tap(W / 2, 144);
    await waitFor('the level selection', (s) => s.screen === 'levels');
    await evaluate('history.back()');
    await waitFor('the main menu after the back gesture', (s) => s.screen === 'menu');
    const url = await evaluate('location.href');
    if (!url.startsWith(base)) throw new StepError(`the back gesture left the page for ${url}`);
  });

  await check('a resized window lays the menu out anew at its size, its buttons touchable there', async () => {
    // The main menu at 1280x720, then in a 1000x600 window (a toolbar shown, say): built anew
    // for 1000x600, the play button 0.2 of the height above the bottom edge.
    await evaluate('history.back()');
    await waitFor('the main menu', (s) => s.screen === 'menu');
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 600, deviceScaleFactor: 1, mobile: false });
    const s = await waitFor('the menu laid out for 1000x600', (s) => s.screen === 'menu' && s.layout[0] === 1000 && s.layout[1] === 600, 5000);
    const size = await evaluate('[canvas.width, canvas.height]');
    if (size[0] !== 1000 || size[1] !== 600) throw new StepError(`the canvas is ${size[0]}x${size[1]} in a 1000x600 window`);
    await sleep(200);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 500, y: 600 - 120, id: 0 }] });
    await sleep(60);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitFor('the level selection after tapping the play button', (s) => s.screen === 'levels');
    await screenshot('resized-1000x600.png');
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
    await waitFor('the level selection laid out for 1280x720 again', (s) => s.screen === 'levels' && s.layout[0] === W && s.layout[1] === H, 5000);
    return `laid out for ${s.layout.join('x')}, play hit at its new place, and back at ${W}x${H}`;
  });

  await check('a phone held upright is asked to turn sideways', async () => {
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 640, deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
    await navigate(base + '?seed=1&test=1');
    await waitFor('the main menu on an upright phone', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
    const upright = await evaluate(`[getComputedStyle(document.getElementById('rotate')).display, document.getElementById('rotate').innerText.trim(), canvas.width, canvas.height]`);
    if (upright[0] === 'none' || upright[1] !== '请将手机横过来') throw new StepError(`no turn-sideways prompt when upright: ${JSON.stringify(upright)}`);
    if (upright[2] !== 1280 || upright[3] !== 720) throw new StepError(`upright, the canvas is ${upright[2]}x${upright[3]}, not the landscape 1280x720`);
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 640, height: 360, deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
    await sleep(500);
    const turned = await evaluate(`[getComputedStyle(document.getElementById('rotate')).display, canvas.width, canvas.height]`);
    if (turned[0] !== 'none') throw new StepError('the prompt stays after turning the phone');
    if (turned[1] !== 1280 || turned[2] !== 720) throw new StepError(`turned, the canvas is ${turned[1]}x${turned[2]}`);
    await screenshot('phone-landscape.png');
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
    return 'prompt shown upright, canvas 1280x720 at ratio 2 both ways';
  });

  // The page keeps the game's language under hangets.lang: with "en" there, the page's own
  // texts are English from the first screen on and the game starts in English; without it,
  // Chinese (the browser's own language plays no part).
  await check('with the language key at "en" the page and the game speak English', async () => {
    await evaluate(`localStorage.setItem('hangets.lang', 'en')`);
    await navigate(base + '?seed=1');
    const until = Date.now() + 30000;
    let shown = null;
    while (!shown) {
      shown = await evaluate(`(function () { var b = document.getElementById('start');
          if (!b || b.hidden || !b.offsetWidth) return null;
          return [b.textContent, document.documentElement.lang, document.querySelector('#rotate p').textContent]; })()`).catch(() => null);
      if (!shown && Date.now() > until) throw new StepError('no start button within 30 s');
      if (!shown) await sleep(30);
    }
    if (shown[0] !== 'Tap to start' || shown[1] !== 'en' || shown[2] !== 'Please turn your phone sideways')
      throw new StepError(`the first screen reads ${JSON.stringify(shown)}`);
    await screenshot('start-en.png');
    await startTap();
    const s = await waitFor('the main menu in English', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
    if (s.lang !== 'en') throw new StepError(`the game's state says "lang": ${JSON.stringify(s.lang)}`);
    await evaluate(`localStorage.removeItem('hangets.lang')`);
    return `"${shown[0]}", html lang ${shown[1]}, the game's "lang": "${s.lang}"`;
  });
  await check('without the language key the page is Chinese whatever the browser says', async () => {
    await navigate(base + '?seed=1&test=1');
    const s = await waitFor('the main menu', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
    const page = await evaluate(`[navigator.language, document.documentElement.lang, document.querySelector('#rotate p').textContent, localStorage.getItem('hangets.lang')]`);
    if (s.lang !== 'zh' || page[1] !== 'zh-CN' || page[2] !== '请将手机横过来' || page[3] !== 'zh')
      throw new StepError(`with the browser in ${page[0]}: the game says ${s.lang}, the page ${JSON.stringify(page.slice(1))}`);
    return `browser language ${page[0]}, page and game in Chinese, the key written back as "zh"`;
  });

  await gamepadChecks(base);

  // The same script, seed and frame count in the page and natively.
  const tmp = mkdtempSync(join(tmpdir(), 'hangets-compare-'));
  const same = [];
  for (const level of compareLevels) {
    await check(`level ${level} ends as natively`, async () => {
      const probe = join(tmp, `probe-${level}.json`);
      runNative(['--level', String(level), '--seed', '7', '--frames', '2', '--dump-state', probe, '--data-dir', join(tmp, 'data-probe')]);
      const { launcher } = JSON.parse(readFileSync(probe, 'utf8'));
      const { script, lastShot } = planScript(level, launcher);
      const frames = lastShot + 420;  // 3.5 s of game time after the last shot
      const scriptFile = join(tmp, `level-${level}.script`);
      writeFileSync(scriptFile, script);
      const nativeFile = join(tmp, `native-${level}.json`);
      runNative(['--level', String(level), '--seed', '7', '--frames', String(frames), '--script', scriptFile,
        '--dump-state', nativeFile, '--data-dir', join(tmp, `data-${level}`), '--size', `${W}x${H}`]);
      const nativeState = readFileSync(nativeFile, 'utf8');
      // A fresh store on both sides: the page's /tmp is memory, new at every load.
      const q = new URLSearchParams({ test: '1', level: String(level), seed: '7', frames: String(frames),
        'dump-state': '/tmp/state.json', 'data-dir': '/tmp/hangets-data' });
      // The script's text in the fragment, which no server sees (nor limits).
      await navigate(base + '?' + q.toString() + '#' + new URLSearchParams({ 'script-text': script }).toString());
      // A slow or busy machine runs the page's frames slower, never not at all: wait as
      // long as the frames go on, and give up only when they stop for a while.
      const stallMs = 30000;
      let exit = null, lastFrames = -1, lastProgress = Date.now();
      while (!exit && Date.now() - lastProgress < stallMs) {
        exit = await evaluate('window.Module && Module.hangetsExit ? Module.hangetsExit : null').catch(() => null);
        if (exit) break;
        const f = (await state().catch(() => null))?.frames ?? -1;
        if (f > lastFrames) { lastFrames = f; lastProgress = Date.now(); }
        await sleep(100);
      }
      if (!exit) throw new StepError(`the page's run of level ${level} stopped at frame ${lastFrames} of ${frames} (no frame for ${stallMs / 1000} s)`);
      if (exit.status !== 0) throw new StepError(`the page's run of level ${level} ended with status ${exit.status}`);
      writeFileSync(join(outDir, `compare-level-${level}.json`), JSON.stringify({ native: JSON.parse(nativeState), browser: JSON.parse(exit.state) }, null, 1));
      if (exit.state !== nativeState) throw new StepError(`level ${level} differs:\n  native:  ${nativeState.trim()}\n  browser: ${exit.state.trim()}`);
      same.push(level);
      const s = JSON.parse(exit.state);
      return `${frames} frames, saved left ${s.savedLeft}, window ${s.window}`;
    });
  }
  // A level in the address's fragment: level 1's text as a custom level ends as the same file
  // does natively with --level-file (the shot that wins it, the same frames and seed).
  await check('a link with level 1 in its fragment plays it as natively, and wins it', async () => {
    const levelFile = join(tmp, 'linked-level-1.xml');
    writeFileSync(levelFile, builtInLevelText(1));
    const data = join(tmp, 'data-linked');
    const probe = join(tmp, 'probe-linked.json');
    runNative(['--level-file', levelFile, '--seed', '7', '--frames', '2', '--dump-state', probe, '--data-dir', data]);
    const { script, lastShot } = planScript(1, JSON.parse(readFileSync(probe, 'utf8')).launcher);
    const frames = lastShot + 420;
    const scriptFile = join(tmp, 'linked.script');
    writeFileSync(scriptFile, script);
    const nativeFile = join(tmp, 'native-linked.json');
    runNative(['--level-file', levelFile, '--seed', '7', '--frames', String(frames), '--script', scriptFile,
      '--dump-state', nativeFile, '--data-dir', data, '--size', `${W}x${H}`]);
    const nativeState = readFileSync(nativeFile, 'utf8');
    const link = encodeLevel(readFileSync(levelFile));
    const q = new URLSearchParams({ test: '1', seed: '7', frames: String(frames), 'dump-state': '/tmp/state.json', 'data-dir': '/tmp/hangets-data' });
    await navigate(base + '?' + q.toString() + link + '&' + new URLSearchParams({ 'script-text': script }).toString());
    const until = Date.now() + 60000;
    let exit = null;
    while (!exit && Date.now() < until) {
      exit = await evaluate('window.Module && Module.hangetsExit ? Module.hangetsExit : null').catch(() => null);
      if (!exit) await sleep(100);
    }
    const failure = await visibleText('failure').catch(() => null);
    if (!exit) throw new StepError(`the linked level did not end within 60 s${failure ? '; the page shows: ' + failure : ''}`);
    if (exit.status !== 0) throw new StepError(`the linked level ended with status ${exit.status}${failure ? ': ' + failure : ''}`);
    writeFileSync(join(outDir, 'compare-linked-level-1.json'), JSON.stringify({ native: JSON.parse(nativeState), browser: JSON.parse(exit.state) }, null, 1));
    if (exit.state !== nativeState) throw new StepError(`the linked level differs:\n  native:  ${nativeState.trim()}\n  browser: ${exit.state.trim()}`);
    const s = JSON.parse(exit.state);
    if (s.custom !== true || s.window !== 'complete') throw new StepError(`the linked level ends custom ${s.custom}, window ${s.window}`);
    // The won play's script, as the level editor takes it from the page: played natively on
    // the same level file with the command it names, it wins at the same step.
    const won = await evaluate('Module.hangetsWinScript()');
    if (!won.startsWith('# hangets --level-file ') || !/\n\d+ aim /.test(won)) throw new StepError(`the page's won play script is ${JSON.stringify(won.slice(0, 200))}`);
    const wonFile = join(tmp, 'linked-won.script');
    writeFileSync(wonFile, won);
    const command = won.slice(2, won.indexOf('\n')).split(' ').slice(1);
    const args = command.map((a, i) => (command[i - 1] === '--level-file' ? levelFile : command[i - 1] === '--script' ? wonFile : a));
    const replayedFile = join(tmp, 'native-linked-replayed.json');
    runNative([...args, '--dump-state', replayedFile, '--data-dir', join(tmp, 'data-linked-replayed')]);
    const replayed = JSON.parse(readFileSync(replayedFile, 'utf8'));
    if (replayed.window !== 'complete' || replayed.winStep !== s.winStep || replayed.score !== s.score)
      throw new StepError(`the page's won play, replayed natively, ends ${JSON.stringify(replayed)}, the page's ${exit.state.trim()}`);
    return `a ${link.length}-character fragment, ${frames} frames, window ${s.window}, score ${s.score}; its won play's script wins natively at step ${replayed.winStep}`;
  });

  // A level the reader refuses, and a fragment that does not unpack, end in the failure panel,
  // in words and with the reader's own reason. The second link changes only the fragment, as
  // opening another link in the same tab does: the page starts again with its level.
  await check('a link with a broken level shows the failure panel with the reason', async () => {
    const noCannon = builtInLevelText(1).replace(/<bow [^>]*\/>/, '');
    const cases = [
      { name: 'no cannon', fragment: encodeLevel(Buffer.from(noCannon)), tap: true, says: /这个关卡无法游玩[\s\S]*"bow"/ },
      { name: 'damaged', fragment: '#level=AAAA', tap: false, says: /这个关卡无法游玩[\s\S]*已损坏/ },
    ];
    const shown = [];
    for (const c of cases) {
      await evaluate('window.__earlierLink = true').catch(() => {});
      await navigate(base + '?seed=1' + c.fragment);
      const until = Date.now() + 10000;
      while (await evaluate('window.__earlierLink === true').catch(() => true)) {
        if (Date.now() > until) throw new StepError(`the page did not start again for the link to a level with ${c.name}`);
        await sleep(50);
      }
      if (c.tap) await startTap();
      const text = await waitForText('failure', `the failure panel for a level with ${c.name}`);
      if (!c.says.test(text) || /hangets|\/tmp|--/.test(text)) throw new StepError(`the panel for a level with ${c.name} reads: ${text}`);
      shown.push(`${c.name}: ${text.replace(/\s+/g, ' ')}`);
    }
    return shown.join('; ');
  });
  rmSync(tmp, { recursive: true, force: true });
  measures.sameAsNative = same;

  await killRounds(base);
  await appChecks();
}

// Headless Chromium has no gamepad: a double of the Gamepad API stands in for one, as a
// browser shows a standard pad (none listed until its first button press, then a
// "gamepadconnected" event and the pad in navigator.getGamepads(), its timestamp moving
// with every change). The game reads it through SDL, as any pad.
async function gamepadChecks(base) {
  await check('a standard gamepad walks the menus to level 1, aims, fires and pauses it', async () => {
    const { identifier } = await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: `
      (function () {
        var slots = [null, null, null, null];
        var pad = { id: 'test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
          axes: [0, 0, 0, 0], buttons: [] };
        for (var i = 0; i < 17; i++) pad.buttons.push({ pressed: false, touched: false, value: 0 });
        Object.defineProperty(navigator, 'getGamepads', { configurable: true, value: function () { return slots.slice(); } });
        window.__testPad = {
          connect: function () {
            slots[0] = pad;
            var e = new Event('gamepadconnected');
            Object.defineProperty(e, 'gamepad', { value: pad });
            window.dispatchEvent(e);
          },
          button: function (i, down) { pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 }; pad.timestamp += 1; },
          axis: function (i, v) { pad.axes[i] = v; pad.timestamp += 1; },
        };
      })();` });
    try {
      const A = 0, B = 1, LEFT = 14;
      const press = async (i) => {
        await evaluate(`__testPad.button(${i}, true)`);
        await sleep(120);
        await evaluate(`__testPad.button(${i}, false)`);
        await sleep(120);
      };
      await navigate(base + '?seed=1&test=1&data-dir=/tmp/hangets-pad');
      await waitFor('the main menu', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
      await evaluate('__testPad.connect()');
      await sleep(200);
      await press(A);  // shows the focus ring on the play button
      if ((await state()).screen !== 'menu') throw new StepError('the first A pressed a button the player could not see');
      const ring = await screenshot('gamepad-menu-focus.png');
      await press(A);
      await waitFor('the level selection after A on the play button', (s) => s.screen === 'levels', 5000);
      await press(LEFT);  // shows the ring on level 3, the furthest open
      await press(LEFT);
      await press(LEFT);
      await press(A);
      await waitFor('level 1 after A on its button', (s) => s.screen === 'game' && s.level === 1, 5000);
      await sleep(300);
      await evaluate('__testPad.axis(0, 1)');  // the left stick pushed right turns the cannon
      await sleep(400);
      await evaluate('__testPad.axis(0, 0)');
      await sleep(120);
      await press(A);
      const fired = await waitFor('the shot fired with A', (s) => s.shotsFired === 1, 5000);
      await press(B);
      await waitFor('the pause window after B', (s) => s.window === 'pause', 5000);
      await press(13);  // the d-pad shows the ring in the window
      await screenshot('gamepad-pause-focus.png');
      return `menu → levels → level 1 by the pad alone, ${fired.shotsFired} shot, paused; ring screenshot ${ring}`;
    } finally {
      await cdp.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
    }
  });
}

// A win made just before the browser dies is kept: in each round a browser of its own plays
// level 3 (the last open level of a new profile) to its level-complete window, is killed with
// its whole process group 50 ms after the window shows, and a new browser on the same profile
// must find level 4 open. The store's writes to IndexedDB are timed on the way.
const killRoundCount = Number(opt('kill-rounds', '5'));
const killAfterMs = Number(opt('kill-after', '50'));
async function killRounds(base) {
  const tmp = mkdtempSync(join(tmpdir(), 'hangets-kill-'));
  const probe = join(tmp, 'probe.json');
  runNative(['--level', '3', '--seed', '7', '--frames', '2', '--dump-state', probe, '--data-dir', join(tmp, 'data')]);
  const { script } = planScript(3, JSON.parse(readFileSync(probe, 'utf8')).launcher);
  const mainCdp = cdp;
  const kept = [], writes = [], firstWrites = [];
  const openOn = async (profile) => {
    const b = await startChromium(profile, { detached: true });
    cdp = new Cdp(b.child);
    await cdp.open();
    await cdp.send('Runtime.enable');
    await cdp.send('Page.enable');
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return b;
  };
  const kill = async (b) => {
    const gone = new Promise((ok) => b.child.once('exit', ok));
    try { process.kill(-b.child.pid, 'SIGKILL'); } catch { b.child.kill('SIGKILL'); }
    await gone;
  };
  try {
    await check('hiding or leaving the page saves the store at once', async () => {
      await navigate(base + '?seed=1&test=1');
      await waitFor('the main menu', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
      await sleep(3000);  // past the full sync that follows the start-up's save
      const synced = [];
      for (const event of ['visibilitychange', 'pagehide']) {
        const before = await evaluate('Module.hangetsStoreSync.full');
        await evaluate(event === 'pagehide' ? `dispatchEvent(new PageTransitionEvent('pagehide'))` :
          `Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
           document.dispatchEvent(new Event('visibilitychange'));
           delete document.visibilityState;`);
        const until = Date.now() + 1500;
        while (await evaluate('Module.hangetsStoreSync.full') === before) {
          if (Date.now() > until) throw new StepError(`no sync within 1.5 s of ${event}`);
          await sleep(20);
        }
        synced.push(event);
      }
      return `synced on ${synced.join(' and ')}`;
    });
    for (let round = 1; round <= killRoundCount; ++round) {
      await check(`kill round ${round}: a win ${killAfterMs} ms before the browser dies is kept`, async () => {
        const profile = mkdtempSync(join(tmpdir(), 'hangets-chromium-'));
        let b = await openOn(profile);
        try {
          await navigate(base + '?seed=1&test=1');
          const menu = await waitFor('the main menu', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
          if (menu.lastUnlockedLevel !== 3) throw new StepError(`a new profile opens ${menu.lastUnlockedLevel} levels`);
          // A few sound toggles once the menu has settled: each flush writes the store, and
          // each write is timed until the page hears it is done (later than it is done).
          await sleep(1000);
          firstWrites.push(await evaluate('(Module.hangetsStoreSync.times || [])[0] ?? null'));
          const before = await evaluate('(Module.hangetsStoreSync.times || []).length');
          for (let i = 0; i < 4; ++i) await tap(W - 72, 72 * 0.8);
          await storeSynced();
          writes.push(...(await evaluate('Module.hangetsStoreSync.times || []')).slice(before));
          const q = new URLSearchParams({ test: '1', level: '3', seed: '7' });
          await navigate(base + '?' + q.toString() + '#' + new URLSearchParams({ 'script-text': script }).toString());
          // Polled closely: the kill must land 50 ms after the window, not after a slow look.
          for (const until = Date.now() + 60000; ;) {
            const s = await state().catch(() => null);
            if (s && s.window === 'complete') break;
            if (Date.now() > until) throw new StepError(`level 3 was not won within 60 s: ${JSON.stringify(s)}`);
            await sleep(5);
          }
          await sleep(killAfterMs);
          await kill(b);
          b = await openOn(profile);
          await navigate(base + '?seed=1&test=1');
          const after = await waitFor('the main menu after the kill', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
          kept.push(after.lastUnlockedLevel === 4);
          if (after.lastUnlockedLevel !== 4) throw new StepError(`after the kill ${after.lastUnlockedLevel} levels are open, not 4`);
          return 'level 4 kept';
        } finally {
          await kill(b).catch(() => {});
          cdp = mainCdp;
          rmSync(profile, { recursive: true, force: true });
        }
      });
    }
    await check('a change is in IndexedDB within 100 ms of its flush', async () => {
      const sorted = [...writes].sort((a, b) => a - b);
      const worst = sorted[sorted.length - 1];
      measures.storeWrites = { count: writes.length, median: sorted[Math.floor(sorted.length / 2)], worst, firstWrites };
      if (!writes.length || worst > 100) throw new StepError(`store writes took up to ${worst} ms: ${writes.join(', ')}`);
      return `${writes.length} writes, median ${measures.storeWrites.median} ms, slowest ${worst} ms ` +
        `(the first of each page, while it still loads: ${firstWrites.join(', ')} ms)`;
    });
  } finally {
    cdp = mainCdp;
    measures.killRounds = { rounds: killRoundCount, kept: kept.filter(Boolean).length };
    rmSync(tmp, { recursive: true, force: true });
  }
}

// --- the page as a phone app ----------------------------------------------------------------
// In a tab of its own, on a copy of the page that its own server serves (another port: another
// origin, so its own storage, cache and service worker), so that the server can stop and the copy become a second
// build: the offline copy, installability, what a first and a repeat visit download, play
// without a network, the update notice, and the failures the page shows in words.
const kbText = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
function sentText(sent) {
  const byPath = new Map();
  for (const s of sent) {
    const e = byPath.get(s.path) || { bytes: 0, answers: [] };
    e.bytes += s.bytes;
    e.answers.push(s.status);
    byPath.set(s.path, e);
  }
  return [...byPath].map(([path, e]) => `${path} ${kbText(e.bytes)} (${e.answers.join(', ')})`);
}
const sentBytes = (sent) => sent.reduce((n, s) => n + s.bytes, 0);

async function visibleText(id) {
  return evaluate(`(function () { var e = document.getElementById(${JSON.stringify(id)});
      return e && !e.hidden && e.offsetWidth ? e.innerText.trim() : null; })()`);
}
async function waitForText(id, what, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const text = await visibleText(id).catch(() => null);
    if (text) return text;
    if (Date.now() > until) throw new StepError(`${what} was not shown within ${timeoutMs / 1000} s`);
    await sleep(50);
  }
}

async function appChecks() {
  const mainCdp = cdp;
  const copy = mkdtempSync(join(tmpdir(), 'hangets-page-'));
  cpSync(pageDir, copy, { recursive: true });
  let app = await startServer(copy);
  const base = app.url, port = Number(new URL(base).port);
  const complaints = [];  // console warnings and errors, and the browser's own (deprecations...)
  let page = null;
  // A tab of the app: as a player opens it from the home screen.
  const openPage = async () => {
    page = await mainCdp.openTab();
    page.on((method, p) => {
      if (method === 'Runtime.consoleAPICalled' && process.env.DEBUG_APP) console.log('   console:', p.args.map((a) => a.value).join(' '));
      if (method === 'Runtime.consoleAPICalled' && (p.type === 'warning' || p.type === 'error'))
        complaints.push(`${p.type}: ${p.args.map((a) => a.value ?? a.description ?? '').join(' ')}`);
      else if (method === 'Runtime.exceptionThrown')
        complaints.push('exception: ' + (p.exceptionDetails.exception?.description || p.exceptionDetails.text));
      // Headless Chromium draws with a software GL whose driver notes its own slow paths
      // ("GL Driver Message (OpenGL, Performance, ...)"): about that machine, not the page.
      else if (method === 'Log.entryAdded' && (p.entry.level === 'warning' || p.entry.level === 'error') &&
               !/GL Driver Message \(OpenGL, Performance/.test(p.entry.text))
        complaints.push(`${p.entry.source} ${p.entry.level}: ${p.entry.text}${p.entry.url ? ' (' + p.entry.url + ')' : ''}`);
    });
    cdp = page;  // evaluate, state, touch and the rest drive this page from here on
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Log.enable');
    await page.send('Network.enable');
    await page.send('Performance.enable');
    await page.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  };
  try {
    await openPage();
    const toMenu = async (what) => {
      await startTap();
      return waitFor(what, (s) => s.screen === 'menu' && s.frames >= 1, 30000);
    };
    const workerReady = () => evaluate(`new Promise((ok) => { const t0 = Date.now(); (function wait() {
        if (navigator.serviceWorker.controller) ok(true); else if (Date.now() - t0 > 20000) ok(false); else setTimeout(wait, 50); })(); })`);

    await check('first visit: the game, its tunes and the offline copy, without a warning', async () => {
      app.sent.length = 0;
      complaints.length = 0;
      await navigate(base + '?seed=1');
      await toMenu('the main menu on a first visit');
      if (!(await workerReady())) throw new StepError('no service worker controls the page 20 s after the menu showed');
      await sleep(1500);  // the tunes come after the menu
      measures.firstVisitBytes = sentBytes(app.sent);
      measures.firstVisitFiles = sentText(app.sent);
      const cached = await evaluate('caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n).then((c) => c.keys()).then((r) => n + " " + r.length))))');
      if (complaints.length) throw new StepError(`a normal load put these in the console:\n  ${complaints.join('\n  ')}`);
      return `${kbText(measures.firstVisitBytes)} from the server (the offline copy included), cache ${cached.join(', ')}`;
    });

    await check('the page is installable (Page.getInstallabilityErrors is empty)', async () => {
      const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
      if (installabilityErrors.length) throw new StepError(`not installable: ${JSON.stringify(installabilityErrors)}`);
      const { url, errors } = await page.send('Page.getAppManifest');
      if (errors.length) throw new StepError(`the manifest ${url} has errors: ${JSON.stringify(errors)}`);
      const manifest = JSON.parse(readFileSync(join(copy, 'manifest.webmanifest'), 'utf8'));
      if (!manifest.icons.some((i) => /maskable/.test(i.purpose))) throw new StepError('the manifest has no maskable icon');
      return `manifest ${url.replace(base, '')}: ${manifest.display}, ${manifest.orientation}, ${manifest.icons.length} icons`;
    });

    await check('a repeat visit downloads under 50 KB', async () => {
      app.sent.length = 0;
      await navigate(base + '?seed=1');
      await toMenu('the main menu on a repeat visit');
      await sleep(1000);
      measures.repeatVisitBytes = sentBytes(app.sent);
      measures.repeatVisitFiles = sentText(app.sent);
      if (measures.repeatVisitBytes > 50 * 1024) throw new StepError(`a repeat visit downloaded ${kbText(measures.repeatVisitBytes)}: ${measures.repeatVisitFiles.join(', ')}`);
      return `${kbText(measures.repeatVisitBytes)}: ${measures.repeatVisitFiles.join(', ') || 'nothing'}`;
    });

    await check('without a network the page starts from its copy and level 1 is won by touch', async () => {
      await stopServer(app);
      await navigate(base + '?seed=1');
      await toMenu('the main menu with the server stopped');
      await tap(W / 2, 144);
      await waitFor('the level selection offline', (s) => s.screen === 'levels');
      await tap(64 + 57.6, (H * 19) / 24);
      const game = await waitFor('level 1 offline', (s) => s.screen === 'game' && s.level === 1);
      await sleep(500);
      const [, , x, y] = planScript(1, game.launcher).script.split('\n')[0].split(' ').map(Number);
      await touch('touchStart', [{ x, y }]);
      await sleep(50);
      await touch('touchMove', [{ x, y }]);
      await sleep(50);
      await touch('touchEnd', []);
      const s = await waitFor('the complete window offline', (s) => s.window === 'complete', 20000);
      await screenshot('offline-level-complete.png');
      return `score ${s.score}, nothing fetched (the server is stopped)`;
    });

    await check('a second build: the update notice, then the next start runs it', async () => {
      // What a new build changes: a file (here the page's script) and so the worker's cache name.
      writeFileSync(join(copy, 'page.js'), readFileSync(join(copy, 'page.js'), 'utf8') + '\nwindow.hangetsBuildMark = 2;\n');
      const worker = readFileSync(join(copy, 'sw.js'), 'utf8');
      if (!/const CACHE = "hangets-[0-9a-f]+";/.test(worker)) throw new StepError('sw.js names no cache the way the build writes it');
      writeFileSync(join(copy, 'sw.js'), worker.replace(/const CACHE = "hangets-[0-9a-f]+";/, 'const CACHE = "hangets-second-build";'));
      app = await startServer(copy, port);
      await navigate(base + '?seed=1');
      const notice = await waitForText('update', 'the update notice');
      if (notice !== '有新版本，重新打开即可更新') throw new StepError(`the update notice reads "${notice}"`);
      if (await evaluate('window.hangetsBuildMark || 0')) throw new StepError('the new build ran before the next start');
      await toMenu('the main menu of the first build, with the notice');  // the player plays on
      if (!(await evaluate('navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))')))
        throw new StepError('the update notice came without a waiting worker');
      // The next start: the app closed and opened again.
      await page.close();
      await openPage();
      await navigate(base + '?seed=1');
      const until = Date.now() + 20000;
      while (!(await evaluate('window.hangetsBuildMark || 0').catch(() => 0))) {
        if (Date.now() > until) {
          const worker = await evaluate(`navigator.serviceWorker.getRegistration().then((r) => JSON.stringify({ active: r && r.active && r.active.state,
              waiting: !!(r && r.waiting), installing: !!(r && r.installing), controlled: !!navigator.serviceWorker.controller }))`).catch((e) => e.message);
          throw new StepError(`the next start still runs the old build (worker: ${worker}; caches: ${await evaluate('caches.keys()').catch(() => '?')})`);
        }
        await sleep(50);
      }
      await toMenu('the main menu of the second build');
      const caches = await evaluate('caches.keys()');
      if (caches.join() !== 'hangets-second-build') throw new StepError(`caches after the update: ${caches.join(', ')}`);
      return `"${notice}", then the second build from cache ${caches.join()}`;
    });

    await check('a bad flag in the address shows the failure panel with the reason', async () => {
      await navigate(base + '?level=0');
      await startTap();
      const text = await waitForText('failure', 'the failure panel for ?level=0');
      if (!/网址中的参数有误/.test(text) || !/level/.test(text) || /hangets:|Usage|--/.test(text))
        throw new StepError(`the panel for ?level=0 reads: ${text}`);
      return text.replace(/\s+/g, ' ');
    });

    await check('a browser without WebGL shows the failure panel with the reason', async () => {
      const { identifier } = await page.send('Page.addScriptToEvaluateOnNewDocument', {
        source: 'HTMLCanvasElement.prototype.getContext = function () { return null; };' });
      try {
        await navigate(base + '?seed=1');
        const text = await waitForText('failure', 'the failure panel without WebGL');
        if (!/WebGL/.test(text)) throw new StepError(`the panel without WebGL reads: ${text}`);
        return text.replace(/\s+/g, ' ');
      } finally {
        await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
      }
    });

    await check('a lost drawing context shows its panel, and its button reopens the game', async () => {
      await navigate(base + '?seed=1');
      await toMenu('the main menu before losing the context');
      await evaluate("Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context').loseContext()");
      const text = await waitForText('failure', 'the lost-context panel');
      if (!text.startsWith('画面已丢失，请重新打开')) throw new StepError(`the lost-context panel reads: ${text}`);
      const button = await evaluate(`(function () { var b = document.getElementById('reload'); if (b.hidden) return null;
          var r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
      if (!button) throw new StepError('the lost-context panel has no reload button');
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: button[0], y: button[1], id: 0 }] });
      await sleep(40);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await toMenu('the main menu after reopening');
      return text.replace(/\s+/g, ' ');
    });

    await check('turning the phone upright in a level opens the pause window', async () => {
      await page.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
      await navigate(base + '?level=2&seed=1');
      await startTap();
      await waitFor('level 2', (s) => s.screen === 'game' && s.level === 2 && s.frames > 30, 30000);
      await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
      const s = await waitFor('the pause window after turning upright', (s) => s.window === 'pause', 5000);
      const frames = s.frames;
      await sleep(500);
      const later = await state();
      if (!later.pausedByWindow) throw new StepError('the level runs on behind the prompt');
      await page.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
      return `pause window at frame ${frames}, men's health ${later.men.map((m) => m.health.toFixed(3)).join(', ')}`;
    });

    // The main menu's two switches as a finger finds them: from each one's centre outward,
    // tap by tap (each tap that lands flips its switch), at least 44 CSS px each way and a
    // strip between them that flips neither.
    await check('the menu\'s switches measured by touches: 44 px or more, none sharing a point', async () => {
      const rows = [];
      for (const [w, h] of [[640, 360], [844, 390], [1024, 768]]) {
        await page.send('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 1, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
        await navigate(base + '?seed=1&test=1');
        await waitFor('the main menu', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
        await sleep(300);
        let last = await state();
        // Which switch a tap at (x, y) flips: 'sound', 'music' or ''.
        const flips = async (x, y) => {
          await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 0 }] });
          await sleep(30);
          await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
          await sleep(60);
          const now = await state();
          const which = now.sound !== last.sound ? 'sound' : now.music !== last.music ? 'music' : '';
          last = now;
          return which;
        };
        // Both switches: 0.1 of the height, the sound one a width in from the right edge and
        // 0.8 of it up from the bottom, the music one 1.25 widths to its left or 0.1375 of the height.
        const side = h * 0.1, cy = h - side * 0.8;
        const centres = { sound: [w - side, cy], music: [w - side - Math.max(side * 1.25, h * 0.125 * 1.1), cy] };
        const boxes = {};
        for (const name of ['sound', 'music']) {
          const [cx, cy0] = centres[name];
          if ((await flips(cx, cy0)) !== name) throw new StepError(`${w}x${h}: a tap at the ${name} switch's centre does not flip it`);
          const reach = async (dx, dy) => {
            let lo = 0, hi = h * 0.2;  // lo answers, hi does not
            while (hi - lo > 0.1) {
              const mid = (lo + hi) / 2;
              if ((await flips(cx + dx * mid, cy0 + dy * mid)) === name) lo = mid;
              else hi = mid;
            }
            return lo;
          };
          const left = await reach(-1, 0), right = await reach(1, 0), up = await reach(0, -1), down = await reach(0, 1);
          boxes[name] = { left: cx - left, right: cx + right, width: left + right, height: up + down };
          if (left + right < 44 || up + down < 44)
            throw new StepError(`${w}x${h}: the ${name} switch takes taps over ${(left + right).toFixed(1)}x${(up + down).toFixed(1)} px`);
        }
        const gap = boxes.sound.left - boxes.music.right;
        if (gap < 0.5) throw new StepError(`${w}x${h}: no strip between the switches (${gap.toFixed(1)} px)`);
        rows.push(`${w}x${h}: sound ${boxes.sound.width.toFixed(1)}x${boxes.sound.height.toFixed(1)}, ` +
          `music ${boxes.music.width.toFixed(1)}x${boxes.music.height.toFixed(1)} px, ${gap.toFixed(1)} px apart`);
      }
      await page.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
      return rows.join('; ');
    });

    // What a phone on a slow link waits: no cache and no offline copy, the link emulated.
    await check('load time on an emulated 10 Mbit/s and 1.6 Mbit/s link', async () => {
      await page.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
      await page.send('Network.setCacheDisabled', { cacheDisabled: true });
      await page.send('Network.setBypassServiceWorker', { bypass: true });
      const rows = [];
      try {
        for (const mbit of [10, 1.6]) {
          await page.send('Network.emulateNetworkConditions', { offline: false, latency: 40,
            downloadThroughput: (mbit * 1e6) / 8, uploadThroughput: (mbit * 1e6) / 8 });
          await navigate('about:blank');
          const t0 = Date.now();
          await navigate(base + '?seed=1');
          await startTap(60000);
          const startAt = Date.now() - t0;
          await waitFor('the main menu on a slow link', (s) => s.screen === 'menu' && s.frames >= 1, 60000);
          const menuAt = Date.now() - t0;
          measures.linkLoads = measures.linkLoads || [];
          measures.linkLoads.push({ mbit, startAt, menuAt });
          rows.push(`${mbit} Mbit/s: "点击开始" after ${(startAt / 1000).toFixed(2)} s, menu ${(menuAt / 1000).toFixed(2)} s`);
        }
      } finally {
        await page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        await page.send('Network.setCacheDisabled', { cacheDisabled: false });
        await page.send('Network.setBypassServiceWorker', { bypass: false });
      }
      return rows.join('; ');
    });

    // A phone's budget: three screen pixels to a CSS pixel are drawn as two, and level 30
    // with its balls in flight keeps its frame rate on a slowed CPU.
    await check('level 30 with its balls fired at 844x390: the pixel ratio capped at 2, frame rates at CPU throttle 1, 4 and 6', async () => {
      await page.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
      await navigate(base + '?level=30&seed=1&test=1');
      const game = await waitFor('level 30', (s) => s.screen === 'game' && s.level === 30 && s.frames > 60, 30000);
      const [cw, ch, iw] = await evaluate('[canvas.width, canvas.height, innerWidth]');
      if (cw !== 844 * 2 || ch !== 390 * 2) throw new StepError(`the drawing buffer is ${cw}x${ch} at pixel ratio 3, not ${844 * 2}x${390 * 2}`);
      // The game's coordinates are the drawing buffer's pixels from the lower left; touches
      // are CSS pixels from the top. Each shot: a pull up and right of the launcher.
      const r = cw / iw;
      const [lx, ly] = game.launcher;
      const x = (lx + 120) / r, y = 390 - (ly + 160) / r;
      const finger = (type, points) => page.send('Input.dispatchTouchEvent', { type, touchPoints: points });
      // Its 20 shots and those its ammo packs add: as many as the level lets fly.
      for (let shot = 0; shot < 34; ++shot) {
        await finger('touchStart', [{ x, y, id: 0 }]);
        await sleep(30);
        await finger('touchMove', [{ x: x + 1, y, id: 0 }]);
        await sleep(30);
        await finger('touchEnd', []);
        await sleep(200);
      }
      const fired = await state();
      if (fired.shotsFired < 20) throw new StepError(`only ${fired.shotsFired} balls fired, the level allows 20`);
      const rates = [];
      try {
        for (const rate of [1, 4, 6]) {
          await page.send('Emulation.setCPUThrottlingRate', { rate });
          await sleep(500);
          const code = 'JSON.stringify([Module.hangetsFrameCode, Module.hangetsAudioCode, performance.now()])';
          const [fa, aa, ta] = JSON.parse(await evaluate(code));
          const l = await load(3000);
          const [fb, ab, tb] = JSON.parse(await evaluate(code));
          rates.push({ rate, fps: l.fps, cpu: l.cpu, busy: l.busy, frameMs: (fb.ms - fa.ms) / Math.max(1, fb.frames - fa.frames),
            audioShare: (ab.ms - aa.ms) / (tb - ta) });
        }
      } finally {
        await page.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      }
      measures.throttled = { balls: fired.shotsFired, rates };
      return `${fired.shotsFired} balls fired, drawing buffer ${cw}x${ch}; ` + rates.map((q) => `throttle ${q.rate}: ` +
        `${q.fps.toFixed(1)} fps, main thread ${(q.cpu * 100).toFixed(0)} % of a core, the game's frame code ${q.frameMs.toFixed(2)} ms a frame, ` +
        `sound mixing ${(q.audioShare * 100).toFixed(1)} % of the time`).join('; ');
    });
  } finally {
    cdp = mainCdp;
    if (page) await page.close().catch(() => {});
    await stopServer(app);
    rmSync(copy, { recursive: true, force: true });
  }
}

function report() {
  const m = measures;
  const pct = (x) => (x ? loadText(x) : 'not measured');
  const lines = [
    `transfer (gzip): ${m.transferBytes ? (m.transferBytes / 1048576).toFixed(2) + ' MB' : 'not measured'}`,
    ...(m.transferFiles || []).map((f) => '  ' + f),
    `first menu frame: ${m.firstMenuFrameMs ?? 'not measured'} ms after navigation`,
    `main thread in the menu: ${pct(m.menuLoad)}`,
    `main thread in level 1: ${pct(m.levelLoad)}`,
    `same final state as native: levels ${(m.sameAsNative || []).join(', ') || 'none'}`,
    `first visit, from the server (the offline copy included): ${m.firstVisitBytes !== undefined ? kbText(m.firstVisitBytes) : 'not measured'}`,
    ...(m.firstVisitFiles || []).map((f) => '  ' + f),
    `repeat visit, from the server: ${m.repeatVisitBytes !== undefined ? kbText(m.repeatVisitBytes) : 'not measured'}`,
    ...(m.repeatVisitFiles || []).map((f) => '  ' + f),
    ...(m.linkLoads || []).map((q) => `first visit on ${q.mbit} Mbit/s: start screen ${q.startAt} ms, menu ${q.menuAt} ms`),
    ...(m.throttled ? m.throttled.rates.map((q) => `level 30, ${m.throttled.balls} balls, CPU throttle ${q.rate}: ${q.fps.toFixed(1)} fps, ` +
      `main thread ${(q.cpu * 100).toFixed(0)} %, frame code ${q.frameMs.toFixed(2)} ms, sound mixing ${(q.audioShare * 100).toFixed(1)} %`) : []),
  ];
  if (m.killRounds) lines.push(`browser killed ${killAfterMs} ms after a win: unlock kept in ${m.killRounds.kept} of ${m.killRounds.rounds} rounds`);
  if (m.storeWrites) lines.push(`store writes to IndexedDB: ${m.storeWrites.count}, median ${m.storeWrites.median} ms, slowest ${m.storeWrites.worst} ms; first of each page ${m.storeWrites.firstWrites.join(', ')} ms`);
  writeFileSync(join(outDir, 'measurements.txt'), lines.join('\n') + '\n');
  writeFileSync(join(outDir, 'console.txt'), consoleAll.join('\n') + '\n');
  writeFileSync(join(outDir, 'results.json'), JSON.stringify({ results, measures }, null, 1));
  console.log(lines.join('\n'));
  const passed = results.filter((r) => r.ok).length;
  console.log(`browser: ${passed} passed, ${results.length - passed} failed`);
}

let status = 0;
try {
  await main();
} catch (e) {
  console.log(`FAIL ${e.message}`);
  // Its complaints about a missing D-Bus are noise here.
  if (browser) console.log(`chromium's last lines:\n${browser.log().split('\n').filter((l) => l && !/dbus/i.test(l)).slice(-15).join('\n')}`);
  status = 1;
} finally {
  report();
  if (failures) status = 1;
  browser?.child.kill();
  server?.child.kill();
  if (browser) {
    await sleep(300);
    rmSync(browser.profile, { recursive: true, force: true });
  }
}
process.exit(status);
