// The site's offline copy. Installing keeps every file of this version in one cache; the page and its
// files are then answered from that cache first, so a visit without a network plays as well (the progress
// is local anyway). A new version (a new list below) installs beside the running page, takes over at once
// and drops the older copies: the next visit is the new version.
'use strict';
const version = '@VERSION@';
const files = @FILES@;
const cacheName = 'arrowdash-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('arrowdash-') && k !== cacheName)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName).then(async (cache) => {
    const hit = await cache.match(request.mode === 'navigate' ? './' : request, { ignoreSearch: true });
    return hit || fetch(request);
  }));
});
