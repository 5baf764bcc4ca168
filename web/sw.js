// The page's offline copy: a service worker that keeps every file of the
// build (the page, its scripts, the module, the bundled data files and
// samples) in a cache of its build, and answers the page's requests from
// it, so that once loaded the page works with the network cut.  A new build
// has another BUILD (web/build.sh writes it and the list of files): it is
// installed beside the old one on the next load, takes over at once and
// removes the old cache; the page then loads itself again (app.js).
'use strict';

const BUILD = 'BUILD_ID';
const FILES = [/* FILE_LIST */];
const CACHE = 'varn-page-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('varn-page-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
