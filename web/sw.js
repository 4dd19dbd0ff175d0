// The page's service worker: keeps the built site so that the transmitter
// starts without a network once it has been opened. Online, every request
// goes to the network first (a new build is used as soon as it is there) and
// the copy is refreshed; offline, the copy answers. The file list comes
// from the build (web/web.cmake).
"use strict";
const CACHE = "tarvix-site";
const FILES = [@WEB_SITE_FILES_JS@];

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => e.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (e) => {
  const req = e.request;
  if (req.method !== "GET" || new URL(req.url).origin !== location.origin) return;
  e.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const res = await fetch(req);
      if (res.ok) await cache.put(req, res.clone());
      return res;
    } catch (err) {
      const hit = await cache.match(req, { ignoreSearch: true });
      if (hit) return hit;
      throw err;
    }
  })());
});
