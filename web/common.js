// What the game's page and the editor both need, loaded by both before their own script: the
// game's language, whether WebGL works, and the levels and proofs in a link's fragment (raw
// deflate, then base64url, as web/level_link.mjs writes them).
'use strict';

// The language the game last showed ('zh' or 'en'): the game (app/WebHost.cpp) writes it
// whenever it is set or changed. null until then, and without storage (a private window may
// refuse it): the pages speak Chinese then, whatever the browser's language.
window.hangetsLanguage = function () {
  try {
    var code = localStorage.getItem('hangets.lang');
    return code === 'zh' || code === 'en' ? code : null;
  } catch (e) {
    return null;
  }
};

// Whether this browser gives a canvas WebGL at all: without it the game draws nothing, and
// each page says so in its own words instead of loading the program.
window.hangetsWebglWorks = function () {
  try {
    var c = document.createElement('canvas');
    return !!(c.getContext('webgl') || c.getContext('experimental-webgl'));
  } catch (e) {
    return false;
  }
};

window.hangetsLinks = (function () {
  // A level text or a proof is a few kilobytes: more than this unpacked is no level of this
  // game, and unpacking stops there, so a small link cannot make the page fill its memory.
  var MAX_BYTES = 65536;

  function base64url(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // Text -> the fragment's value.
  function pack(text) {
    var stream = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer().then(function (b) { return base64url(new Uint8Array(b)); });
  }

  // The fragment's value -> the bytes it packs; fails on anything else or on too much.
  function unpack(packed) {
    return new Promise(function (ok) {
      if (!/^[A-Za-z0-9_-]+$/.test(packed)) throw new Error('not base64url');
      var binary = atob(packed.replace(/-/g, '+').replace(/_/g, '/'));
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      ok(bytes);
    }).then(function (bytes) {
      var reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
      var parts = [];
      var size = 0;
      function more() {
        return reader.read().then(function (r) {
          if (r.done) return;
          size += r.value.length;
          if (size > MAX_BYTES) {
            reader.cancel();
            throw new Error('more than ' + MAX_BYTES + ' bytes');
          }
          parts.push(r.value);
          return more();
        });
      }
      return more().then(function () {
        var all = new Uint8Array(size);
        var at = 0;
        parts.forEach(function (p) { all.set(p, at); at += p.length; });
        return all;
      });
    });
  }

  return { pack: pack, unpack: unpack, MAX_BYTES: MAX_BYTES };
})();
