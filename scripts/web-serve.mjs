// Serves the browser page on 127.0.0.1 only, gzip-compressed where the browser accepts it.
//   node scripts/web-serve.mjs <folder> [port]      port 0 picks a free one
// Prints "serving <folder> at http://127.0.0.1:<port>/" once it listens.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] ?? 8080);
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
  '.ico': 'image/x-icon',
};
const gzipped = new Map();  // path -> { mtime, body }

async function body(path, mtimeMs) {
  const known = gzipped.get(path);
  if (known && known.mtime === mtimeMs) return known.body;
  const zipped = gzipSync(await readFile(path), { level: 9 });
  gzipped.set(path, { mtime: mtimeMs, body: zipped });
  return zipped;
}

const server = createServer(async (req, res) => {
  try {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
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
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'Vary': 'Accept-Encoding',
    };
    let data;
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      data = await body(file, info.mtimeMs);
      headers['Content-Encoding'] = 'gzip';
    } else {
      data = await readFile(file);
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
