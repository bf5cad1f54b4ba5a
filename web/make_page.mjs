// Makes the page's folder from the linked program and the page's own files:
//   node web/make_page.mjs --out PAGE --program DIR --web DIR --assets DIR --later "a;b"
//        --icons "SRC=NAME;..." --licences "SRC=NAME;..."
// - the program's files (index.js, index.wasm, index.data) and the files the page fetches
//   later (the tunes) get a hash of their content in their name (index.3f2a9c81d0.wasm), so
//   a server may keep them for good; index.html names them (the "build" block page.js reads);
// - sw.js, the service worker, gets the list of every file the game needs and a cache name
//   made from a hash of all of them: a new build is a new cache;
// - the icons, the manifest, the style and the page's script are copied as they are, and the
//   licence texts go beside the page (licences/), outside the game's data.
// Prints the page's files with their sizes, and their total gzipped.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join } from 'node:path';
import { gzipSync } from 'node:zlib';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const need of ['out', 'program', 'web', 'assets']) {
  if (!args[need]) {
    console.error(`make_page: --${need} is missing`);
    process.exit(2);
  }
}
const list = (text) => (text || '').split(';').filter(Boolean);
const pairs = (text) => list(text).map((p) => p.split('='));
const out = args.out;
const hashOf = (data) => createHash('sha256').update(data).digest('hex');

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

const cached = [];  // the files the service worker keeps, as the page names them
function put(name, data) {
  mkdirSync(dirname(join(out, name)), { recursive: true });
  writeFileSync(join(out, name), data);
  cached.push(name);
}
function hashed(name, data) {
  const ext = extname(name);
  const named = `${name.slice(0, -ext.length)}.${hashOf(data).slice(0, 10)}${ext}`;
  put(named, data);
  return named;
}

const build = { files: {}, later: {} };
for (const f of ['index.js', 'index.wasm', 'index.data']) build.files[f] = hashed(f, readFileSync(join(args.program, f)));
for (const f of list(args.later)) build.later[f] = hashed(f, readFileSync(join(args.assets, f)));

for (const f of ['page.js', 'common.js', 'style.css', 'manifest.webmanifest', 'editor.js', 'editor.css']) put(f, readFileSync(join(args.web, f)));
// The tab's icon is part of the page; the home screen's icons are taken once, at install.
for (const [src, name] of pairs(args.icons)) {
  if (name === 'icon-32.png') put(name, readFileSync(src));
  else writeFileSync(join(out, name), readFileSync(src));
}

const shell = readFileSync(join(args.web, 'shell.html'), 'utf8');
if (!shell.includes('{{{ BUILD }}}')) throw new Error('web/shell.html has no {{{ BUILD }}} to fill');
// JSON inside <script>: "</" would end the element early.
const buildBlock = JSON.stringify(build).replace(/<\//g, '<\\/');
put('index.html', shell.replace('{{{ BUILD }}}', buildBlock));
// The level editor: the same program and data, its own page.
const editorShell = readFileSync(join(args.web, 'editor.html'), 'utf8');
if (!editorShell.includes('{{{ BUILD }}}')) throw new Error('web/editor.html has no {{{ BUILD }}} to fill');
put('editor.html', editorShell.replace('{{{ BUILD }}}', buildBlock));

// The cache's name covers every file's name and content.
const all = createHash('sha256');
for (const name of [...cached].sort()) all.update(name + '\0').update(readFileSync(join(out, name))).update('\0');
const cacheName = 'hangets-' + all.digest('hex').slice(0, 16);
const worker = readFileSync(join(args.web, 'sw.js'), 'utf8');
if (!worker.includes('/* BUILD */')) throw new Error('web/sw.js has no /* BUILD */ line to fill');
writeFileSync(join(out, 'sw.js'), worker.replace('/* BUILD */',
  `const CACHE = ${JSON.stringify(cacheName)};\nconst FILES = ${JSON.stringify(cached)};`));

for (const [src, name] of pairs(args.licences)) {
  mkdirSync(join(out, 'licences'), { recursive: true });
  copyFileSync(src, join(out, 'licences', name));
}

// What a first visit downloads, file by file.
let total = 0;
const rows = [];
(function walk(dir) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else {
      const size = statSync(p).size, zipped = /\.(png|mp3)$/.test(p) ? size : gzipSync(readFileSync(p), { level: 9 }).length;
      if (!p.includes('/licences/')) total += zipped;
      rows.push(`  ${p.slice(out.length + 1).padEnd(34)} ${String(size).padStart(9)} ${String(zipped).padStart(9)} gzipped`);
    }
  }
})(out);
console.log(`make_page: ${basename(out)}/ in ${cacheName}\n${rows.join('\n')}\n  all the game's files, gzipped: ${total} bytes`);
