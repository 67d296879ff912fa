// The site's offline copy. Installing keeps every file of this version in one cache. The page is asked of
// the server first (so a visit gets the newest version at once) and of the cache when the server does not
// answer within a few seconds; every other file has its content's hash in its name, never changes, and is
// answered from the cache first (what comes from the server is kept too). A visit without a network thus
// plays as well, and the progress is local anyway. A new worker (a new list below) replaces this one and
// drops the older copies.
'use strict';
const version = '@VERSION@';
const files = @FILES@;
const cacheName = 'arrowdash-' + version;
const kPageWaitMs = 3000;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('arrowdash-') && k !== cacheName)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

async function page(request) {
  const cache = await caches.open(cacheName);
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), kPageWaitMs);
  try {
    // (By its address: a navigation's own request cannot be given a signal.)
    const response = await fetch(request.url, { signal: controller.signal });
    if (response.ok) await cache.put('./', response.clone());
    return response;
  } catch {
    return (await cache.match('./')) || Response.error();
  } finally {
    clearTimeout(timer);
  }
}

async function file(request) {
  const cache = await caches.open(cacheName);
  const hit = await cache.match(request, { ignoreSearch: true });
  if (hit) return hit;
  const response = await fetch(request);
  if (response.ok) await cache.put(request, response.clone());
  return response;
}

// The page's own addresses: the folder of the site, and its index.html.
function isThePage(url) {
  const scope = new URL(self.registration.scope);
  return url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html';
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (request.mode === 'navigate' && isThePage(url)) event.respondWith(page(request));
  else if (url.pathname.endsWith('/sw.js')) return;
  else event.respondWith(file(request));
});
