// Serves the browser page on 127.0.0.1 only, gzip-compressed where the browser accepts it.
//   node scripts/web-serve.mjs <folder> [port]      port 0 picks a free one
// Prints "serving <folder> at http://127.0.0.1:<port>/" once it listens; with --log, also a
// line "sent <status> <bytes> <path>" for every answer (the browser test counts a visit's bytes).
//
// Caching: every answer has an ETag (a hash of the file), and a request that names the one
// the browser holds (If-None-Match) gets 304 without the body. Files whose name carries a
// hash of their content (index.3f2a9c81d0.wasm: the build names them so) never change, so
// they are kept for a year; everything else (index.html, page.js, sw.js, ...) is checked
// again at every use.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';

const logging = process.argv.includes('--log');
const [folder, portArg] = process.argv.slice(2).filter((a) => a !== '--log');
const root = resolve(folder || '.');
const port = Number(portArg ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.mp3': 'audio/mpeg',
  '.txt': 'text/plain; charset=utf-8',
  '.ico': 'image/x-icon',
};
// Already compressed: gzip would only cost time.
const stored = new Set(['.png', '.mp3']);
const hashedName = /\.[0-9a-f]{10,}\.[a-z0-9]+$/;

const files = new Map();  // path -> { mtime, size, etag, plain, gzipped }

async function load(path, info) {
  const known = files.get(path);
  if (known && known.mtime === info.mtimeMs && known.size === info.size) return known;
  const plain = await readFile(path);
  const etag = '"' + createHash('sha256').update(plain).digest('base64url').slice(0, 22) + '"';
  const entry = { mtime: info.mtimeMs, size: info.size, etag, plain, gzipped: null };
  files.set(path, entry);
  return entry;
}

// If-None-Match holds one or more tags, or *.
function matches(header, etag) {
  if (!header) return false;
  if (header.trim() === '*') return true;
  return header.split(',').some((t) => t.trim().replace(/^W\//, '') === etag);
}

const server = createServer(async (req, res) => {
  if (logging) {
    let sent = 0;
    const write = res.write.bind(res), end = res.end.bind(res);
    res.write = (chunk, ...rest) => { if (chunk) sent += chunk.length; return write(chunk, ...rest); };
    res.end = (chunk, ...rest) => { if (chunk && typeof chunk !== 'function') sent += chunk.length; return end(chunk, ...rest); };
    res.on('finish', () => console.log(`sent ${res.statusCode} ${sent} ${req.url.split(/[?#]/)[0]}`));
  }
  try {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { 'Allow': 'GET, HEAD' }).end();
      return;
    }
    let path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    const info = await stat(file).catch(() => null);
    if (!info || !info.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' }).end('not found\n');
      return;
    }
    const entry = await load(file, info);
    const ext = extname(file);
    const headers = {
      'Content-Type': types[ext] || 'application/octet-stream',
      'Cache-Control': hashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': entry.etag,
      'Last-Modified': new Date(info.mtimeMs).toUTCString(),
      'Vary': 'Accept-Encoding',
    };
    if (matches(req.headers['if-none-match'], entry.etag)) {
      res.writeHead(304, headers).end();
      return;
    }
    let data = entry.plain;
    if (!stored.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      entry.gzipped ??= gzipSync(entry.plain, { level: 9 });
      data = entry.gzipped;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = data.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : data);
  } catch (e) {
    res.writeHead(500, { 'Content-Type': 'text/plain' }).end(String(e) + '\n');
  }
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
