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
//        [--levels 1,4,6,7,11] [--chromium PATH]
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => {
  const i = argv.indexOf('--' + name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : def;
};
const pageDir = resolve(opt('page', join(repo, 'build-web/page')));
const nativeBin = resolve(opt('native', join(repo, 'build/hangets')));
const outDir = resolve(opt('out', join(repo, 'build-web/test-output')));
const chromiumBin = opt('chromium', '/usr/bin/chromium');
// Levels whose scripted run must end exactly as natively: a few of every kind, to keep the test
// short (all 30 do: --levels 1,2,...,30 checks them all in about eight minutes). Level 10's long
// chain of relays and bounces is the most sensitive to a last-bit difference between the browser's
// C library and glibc.
const compareLevels = opt('levels', '1,3,4,6,10,11,12,16,26').split(',').map(Number);
const W = 1280, H = 720;  // the page's CSS size, also the native run's window

mkdirSync(outDir, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const results = [];  // { name, ok, detail }
const measures = {};
let failures = 0;

class StepError extends Error {}

// --- the page's server and the browser -------------------------------------------------
function startServer() {
  return new Promise((resolveServer, reject) => {
    const child = spawn(process.execPath, [join(repo, 'scripts/web-serve.mjs'), pageDir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) resolveServer({ child, url: m[1] });
    });
    child.on('exit', (code) => reject(new Error(`the page server stopped (status ${code})`)));
  });
}

// DevTools over a pipe (fds 3 and 4, messages ending in NUL): no port, any Node.
async function startChromium(profile = mkdtempSync(join(tmpdir(), 'hangets-chromium-')), options = {}) {
  const flags = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    `--user-data-dir=${profile}`, '--remote-debugging-pipe', `--window-size=${W},${H}`, '--mute-audio', 'about:blank',
  ];
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');  // root has no sandbox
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

class Cdp {
  constructor(child) {
    this.toBrowser = child.stdio[3];
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    this.session = undefined;
    let buffer = '';
    child.stdio[4].setEncoding('utf8');
    child.stdio[4].on('data', (chunk) => {
      buffer += chunk;
      for (let end = buffer.indexOf('\0'); end >= 0; end = buffer.indexOf('\0')) {
        const msg = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        if (msg.id && this.pending.has(msg.id)) {
          const { ok, fail, method } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.error) fail(new Error(`${method}: ${msg.error.message}`));
          else ok(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) l(msg.method, msg.params);
        }
      }
    });
    child.on('exit', (code) => {
      for (const { fail } of this.pending.values()) fail(new Error(`chromium stopped (status ${code})`));
      this.pending.clear();
    });
  }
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
  send(method, params = {}) {
    const id = this.next++;
    const msg = { id, method, params };
    if (this.session) msg.sessionId = this.session;
    this.toBrowser.write(JSON.stringify(msg) + '\0');
    return new Promise((ok, fail) => this.pending.set(id, { ok, fail, method }));
  }
  on(fn) { this.listeners.push(fn); }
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

// --- the run ----------------------------------------------------------------------------
let server, browser;
async function main() {
  if (!existsSync(join(pageDir, 'index.html'))) throw new Error(`no page in ${pageDir}: run scripts/web.sh first`);
  server = await startServer();
  browser = await startChromium();
  cdp = new Cdp(browser.child);
  await cdp.open();
  const transfers = new Map();
  cdp.on((method, p) => {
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
      var s = window.hangetsState && window.hangetsState();
      if (s && JSON.parse(s).screen === 'menu' && JSON.parse(s).frames >= 1) window.__firstMenuFrameAt = performance.now();
      else requestAnimationFrame(poll);
    })();` });

  const base = server.url;
  let before;

  await check('page loads to the main menu', async () => {
    await navigate(base + '?seed=1');
    before = await waitFor('the main menu', (s) => s.screen === 'menu' && s.frames >= 1, 30000);
    await sleep(300);
    const at = await evaluate('window.__firstMenuFrameAt || 0');
    measures.firstMenuFrameMs = Math.round(at);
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
    return `first menu frame after ${measures.firstMenuFrameMs} ms, ${(total / 1048576).toFixed(2)} MB transferred`;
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
    await evaluate(`FS.writeFile('${dir}/store.txt', 'hangets-store 1\\nb sound maybe\\n'); Module.hangetsSyncStore();`);
    await storeSynced();
    await navigate(base + '?seed=1');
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

  await check('a resized window keeps the game fitted and its buttons touchable', async () => {
    // The main menu at 1280x720, shown in a 1000x600 window: scaled by 0.78125, centred.
    await evaluate('history.back()');
    await waitFor('the main menu', (s) => s.screen === 'menu');
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 600, deviceScaleFactor: 1, mobile: false });
    await sleep(500);
    const size = await evaluate('[canvas.width, canvas.height]');
    if (size[0] !== 1000 || size[1] !== 600) throw new StepError(`the canvas is ${size[0]}x${size[1]} in a 1000x600 window`);
    const k = Math.min(1000 / W, 600 / H), top = (600 - H * k) / 2;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: (W / 2) * k, y: top + (H - 144) * k, id: 0 }] });
    await sleep(60);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitFor('the level selection after tapping the scaled play button', (s) => s.screen === 'levels');
    await screenshot('resized-1000x600.png');
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
    return 'canvas 1000x600, play hit at its scaled place';
  });

  await check('a phone held upright is asked to turn sideways', async () => {
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 640, deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
    await navigate(base + '?seed=1');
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
      const q = new URLSearchParams({ level: String(level), seed: '7', frames: String(frames), 'script-text': script,
        'dump-state': '/tmp/state.json', 'data-dir': '/tmp/hangets-data' });
      await navigate(base + '?' + q.toString());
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
  rmSync(tmp, { recursive: true, force: true });
  measures.sameAsNative = same;

  await killRounds(base);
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
      await navigate(base + '?seed=1');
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
          await navigate(base + '?seed=1');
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
          const q = new URLSearchParams({ level: '3', seed: '7', 'script-text': script });
          await navigate(base + '?' + q.toString());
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
          await navigate(base + '?seed=1');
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
