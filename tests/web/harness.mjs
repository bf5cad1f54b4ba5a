// What both browser tests stand on: their options, the page's server, the browser's flags and
// the DevTools connection.
import { spawn } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const argv = process.argv.slice(2);
// `--name value` from the command line, or `def`.
export function opt(name, def) {
  const i = argv.indexOf('--' + name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : def;
}
export const pageDir = resolve(opt('page', join(repo, 'build-web/page')));
export const outDir = resolve(opt('out', join(repo, 'build-web/test-output')));
export const chromiumBin = opt('chromium', '/usr/bin/chromium');
export const W = 1280, H = 720;  // the page's CSS size, also the native run's window

// Headless Chromium on the software renderer, driven over --remote-debugging-pipe, with
// `profile` as its user data folder.
export function chromiumFlags(profile) {
  const flags = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    `--user-data-dir=${profile}`, '--remote-debugging-pipe', `--window-size=${W},${H}`, '--mute-audio', 'about:blank',
  ];
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');  // root has no sandbox
  return flags;
}

// The page's server (scripts/web-serve.mjs under `repo`) on `dir`; `sent` collects what it
// answered (status, body bytes, path), so a test can count what a visit really downloaded.
export function startPageServer(repo, dir, port = 0) {
  return new Promise((resolveServer, reject) => {
    const child = spawn(process.execPath, [join(repo, 'scripts/web-serve.mjs'), dir, String(port), '--log'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const server = { child, url: null, sent: [] };
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n')) {
        const line = text.slice(0, end);
        text = text.slice(end + 1);
        const sent = /^sent (\d+) (\d+) (.*)$/.exec(line);
        if (sent) server.sent.push({ status: Number(sent[1]), bytes: Number(sent[2]), path: sent[3] });
        const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(line);
        if (m && !server.url) {
          server.url = m[1];
          resolveServer(server);
        }
      }
    });
    child.on('exit', (code) => { if (!server.url) reject(new Error(`the page server stopped (status ${code})`)); });
  });
}

export function stopPageServer(server) {
  return new Promise((done) => {
    if (server.child.exitCode !== null) return done();
    server.child.once('exit', () => done());
    server.child.kill();
  });
}

// The Chrome DevTools protocol over Chromium's --remote-debugging-pipe (file descriptors 3
// and 4 of the child, messages ended by a NUL byte).
export class CdpPipe {
  constructor(child) {
    this.toBrowser = child.stdio[3];
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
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
          for (const l of this.listeners) l(msg.method, msg.params, msg.sessionId);
        }
      }
    });
    // A browser that stopped answers nothing more: every command waiting fails at once.
    child.on('exit', (code) => {
      for (const { fail } of this.pending.values()) fail(new Error(`chromium stopped (status ${code})`));
      this.pending.clear();
    });
  }
  // One command, to a tab's session or (without one) to the browser.
  send(method, params = {}, session) {
    const id = this.next++;
    const msg = { id, method, params };
    if (session) msg.sessionId = session;
    this.toBrowser.write(JSON.stringify(msg) + '\0');
    return new Promise((ok, fail) => this.pending.set(id, { ok, fail, method }));
  }
  // Hears every event: (method, params, sessionId).
  on(fn) { this.listeners.push(fn); }
}
