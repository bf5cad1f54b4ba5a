#!/usr/bin/env node
// Links that carry a level: the page plays the level text in its address's fragment,
// #level=<the text, raw deflate, base64url without padding>; a link the editor shares also
// carries the author's winning play, &proof=<its --script text, packed the same way>.
//   node web/level_link.mjs FILE [--proof SCRIPT]  prints the fragment for the level file FILE
//                                                  (and the play in the script file SCRIPT)
//   node web/level_link.mjs --decode FRAGMENT      writes the level text a fragment (or a whole
//                                                  link) carries to stdout, unpacked as the page does
//   node web/level_link.mjs --decode-proof FRAGMENT  the same for the proof
import { readFileSync } from 'node:fs';
import { deflateRawSync, constants } from 'node:zlib';

const packed = (bytes) => deflateRawSync(bytes, { level: constants.Z_BEST_COMPRESSION }).toString('base64url');

export function encodeLevel(bytes, proof = null) {
  return '#level=' + packed(bytes) + (proof === null ? '' : '&proof=' + packed(proof));
}

// The page's way: base64url, then the browser's DecompressionStream.
export async function decodeLevel(link, key = 'level') {
  const hash = link.includes('#') ? link.slice(link.indexOf('#') + 1) : link;
  const packed = new URLSearchParams(hash).get(key);
  if (packed === null) throw new Error(`no ${key}= in the fragment`);
  if (!/^[A-Za-z0-9_-]+$/.test(packed)) throw new Error('not base64url');
  const stream = new Blob([Buffer.from(packed, 'base64url')]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return Buffer.from(await new Response(stream).arrayBuffer());
}

export const decodeProof = (link) => decodeLevel(link, 'proof');

async function main(args) {
  if (args.length === 2 && (args[0] === '--decode' || args[0] === '--decode-proof')) {
    process.stdout.write(await decodeLevel(args[1], args[0] === '--decode' ? 'level' : 'proof'));
    return 0;
  }
  const withProof = args.length === 3 && args[1] === '--proof';
  if ((args.length !== 1 && !withProof) || args[0].startsWith('-')) {
    process.stderr.write('usage: node web/level_link.mjs FILE [--proof SCRIPT] | --decode FRAGMENT | --decode-proof FRAGMENT\n');
    return 2;
  }
  const read = (file) => {
    try {
      return readFileSync(file);
    } catch (e) {
      process.stderr.write(`level_link: cannot read '${file}': ${e.message}\n`);
      return null;
    }
  };
  const bytes = read(args[0]);
  const proof = withProof ? read(args[2]) : null;
  if (bytes === null || (withProof && proof === null)) return 1;
  process.stdout.write(encodeLevel(bytes, proof) + '\n');
  return 0;
}

if (import.meta.url === `file://${process.argv[1]}` || process.argv[1]?.endsWith('level_link.mjs')) {
  main(process.argv.slice(2)).then((code) => { process.exitCode = code; }, (e) => {
    process.stderr.write(`level_link: ${e.message}\n`);
    process.exitCode = 1;
  });
}
