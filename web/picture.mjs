// One picture for the page's data: reduced to a palette of at most 256 colours (pngquant)
// where nobody can see the difference, else kept as it is.
//   node web/picture.mjs SOURCE.png OUT.png REPORT_DIR [NAME]
// "Cannot see" is measured, not assumed: the reduced picture must stay within MIN_PSNR of
// the original (alpha-weighted colour and alpha, over every pixel). REPORT_DIR gets, for
// people to look at, NAME.png with the original, the reduced picture and their difference
// (times 8) side by side, and NAME.txt with the figures.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { decodePng, encodePng } from './png.mjs';

// 40 dB is where a careful look at a still picture starts to find differences; the game's
// pictures move, are scaled and mostly much smaller on screen than in their file.
const MIN_PSNR = 42;

const [source, out, reportDir, name = source.replace(/.*\//, '')] = process.argv.slice(2);
if (!source || !out || !reportDir) {
  console.error('usage: node web/picture.mjs SOURCE.png OUT.png REPORT_DIR [NAME]');
  process.exit(2);
}
mkdirSync(dirname(out), { recursive: true });
mkdirSync(reportDir, { recursive: true });

function compare(a, b) {
  let squares = 0, worst = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    const aa = a.rgba[i + 3], ba = b.rgba[i + 3];
    for (let c = 0; c < 3; ++c) {
      const d = (a.rgba[i + c] * aa - b.rgba[i + c] * ba) / 255;
      squares += d * d;
      worst = Math.max(worst, Math.abs(d));
    }
    const d = aa - ba;
    squares += d * d;
    worst = Math.max(worst, Math.abs(d));
  }
  const mse = squares / a.rgba.length;
  return { psnr: mse === 0 ? Infinity : 10 * Math.log10((255 * 255) / mse), worst };
}

function sideBySide(a, b) {
  const gap = 8, w = a.width * 3 + gap * 2, h = a.height;
  const rgba = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < a.width; ++x) {
      const s = (y * a.width + x) * 4;
      const put = (col, px) => rgba.set(px, (y * w + col * (a.width + gap) + x) * 4);
      put(0, a.rgba.subarray(s, s + 4));
      put(1, b.rgba.subarray(s, s + 4));
      const diff = [0, 1, 2].map((c) => Math.min(255, 8 * Math.abs(a.rgba[s + c] * a.rgba[s + 3] - b.rgba[s + c] * b.rgba[s + 3]) / 255));
      put(2, [...diff, 255]);
    }
  }
  return encodePng({ width: w, height: h, rgba });
}

const original = decodePng(readFileSync(source), source);
const tmp = out + '.quant.png';
rmSync(tmp, { force: true });
let verdict = 'kept (pngquant found no smaller palette picture)';
let chosen = source;
let figures = null;
try {
  // Fixed options and no random dithering seed: the same picture gives the same bytes.
  execFileSync('pngquant', ['--speed', '1', '--strip', '--skip-if-larger', '--quality', '80-100', '--output', tmp, '--', source], { stdio: ['ignore', 'ignore', 'pipe'] });
  const reduced = decodePng(readFileSync(tmp), tmp);
  figures = compare(original, reduced);
  writeFileSync(join(reportDir, name.replace(/\//g, '_')), sideBySide(original, reduced));
  if (figures.psnr >= MIN_PSNR) {
    chosen = tmp;
    verdict = 'palette';
  } else {
    verdict = `kept (palette picture at ${figures.psnr.toFixed(1)} dB, under ${MIN_PSNR})`;
  }
} catch (e) {
  // pngquant's 98 and 99: not smaller, or not within the quality asked for.
  if (e.status !== 98 && e.status !== 99) throw new Error(`pngquant failed on ${source}: ${e.stderr || e.message}`);
}
copyFileSync(chosen, out);
rmSync(tmp, { force: true });
const before = statSync(source).size, after = statSync(out).size;
const line = `${name}\t${before}\t${after}\t${figures ? figures.psnr.toFixed(1) : '-'}\t${figures ? figures.worst.toFixed(0) : '-'}\t${verdict}\n`;
writeFileSync(join(reportDir, name.replace(/\//g, '_') + '.txt'), line);
