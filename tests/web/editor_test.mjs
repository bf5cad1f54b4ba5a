// The level editor (editor.html) in headless Chromium, driven with real touch events over the
// DevTools protocol:
//   1. a cannon, a gallows (post and beam) and a man are dragged from the palette onto the
//      frame, the rules list follows each step, undo and redo, a handle turns the beam;
//   2. "试玩" plays the level in the page and touches win it; the end window's way back leads to
//      the edit view; "分享" is enabled only then, and its link opened in a new tab replays the
//      author's winning play to a won end;
//   3. the level is kept across a reload, exported as a file the game's reader takes, and a file
//      the reader refuses is named with its reason and changes nothing;
//   4. every control is at least 44 CSS px each way and none lies on another, at phone and
//      desktop sizes.
// Screenshots of the level being made, and the first-load bytes of the editor and the game,
// go to the output folder.
//   node tests/web/editor_test.mjs --page DIR --out DIR [--native BIN] [--chromium PATH]
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { decodeLevel, decodeProof } from '../../web/level_link.mjs';
import { CdpPipe, H, W, chromiumBin, chromiumFlags, opt, outDir, pageDir, repo, startPageServer } from './harness.mjs';

const nativeBin = opt('native', null);  // the desktop game: it plays the exported file
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
class StepError extends Error {}
let failures = 0;
const measures = {};

// --- server, browser, protocol ---------------------------------------------------------------
const startServer = () => startPageServer(repo, pageDir);

function startChromium(profile) {
  const flags = chromiumFlags(profile);
  // A process group of its own: its helpers go with it at the end.
  return spawn(chromiumBin, flags, { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'], detached: true });
}

class Cdp extends CdpPipe {
  // A tab of its own, its commands sent to it.
  async tab(width = W, height = H, mobile = false) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const send = (method, params = {}) => this.send(method, params, sessionId);
    const page = { send, targetId, console: [], close: () => this.send('Target.closeTarget', { targetId }) };
    this.listeners.push((method, p, sid) => {
      if (sid !== sessionId) return;
      if (method === 'Runtime.consoleAPICalled') page.console.push(p.args.map((a) => a.value ?? a.description ?? '').join(' '));
      if (method === 'Runtime.exceptionThrown') page.console.push('exception: ' + (p.exceptionDetails.exception?.description || p.exceptionDetails.text));
      if (page.console.length > 100) page.console.shift();
    });
    await send('Runtime.enable');
    await send('Page.enable');
    await send('Network.enable');
    await send('Network.setCacheDisabled', { cacheDisabled: true });
    await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile });
    await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    page.evaluate = async (expression) => {
      const r = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
      if (r.exceptionDetails) throw new Error(`page script failed: ${r.exceptionDetails.text} ${r.exceptionDetails.exception?.description || ''}`);
      return r.result.value;
    };
    page.state = async () => {
      const text = await page.evaluate('window.hangetsState ? window.hangetsState() : null').catch(() => null);
      return text ? JSON.parse(text) : null;
    };
    page.touch = (type, points) => send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i })) });
    page.tap = async (p) => {
      await page.touch('touchStart', [p]);
      await sleep(50);
      await page.touch('touchEnd', []);
      await sleep(50);
    };
    // A finger from a to b in steps, as a drag.
    page.drag = async (a, b, steps = 12) => {
      await page.touch('touchStart', [a]);
      for (let i = 1; i <= steps; ++i) {
        await sleep(16);
        await page.touch('touchMove', [{ x: a.x + ((b.x - a.x) * i) / steps, y: a.y + ((b.y - a.y) * i) / steps }]);
      }
      await sleep(30);
      await page.touch('touchEnd', []);
      await sleep(60);
    };
    page.centre = async (selector) => {
      const box = await page.evaluate(`(function () { var e = document.querySelector(${JSON.stringify(selector)});
        if (!e || !e.offsetWidth) return null; e.scrollIntoView({ block: 'nearest' }); var r = e.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
      if (!box) throw new StepError(`no ${selector} on the page`);
      return box;
    };
    page.tapOn = async (selector) => page.tap(await page.centre(selector));
    page.waitFor = async (what, test, timeoutMs = 15000) => {
      const until = Date.now() + timeoutMs;
      let last;
      for (;;) {
        last = await test().catch((e) => ({ error: e.message }));
        if (last && !last.error) return last;
        if (Date.now() > until) {
          throw new StepError(`${what} did not happen within ${timeoutMs / 1000} s (last: ${JSON.stringify(last)})\n  console: ${page.console.slice(-6).join('\n  ')}`);
        }
        await sleep(50);
      }
    };
    page.screenshot = async (name) => {
      const shot = await send('Page.captureScreenshot', { format: 'png' });
      writeFileSync(join(outDir, name), Buffer.from(shot.data, 'base64'));
    };
    return page;
  }
}

async function check(name, fn, page) {
  const started = Date.now();
  try {
    const detail = await fn();
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)${detail ? ': ' + detail : ''}`);
    return true;
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}: ${e.message}`);
    if (page) await page.screenshot('failure-editor-' + name.replace(/\W+/g, '-') + '.png').catch(() => {});
    if (!(e instanceof StepError)) throw e;
    return false;
  }
}

// --- the editor's own questions --------------------------------------------------------------
const editorText = (page) => page.evaluate('window.hangetsEditor.text()');
const problems = (page) => page.evaluate('window.hangetsEditor.problems()');
// A design point of the frame (fractions, y up) on the page.
const framePoint = (page, x, y) => page.evaluate(`window.hangetsEditor.toPage(${x}, ${y})`);
// The game's edit view shows the text the editor holds.
async function shown(page) {
  return page.waitFor('the edit view', async () => {
    const s = await page.state();
    return s && s.screen === 'game' && s.editView === true ? s : null;
  });
}
async function openEditor(page, base) {
  await page.send('Page.navigate', { url: base + 'editor.html?test=1' });
  await page.waitFor('the editor to start', async () => (await page.evaluate('window.hangetsEditorReady === true && !!window.hangetsEditor.record()')) || null, 60000);
  await shown(page);
}

async function key(page, name, code, text) {
  const base = { key: name, code: /^\d$/.test(name) ? 'Digit' + name : name, windowsVirtualKeyCode: code };
  await page.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', ...base, ...(text ? { text } : {}) });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  await sleep(30);
}

// Every visible control: at least 44 CSS px each way, and none lies on another.
async function touchRule(page) {
  return page.evaluate(`(function () {
    var boxes = [];
    document.querySelectorAll('button, input, select, a[href]').forEach(function (e) {
      if (e.type === 'file') return;
      var r = e.getBoundingClientRect();
      if (!r.width || !r.height || getComputedStyle(e).visibility === 'hidden') return;
      if (e.closest('[hidden]') || e.closest('.done')) return;
      boxes.push({ id: e.id || e.className || e.textContent, l: r.left, t: r.top, r: r.right, b: r.bottom });
    });
    var bad = [];
    boxes.forEach(function (a, i) {
      if (a.r - a.l < 44 - 0.01 || a.b - a.t < 44 - 0.01) bad.push(a.id + ' is ' + (a.r - a.l).toFixed(1) + 'x' + (a.b - a.t).toFixed(1));
      for (var j = i + 1; j < boxes.length; j++) {
        var b = boxes[j];
        if (a.l < b.r - 0.01 && b.l < a.r - 0.01 && a.t < b.b - 0.01 && b.t < a.b - 0.01) bad.push(a.id + ' lies on ' + b.id);
      }
    });
    return { count: boxes.length, bad: bad };
  })()`);
}

// --- the run ----------------------------------------------------------------------------------
async function main() {
  if (!existsSync(join(pageDir, 'editor.html'))) throw new Error(`no editor in ${pageDir}: run scripts/web.sh first`);
  mkdirSync(outDir, { recursive: true });
  const server = await startServer();
  const profile = mkdtempSync(join(tmpdir(), 'hangets-editor-'));
  const child = startChromium(profile);
  const cdp = new Cdp(child);
  const base = server.url;
  try {
    await run(cdp, base, server);
  } finally {
    const gone = new Promise((done) => child.once('exit', done));
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch { /* gone already */ }
    server.child.kill();
    await gone;
    await sleep(500);
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    } catch (e) {
      console.log(`note: the browser's profile ${profile} stays (${e.message})`);
    }
  }
}

async function run(cdp, base, server) {
  const page = await cdp.tab();
  const downloads = mkdtempSync(join(tmpdir(), 'hangets-downloads-'));
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  // First, before any page of the test registers the offline copy (a shared link's page does).
  await check('first-load bytes of the game until its menu', async () => {
    const game = await cdp.tab();
    server.sent.length = 0;
    await game.send('Page.navigate', { url: base + '?test=1' });
    await game.waitFor('the game\'s menu', async () => {
      const s = await game.state();
      return s && s.screen === 'menu' && s.frames >= 1 ? s : null;
    }, 60000);
    // The tunes start to come as the program starts, for the menu's music a moment later: not
    // part of what the menu waits for.
    const tunes = server.sent.filter((x) => /sounds\//.test(x.path)).reduce((n, x) => n + x.bytes, 0);
    const gameBytes = server.sent.reduce((n, x) => n + x.bytes, 0) - tunes;
    measures.gameFiles = server.sent.map((x) => `${x.path} ${x.bytes}`);
    await game.close();
    measures.gameFirstLoadBytes = gameBytes;
    return `${gameBytes} bytes (as served, gzip; the tunes, ${tunes} bytes more, come after)`;
  });
  // The bytes a first visit downloads before the editor can be used, beside the game's before
  // its menu: both from a fresh server log, with no cache.
  let editorBytes = 0;
  await check('the editor starts with the level drawn by the game', async () => {
    server.sent.length = 0;
    await openEditor(page, base);
    // As for the game below: the tunes come after, for the tries.
    editorBytes = server.sent.filter((x) => !/sounds\//.test(x.path)).reduce((n, x) => n + x.bytes, 0);
    measures.editorFiles = server.sent.map((x) => `${x.path} ${x.bytes}`);
    measures.editorFirstLoadBytes = editorBytes;
    const text = await editorText(page);
    if (!/<ground /.test(text)) throw new StepError(`a new level holds ${text}`);
    await page.screenshot('editor-1-new-level.png');
    return `${editorBytes} bytes until usable (the game: ${measures.gameFirstLoadBytes} until its menu)`;
  }, page);

  await check('a cannon, a gallows and a man dragged from the palette land where the finger left them', async () => {
    const places = [
      { kind: 'bow', x: 0.44, y: 0.24 },
      { kind: 'hangetsBottom', x: 0.88, y: 0.18 },
      { kind: 'hangetsTop', x: 0.82, y: 0.295 },
      { kind: 'hangman', x: 0.81, y: 0.29 },
    ];
    const rulesSeen = [];
    for (const p of places) {
      const from = await page.centre('#kind-' + p.kind);
      const to = await framePoint(page, p.x, p.y);
      await page.drag(from, to);
      const text = await editorText(page);
      const m = new RegExp(`<${p.kind} x="([-\\d.]+)" y="([-\\d.]+)"`).exec(text);
      if (!m) throw new StepError(`no ${p.kind} after the drag: ${text}`);
      // Within a CSS pixel of the frame (480 px high here is about 0.002 of it).
      const frame = await page.evaluate('window.hangetsEditor.frame()');
      if (Math.abs(Number(m[1]) - p.x) * frame.width > 1.5 || Math.abs(Number(m[2]) - p.y) * frame.height > 1.5)
        throw new StepError(`${p.kind} landed at ${m[1]}, ${m[2]}, not ${p.x}, ${p.y}`);
      await sleep(100);
      rulesSeen.push((await problems(page)).length);
      if (p.kind === 'hangetsTop') await page.screenshot('editor-2-gallows.png');
    }
    // First no cannon and no man; a cannon but no man; ...; with the man nothing is broken.
    if (rulesSeen[rulesSeen.length - 1] !== 0) throw new StepError(`the rules still list ${JSON.stringify(await problems(page))}`);
    const listed = await page.evaluate("document.getElementById('problems').innerText");
    await page.screenshot('editor-3-cannon-gallows-man.png');
    return `rules broken after each: ${rulesSeen.join(', ')}; the list reads "${listed.trim()}"`;
  }, page);

  await check('the rules list every rule broken at once, and undo and redo walk the changes', async () => {
    const before = await editorText(page);
    await page.tapOn('#kind-bow');  // a second cannon, in the middle
    await sleep(150);
    const two = await problems(page);
    if (!two.some((p) => /2 "bow"/.test(p))) throw new StepError(`with two cannons the rules list ${JSON.stringify(two)}`);
    // Men needed above the men there are: a second rule at once.
    // Typed as keys: Backspace and digits reach the field, not the game.
    await page.tapOn('#level-men');
    await page.evaluate("document.getElementById('level-men').focus()");
    await key(page, 'End', 35);
    await key(page, 'Backspace', 8);
    await key(page, '3', 51, '3');
    await key(page, 'Enter', 13, '\r');
    await page.evaluate("document.getElementById('level-men').blur()");
    if ((await page.evaluate("document.getElementById('level-men').value")) !== '3')
      throw new StepError(`typing 3 into men needed gives "${await page.evaluate("document.getElementById('level-men').value")}"`);
    await sleep(150);
    const three = await problems(page);
    if (three.length < 2) throw new StepError(`two broken rules, the list has ${JSON.stringify(three)}`);
    const shownList = await page.evaluate("document.getElementById('problems').innerText");
    await page.screenshot('editor-4-rules-broken.png');
    await page.tapOn('#undo');
    await page.tapOn('#undo');
    await sleep(150);
    if ((await editorText(page)) !== before) throw new StepError(`two undos do not give the level back: ${await editorText(page)}`);
    await page.tapOn('#redo');
    await sleep(150);
    if (!/(<bow [^>]*>.*){2}/.test(await editorText(page))) throw new StepError('redo did not bring the second cannon back');
    await page.tapOn('#undo');
    await sleep(150);
    if ((await editorText(page)) !== before) throw new StepError('undo after redo does not give the level back');
    return `listed: ${shownList.replace(/\s+/g, ' ').trim()}`;
  }, page);

  await check('the beam turns by one handle and sizes by the other', async () => {
    // Picked by its far end, clear of the man who hangs from it and of the post.
    const text = await editorText(page);
    const m = /<hangetsTop x="([-\d.]+)" y="([-\d.]+)" w="([-\d.]+)"/.exec(text);
    await page.tap(await framePoint(page, Number(m[1]) - Number(m[3]) * 0.4, Number(m[2])));
    await sleep(100);
    const handles = await page.evaluate('window.hangetsEditor.handles()');
    const turn = handles.find((h) => h.kind === 'turn'), size = handles.find((h) => h.kind === 'size');
    if (!turn || !size) throw new StepError(`the selection's handles are ${JSON.stringify(handles)}`);
    const centre = await framePoint(page, Number(m[1]), Number(m[2]));
    // A quarter turn clockwise: the handle dragged to straight below the centre.
    await page.drag(turn, { x: centre.x, y: centre.y + 120 });
    const turned = /<hangetsTop [^>]*angle="([-\d.]+)"/.exec(await editorText(page));
    if (!turned || Math.abs(Number(turned[1]) - 90) > 1) throw new StepError(`the beam's angle is ${turned && turned[1]}, not 90`);
    await page.screenshot('editor-4b-beam-turned.png');
    await page.tapOn('#undo');
    await sleep(150);
    if ((await editorText(page)) !== text) throw new StepError('undo did not turn the beam back');
    // The corner handle: dragged out by 40 px each way, the beam grows by 80 px each way.
    const before = (await page.evaluate('window.hangetsEditor.handles()')).find((h) => h.kind === 'size');
    await page.drag(before, { x: before.x + 40, y: before.y - 40 });
    const sized = /<hangetsTop [^>]*w="([-\d.]+)" h="([-\d.]+)"/.exec(await editorText(page));
    const frame = await page.evaluate('window.hangetsEditor.frame()');
    const grown = [Number(sized[1]) * frame.width, Number(sized[2]) * frame.height];
    await page.tapOn('#undo');
    await sleep(150);
    if ((await editorText(page)) !== text) throw new StepError('undo did not size the beam back');
    // The handle stands a finger away from a thin beam's middle: its box is that far out.
    if (grown[0] < 80 || grown[1] < 80) throw new StepError(`the beam is ${grown[0].toFixed(0)}x${grown[1].toFixed(0)} px after the drag`);
    return `turned to ${turned[1]} degrees, sized to ${grown.map((v) => v.toFixed(0)).join('x')} px, both undone`;
  }, page);

  // --- a try, its win and the share -------------------------------------------------------------
  let link = null;
  await check('"试玩" plays the level in the page and touches win it', async () => {
    await page.tapOn('#try');
    const s0 = await page.waitFor('the try to start', async () => {
      const s = await page.state();
      return s && s.screen === 'game' && s.fromEditor && s.launcher ? s : null;
    });
    // Level 1's stored shot from the cannon, as the browser test aims it; fired again until the
    // man is saved (the ammo never runs out; his swing is his own).
    const plan = readFileSync(join(repo, 'tests/data/plans/level_01.plan'), 'utf8').split('\n').find((l) => /^\d/.test(l)).split(/\s+/).map(Number);
    const ends = readFileSync(join(repo, 'assets/a_1.png')).readUInt32BE(20) + readFileSync(join(repo, 'assets/a_3.png')).readUInt32BE(20);
    const canvas = await page.evaluate("(function () { var r = document.getElementById('canvas').getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; })()");
    const scale = canvas.height / s0.layout[1];
    const power = Math.min(1, Math.max(0.3, (plan[2] - ends) / 144));
    const length = power * s0.layout[1] * 0.3 + ends;
    const a = (plan[1] * Math.PI) / 180;
    const aim = { x: canvas.left + (s0.launcher[0] + length * Math.cos(a)) * scale, y: canvas.top + canvas.height - (s0.launcher[1] + length * Math.sin(a)) * scale };
    let shots = 0;
    let s = s0;
    for (let i = 0; i < 12 && s.savedLeft > 0; ++i) {
      await page.tap(aim);
      shots++;
      await sleep(1500);
      s = await page.state();
    }
    if (s.savedLeft > 0) throw new StepError(`${shots} shots saved nobody (state ${JSON.stringify(s)})`);
    s = await page.waitFor('the complete window', async () => {
      const t = await page.state();
      return t && t.window === 'complete' ? t : null;
    });
    await page.screenshot('editor-5-try-won.png');
    return `won with ${shots} shot(s), score ${s.score}`;
  }, page);

  await check('the complete window\'s "返回编辑" leads to the edit view, and "分享" is enabled only for the won level', async () => {
    // The window stands in the middle of the screen, half its width and height; its way back
    // is alone on the lower of its two rows of buttons (再玩一次 and 回放 above it), in the
    // middle, 0.19 up the window.
    const canvas = await page.evaluate("(function () { var r = document.getElementById('canvas').getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; })()");
    await page.tap({ x: canvas.left + canvas.width * 0.5, y: canvas.top + canvas.height * (1 - (0.25 + 0.5 * 0.19)) });
    await shown(page);
    if (await page.evaluate('window.hangetsEditor.trying()')) throw new StepError('the page still shows the try');
    await sleep(300);
    const disabled = await page.evaluate("document.getElementById('share').disabled");
    const record = await page.evaluate('window.hangetsEditor.record()');
    if (disabled) throw new StepError(`"分享" stays disabled after the win (proof ${JSON.stringify(record.proof)})`);
    await page.tapOn('#share');
    link = await page.waitFor('the link', async () => (await page.evaluate("document.getElementById('share-link').value")) || null);
    const level = (await decodeLevel(link)).toString();
    if (level !== (await editorText(page))) throw new StepError('the link carries another level');
    // The proof is the win's script, headed by the command it is meant for, with its seed.
    const proof = (await decodeProof(link)).toString();
    if (proof !== record.proof.script || !/^# hangets .*--seed \d+/m.test(proof) || !/ up /.test(proof))
      throw new StepError(`the link's proof reads:\n${proof}`);
    writeFileSync(join(outDir, 'editor-proof.txt'), proof);
    await page.screenshot('editor-6-shared.png');
    return `a ${link.length}-character link`;
  }, page);

  // The proof was made on the editor's canvas; the window that watches it may be of any size.
  for (const [w, h, mobile] of [[1280, 720, false], [844, 390, true]]) {
    await check(`the shared link, opened in a new tab at ${w}x${h}, replays the proof to a won end`, async () => {
      if (!link) throw new StepError('no link was made');
      const viewer = await cdp.tab(w, h, mobile);
      await viewer.send('Page.navigate', { url: link });
      const watch = await viewer.waitFor('the choice to watch the proof', () => viewer.centre('#watch-proof'), 60000);
      await viewer.screenshot(`editor-7a-link-offers-play-or-proof-${w}x${h}.png`);
      await viewer.tap(watch);
      const end = await viewer.waitFor('the proof to end won', async () => {
        const s = await viewer.state();
        return s && s.window === 'complete' ? s : null;
      }, 90000);
      await viewer.screenshot(`editor-7b-proof-won-${w}x${h}.png`);
      await viewer.close();
      return `won at frame ${end.frames}, score ${end.score}`;
    }, page);
  }

  await check('a change after the win takes the share away, and undoing it gives it back', async () => {
    await page.tapOn('#kind-crate');
    await sleep(200);
    if (!(await page.evaluate("document.getElementById('share').disabled"))) throw new StepError('"分享" stays enabled for a level changed since its win');
    await page.tapOn('#undo');
    await sleep(200);
    if (await page.evaluate("document.getElementById('share').disabled")) throw new StepError('"分享" stays disabled with the won level back');
  }, page);

  // --- kept, exported, imported -------------------------------------------------------------------
  await check('the level is kept across a reload, and exported as a file the game reads', async () => {
    const text = await editorText(page);
    await sleep(500);  // the save follows a change within a third of a second
    await openEditor(page, base);
    if ((await editorText(page)) !== text) throw new StepError(`after a reload the editor holds ${await editorText(page)}`);
    await page.tapOn('#export');
    const file = await page.waitFor('the download', async () => {
      const names = readdirSync(downloads).filter((n) => n.endsWith('.xml'));
      return names.length ? join(downloads, names[0]) : null;
    });
    const exported = readFileSync(file, 'utf8').trim();
    if (exported !== text) throw new StepError(`the exported file holds ${exported}`);
    if (!nativeBin) return `${exported.length} bytes`;
    // The desktop game plays it as a level file.
    const dump = join(downloads, 'state.json');
    try {
      execFileSync(nativeBin, ['--headless', '--frames', '30', '--level-file', file, '--data-dir', join(downloads, 'data'), '--dump-state', dump],
        { stdio: ['ignore', 'pipe', 'pipe'], timeout: 60000 });
    } catch (e) {
      throw new StepError(`hangets --level-file refuses the exported file: ${e.stderr || e.message}`);
    }
    const state = JSON.parse(readFileSync(dump, 'utf8'));
    if (state.screen !== 'game' || state.custom !== true) throw new StepError(`hangets --level-file shows ${JSON.stringify(state)}`);
    return `${exported.length} bytes, played by hangets --level-file`;
  }, page);

  await check('levels are listed, named, opened and deleted (a second tap deletes)', async () => {
    const first = await editorText(page);
    const names = () => page.evaluate("Array.from(document.querySelectorAll('#levels button .name')).map(function (b) { return b.textContent; })");
    await page.tapOn('#new-level');
    await page.waitFor('a second level', async () => ((await names()).length === 2 ? true : null));
    if ((await editorText(page)) === first) throw new StepError('the new level is the old one');
    await page.tapOn('#level-name');
    await page.evaluate("document.getElementById('level-name').select()");
    await page.send('Input.insertText', { text: '第二关' });
    await page.evaluate("document.getElementById('level-name').dispatchEvent(new Event('change'))");
    await page.waitFor('the name in the list', async () => ((await names()).includes('第二关') ? true : null));
    // The first level, by its place in the list (the newest change first), comes back as it was.
    const list = await names();
    const other = list.findIndex((n) => n !== '第二关');
    await page.tapOn(`#levels li:nth-child(${other + 1}) button`);
    await page.waitFor('the first level', async () => ((await editorText(page)) === first ? true : null));
    // Delete the second: open it, one tap arms, the second deletes.
    await page.tapOn(`#levels li:nth-child(${(await names()).indexOf('第二关') + 1}) button`);
    await page.waitFor('the second level', async () => ((await editorText(page)) !== first ? true : null));
    await page.tapOn('#delete-level');
    await sleep(200);
    if ((await names()).length !== 2) throw new StepError('one tap deleted the level');
    await page.tapOn('#delete-level');
    await page.waitFor('one level left', async () => ((await names()).length === 1 ? true : null));
    await page.waitFor('the first level open again', async () => ((await editorText(page)) === first ? true : null));
    return `listed ${list.join(', ')}`;
  }, page);

  await check('a file the reader refuses is named with its reason and changes nothing', async () => {
    const text = await editorText(page);
    const count = await page.evaluate("document.querySelectorAll('#levels li').length");
    const bad = join(outDir, 'broken-level.xml');
    writeFileSync(bad, "<level arrows='3'><crate x='0.5' y='0.5' w='0' h='1'/></level>");
    const { root } = await page.send('DOM.getDocument');
    const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#import-file' });
    await page.send('DOM.setFileInputFiles', { nodeId, files: [bad] });
    const note = await page.waitFor('the refusal', async () => {
      const t = await page.evaluate("document.getElementById('library-note').textContent");
      return /crate 1: "w" is 0/.test(t) ? t : null;
    });
    if ((await editorText(page)) !== text) throw new StepError('the refused file changed the level');
    if ((await page.evaluate("document.querySelectorAll('#levels li').length")) !== count) throw new StepError('the refused file was kept');
    rmSync(bad);
    return note;
  }, page);

  await check('a level\'s link opened in the editor comes in as a new level of the author\'s, without the proof', async () => {
    if (!link) throw new StepError('no link was made');
    const text = (await decodeLevel(link)).toString();
    const count = await page.evaluate("document.querySelectorAll('#levels li').length");
    await page.send('Page.navigate', { url: base + 'editor.html?test=1' + link.slice(link.indexOf('#')) });
    await page.waitFor('the linked level', async () => {
      const r = await page.evaluate('window.hangetsEditorReady === true && window.hangetsEditor.record()');
      return r && r.name === '链接中的关卡' ? r : null;
    }, 60000);
    if ((await editorText(page)) !== text) throw new StepError(`the editor holds ${await editorText(page)}`);
    if (!(await page.evaluate("document.getElementById('share').disabled"))) throw new StepError('the linked level can be shared before it is won here');
    if ((await page.evaluate("document.querySelectorAll('#levels li').length")) !== count + 1) throw new StepError('the linked level is not kept beside the others');
    if (await page.evaluate("location.hash")) throw new StepError('the fragment stays: a reload would bring the level in again');
  }, page);

  for (const [w, h, mobile] of [[844, 390, true], [640, 360, true], [1280, 720, false]]) {
    await check(`every control is 44 px or more and none lies on another at ${w}x${h}`, async () => {
      await page.send('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 1, mobile });
      await sleep(400);
      // With an element selected, so its fields show too.
      const text = await editorText(page);
      const m = /<bow x="([-\d.]+)" y="([-\d.]+)"/.exec(text);
      await page.tap(await framePoint(page, Number(m[1]), Number(m[2])));
      await sleep(150);
      const r = await touchRule(page);
      await page.screenshot(`editor-controls-${w}x${h}.png`);
      if (r.bad.length) throw new StepError(r.bad.join('; '));
      return `${r.count} controls`;
    }, page);
  }
  // The page's texts follow the game's language: in English no control is left without its
  // text or in Chinese, and the longer words still keep the touch rule on the smallest screen.
  await check('in English every control reads English and the touch rule holds at 640x360', async () => {
    await page.evaluate("localStorage.setItem('hangets.lang', 'en')");
    await page.send('Emulation.setDeviceMetricsOverride', { width: 640, height: 360, deviceScaleFactor: 1, mobile: true });
    try {
      await openEditor(page, base);
      const text = await editorText(page);
      const m = /<bow x="([-\d.]+)" y="([-\d.]+)"/.exec(text);
      await page.tap(await framePoint(page, Number(m[1]), Number(m[2])));  // its fields show too
      await sleep(150);
      const seen = await page.evaluate(`(function () {
        var texts = [], over = [];
        document.querySelectorAll('button, h1, h2, label span, p.note').forEach(function (e) {
          // The author's own level names are theirs, in any language.
          if (e.closest('[hidden]') || e.closest('#levels') || e.closest('.done')) return;
          if (e.matches('p.note') && !e.textContent) return;  // a note with nothing to say yet
          texts.push(e.textContent);
          // A word too long for its button runs out of it.
          if (e.tagName === 'BUTTON' && e.scrollWidth > e.clientWidth + 1) over.push(e.textContent);
        });
        return { lang: document.documentElement.lang, title: document.title, texts: texts, over: over };
      })()`);
      const bad = seen.texts.filter((t) => !t.trim() || /undefined|null/.test(t) || /[\u4e00-\u9fff]/.test(t));
      if (seen.lang !== 'en' || bad.length) throw new StepError(`lang ${seen.lang}; texts not in English: ${JSON.stringify(bad)}`);
      if (seen.over.length) throw new StepError(`texts wider than their buttons: ${JSON.stringify(seen.over)}`);
      const r = await touchRule(page);
      await page.screenshot('editor-en-640x360.png');
      if (r.bad.length) throw new StepError(r.bad.join('; '));
      return `${seen.texts.length} texts ("${seen.title}"), ${r.count} controls`;
    } finally {
      await page.evaluate("localStorage.removeItem('hangets.lang')");
      await page.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
      await openEditor(page, base);
    }
  }, page);
  await check('a phone held upright is asked to turn sideways', async () => {
    await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
    await sleep(400);
    const shown = await page.evaluate("getComputedStyle(document.getElementById('rotate')).display");
    await page.screenshot('editor-upright.png');
    await page.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
    await sleep(400);
    const hidden = await page.evaluate("getComputedStyle(document.getElementById('rotate')).display");
    if (shown !== 'flex' || hidden !== 'none') throw new StepError(`the prompt shows ${shown} upright and ${hidden} sideways`);
  }, page);
  await page.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });

  // Last: the offline copy the shared link's page installed also holds the editor.
  await check('without a network the editor opens from the offline copy', async () => {
    const controlled = await page.evaluate("navigator.serviceWorker.ready.then(function (r) { return !!r.active; })");
    if (!controlled) throw new StepError('no offline copy was installed');
    const stopped = new Promise((done) => server.child.once('exit', done));
    server.child.kill();
    await stopped;
    const text = await editorText(page);
    await openEditor(page, base);
    if ((await editorText(page)) !== text) throw new StepError('offline, the editor holds another level');
  }, page);

  writeFileSync(join(outDir, 'editor-measures.json'), JSON.stringify(measures, null, 1));
  rmSync(downloads, { recursive: true, force: true });
}

main().then(() => {
  console.log(failures ? `editor test: ${failures} failed` : 'editor test: all passed');
  process.exit(failures ? 1 : 0);
}, (e) => {
  console.error(`editor test: ${e.stack || e.message}`);
  process.exit(1);
});
