// The page's service worker: the game from the cache, with or without a network.
// The build (web/make_page.mjs) fills in the next line: the page's files and a cache name
// made from a hash of them, so that every build has a cache of its own.
/* BUILD */
'use strict';

// A new build fills its own cache in the background and then waits: the page that runs
// goes on with the files it started with, and is told that an update is ready; the next
// start of the page asks this worker to take over (message "take-over") before it loads
// anything of the game, so no page ever mixes two builds.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('hangets-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Kept alive until done: a waiting worker may be started just to hear the message.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') event.waitUntil(self.skipWaiting());
});

// The game's address carries its flags (?level=3) and long texts (#script-text=...): every
// page of the game is the one cached index.html.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  const start = request.mode === 'navigate' && (url.pathname === scope || url.pathname === scope + 'index.html');
  const wanted = start ? new URL('index.html', self.registration.scope).href : request;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(wanted, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
