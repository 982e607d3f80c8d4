// The page's service worker: on install it caches every file of its build in
// a cache named after the build's content hash, and from then on serves the
// page from that cache, so the game starts without a network. A new build
// fills its own cache whole before it takes over and then deletes the older
// ones, so a page never mixes two builds' files. `make dist` writes BUILD and
// FILES; the served names carry their content's hash.
const BUILD = '@BUILD@';
const FILES = '@FILES@';
const CACHE = 'inkblade-' + BUILD;

self.addEventListener('install', (event) => {
  // Through the browser's HTTP cache: the hashed files the page has just
  // fetched come from there, the others are asked for again (no-cache).
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
                    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('inkblade-') && k !== CACHE)
                                    .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The page under any query string (?replay=, ?seed=) is the one cached page.
  const navigate = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then(async (cache) =>
    (await cache.match(navigate ? './' : request, { ignoreSearch: navigate })) || fetch(request)));
});
