#!/usr/bin/env node
// Links that carry a level: the page plays the level text in its address's fragment,
// #level=<the text, raw deflate, base64url without padding>.
//   node web/level_link.mjs FILE              prints the fragment for the level file FILE
//   node web/level_link.mjs --decode FRAGMENT writes the level text a fragment (or a whole
//                                             link) carries to stdout, unpacked as the page does
import { readFileSync } from 'node:fs';
import { deflateRawSync, constants } from 'node:zlib';

export function encodeLevel(bytes) {
  return '#level=' + deflateRawSync(bytes, { level: constants.Z_BEST_COMPRESSION }).toString('base64url');
}

// The page's way: base64url, then the browser's DecompressionStream.
export async function decodeLevel(link) {
  const hash = link.includes('#') ? link.slice(link.indexOf('#') + 1) : link;
  const packed = new URLSearchParams(hash).get('level');
  if (packed === null) throw new Error('no level= in the fragment');
  if (!/^[A-Za-z0-9_-]+$/.test(packed)) throw new Error('not base64url');
  const stream = new Blob([Buffer.from(packed, 'base64url')]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return Buffer.from(await new Response(stream).arrayBuffer());
}

async function main(args) {
  if (args.length === 2 && args[0] === '--decode') {
    process.stdout.write(await decodeLevel(args[1]));
    return 0;
  }
  if (args.length !== 1 || args[0].startsWith('-')) {
    process.stderr.write('usage: node web/level_link.mjs FILE | --decode FRAGMENT\n');
    return 2;
  }
  let bytes;
  try {
    bytes = readFileSync(args[0]);
  } catch (e) {
    process.stderr.write(`level_link: cannot read '${args[0]}': ${e.message}\n`);
    return 1;
  }
  process.stdout.write(encodeLevel(bytes) + '\n');
  return 0;
}

if (import.meta.url === `file://${process.argv[1]}` || process.argv[1]?.endsWith('level_link.mjs')) {
  main(process.argv.slice(2)).then((code) => { process.exitCode = code; }, (e) => {
    process.stderr.write(`level_link: ${e.message}\n`);
    process.exitCode = 1;
  });
}
