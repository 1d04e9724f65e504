// The site's service worker: it keeps this version's files so that the game loads and plays
// offline after one visit. The site build fills in the version and the file list. The page
// itself is asked of the network first, so a new version is what the next visit gets (and this
// worker's successor keeps that version's files); the files, named by their content, never
// change and come from the cache first.
'use strict';

var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'zorblax-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(['./'].concat(FILES));
  }).then(function () { return self.skipWaiting(); }));
});

// Older versions' caches go once this one is in charge.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('zorblax-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(function () {
      return caches.match('./', { cacheName: CACHE });
    }));
    return;
  }
  event.respondWith(caches.match(request, { cacheName: CACHE }).then(function (cached) {
    return cached || fetch(request);
  }));
});
