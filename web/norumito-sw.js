// The service worker of the page (registered by norumito-page.js, over HTTPS
// or from this machine only): it keeps every file of one version of the page
// in the browser's cache and answers the page from there, so that the
// program starts without a network once it has been opened, and a class that
// starts together fetches nothing from the school's server.
//
// The build puts the list of this version in front of this code
// (cmake/web_build_info.cmake): self.norumitoRelease = { version, files:
// [[name, size, sha256], ...] }. Any changed file changes this script, and
// the browser compares the script with the server's at every start (the page
// asks it to): a new version is installed beside the old one, file by file,
// each checked against the list, and replaces it only once all of it is
// there. A file that does not match (a server half-way through an upload, a
// cache in between that still has the old one) fails the whole version: the
// old one goes on, and the next start tries again. Data.txt is not here: it
// lives in the site's IndexedDB (storage.js), which no version touches.
'use strict';

const release = self.norumitoRelease;
const scope = self.registration.scope;
// The caches of this page's versions: several copies of the page on one
// server (one folder each) keep theirs apart.
const cachePrefix = 'norumito ' + scope + ' ';
const cacheName = cachePrefix + release.version;
const listed = new Map(release.files.map((f) => [f[0], f]));

const types = {
  html: 'text/html; charset=utf-8',
  js: 'text/javascript; charset=utf-8',
  css: 'text/css; charset=utf-8',
  wasm: 'application/wasm',
  svg: 'image/svg+xml',
  png: 'image/png',
  webmanifest: 'application/manifest+json',
  txt: 'text/plain; charset=utf-8',
};
function typeOf(name) {
  return types[name.slice(name.lastIndexOf('.') + 1)] || 'application/octet-stream';
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Reads a response's body whole, telling `arrived` of every piece.
async function readAll(response, arrived) {
  if (!response.body) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    arrived(bytes.length);
    return bytes;
  }
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done)
      break;
    chunks.push(value);
    length += value.length;
    arrived(value.length);
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// One file of the list, with the bytes the list names. First through the
// browser's HTTP cache (a file the page has just read comes back as "not
// modified"); a copy that does not match is fetched again past every cache.
async function fetchListed([name, size, sha256], arrived) {
  let got = '';
  for (const cache of ['no-cache', 'reload']) {
    const response = await fetch(new URL(name, scope), { cache, credentials: 'same-origin' });
    if (!response.ok)
      throw new Error(`${name}: HTTP ${response.status}`);
    let counted = 0;
    const bytes = await readAll(response, (n) => { counted += n; arrived(n); });
    got = hex(await crypto.subtle.digest('SHA-256', bytes));
    if (bytes.length === size && got === sha256)
      return bytes;
    arrived(-counted);
  }
  throw new Error(`${name} on the server is not the file of version ${release.version} (SHA-256 ${got})`);
}

// Tells the pages of the site how much of this version has arrived, in steps
// of a hundredth, for their progress bar.
function progressTeller(total) {
  let received = 0;
  let told = -1;
  return (n) => {
    received += n;
    const step = Math.floor(100 * received / total);
    if (step === told)
      return;
    told = step;
    self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((pages) => {
      for (const page of pages)
        page.postMessage({ norumito: 'progress', version: release.version, received, total });
    });
  };
}

// The program's WebAssembly is there twice: gzip-compressed, which a browser
// with DecompressionStream reads (the page unpacks it), and as it is, for the
// others. Only the one this browser reads is kept.
const unusedProgram = typeof DecompressionStream === 'function' ? 'norumito.wasm' : 'norumito-gzip.wasm';
const kept = release.files.filter(([name]) => name !== unusedProgram);

// Puts `files` of this version into its own cache (all it keeps unless told
// otherwise), or none: a failure removes what was put, and the version is
// not installed.
async function keepRelease(files = kept) {
  const total = files.reduce((sum, f) => sum + f[1], 0);
  const arrived = progressTeller(total);
  const cache = await caches.open(cacheName);
  const put = [];
  try {
    await Promise.all(files.map(async (file) => {
      const bytes = await fetchListed(file, arrived);
      const keep = async (url) => {
        await cache.put(url, new Response(bytes, { headers: { 'Content-Type': typeOf(file[0]) } }));
        put.push(url);
      };
      await keep(new URL(file[0], scope).href);
      // The page at the folder's own address as well.
      if (file[0] === 'index.html')
        await keep(scope);
    }));
  } catch (error) {
    if (files === kept)
      await caches.delete(cacheName);
    else
      await Promise.all(put.map((url) => cache.delete(url)));
    throw error;
  }
}

// The files of this version that the browser has taken out of its cache
// (evicted under storage pressure, or after a week without a visit), kept
// again: the page asks once it has started from what was left.
async function keepMissing() {
  const cache = await caches.open(cacheName);
  const have = new Set((await cache.keys()).map((r) => r.url));
  const missing = kept.filter(([name]) => !have.has(new URL(name, scope).href));
  if (!have.has(scope) && !missing.some(([name]) => name === 'index.html'))
    missing.push(listed.get('index.html'));
  if (missing.length > 0)
    await keepRelease(missing);
}

// The page registers the worker under the version it asked the server for
// ('norumito-sw.js?v=<version>'). A worker that is not of that version (the
// server's copy changed in between) keeps nothing and is not installed: the
// page then reads its files from the server, checked, or runs the version it
// has.
function versionAsked() {
  return new URL(self.location.href).searchParams.get('v');
}

// A path as a URL pattern that matches it and nothing else.
function literal(path) {
  return path.replace(/[:*?+(){}\\]/g, '\\$&');
}

// A route for the file `name` of the page's folder ('' for the folder
// itself), with more conditions, answered from `source` (this version's
// cache unless told otherwise).
function route(name, more, source = { cacheName }) {
  const pathname = literal(new URL(scope).pathname) + literal(name);
  return {
    condition: { urlPattern: new URLPattern({ pathname, search: '' }), requestMethod: 'GET', ...more },
    source,
  };
}

// Where the browser can answer from this version's cache by itself, without
// starting the worker (Chromium's static routes): every file of the list
// without a query, and the page at the folder's address. norumito-build.js
// only as the page's script: the page's fetch of it is its question to the
// server, which goes to the server straight (versionCheckRoute). Other
// browsers go through the fetch handler below, to the same effect.
function routes() {
  return release.files.map(([name]) => route(name, name === 'norumito-build.js' ? { requestDestination: 'script' } : {}))
    .concat(route('', { requestMode: 'navigate' }));
}

const versionCheckRoute = () => route('norumito-build.js', { requestDestination: '' }, 'network');

self.addEventListener('install', (event) => {
  if (typeof event.addRoutes === 'function' && typeof URLPattern === 'function') {
    try {
      // A browser that knows no route by a fetch's destination takes the
      // others alone.
      event.addRoutes(routes().concat(versionCheckRoute()))
        .catch(() => event.addRoutes(routes())).catch(() => {});
    } catch {
      // Routes this browser does not take: the fetch handler answers.
    }
  }
  const asked = versionAsked();
  event.waitUntil(asked && asked !== release.version
    ? Promise.reject(new Error(`norumito-sw.js on the server is of version ${release.version}, not ${asked}`))
    : keepRelease());
});

// Once it replaces an older version: the older versions' caches go, and the
// pages already open are answered by this one.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(cachePrefix) && name !== cacheName)
        await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page, starting, takes a version that was installed while an older one
// ran (norumito-page.js asks only before its program starts).
self.addEventListener('message', (event) => {
  if (event.data === 'norumito-take-new-version')
    self.skipWaiting();
  else if (event.data && event.data.norumito === 'keep-again' && event.data.version === release.version)
    event.waitUntil(keepMissing().catch(() => {}));
});

// The page's own files come from the cache: the page itself at the folder's
// address or as index.html (whatever its query, so that a link with one
// starts without a network as well), and every file of the list. Anything
// else goes to the network as if there were no worker, and so does the
// page's question which version the server has (norumito-build.js with a
// query, asked with cache: 'no-store').
async function fromCache(name, request) {
  const cache = await caches.open(cacheName);
  const found = await cache.match(new URL(name, scope).href);
  return found || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(scope))
    return;
  const url = new URL(request.url);
  let name;
  try {
    name = decodeURIComponent(url.pathname.slice(new URL(scope).pathname.length));
  } catch {
    return;
  }
  if (request.mode === 'navigate' && (name === '' || name === 'index.html'))
    name = 'index.html';
  else if (url.search !== '' || !listed.has(name) || (request.destination === '' && request.cache !== 'default'))
    return;
  event.respondWith(fromCache(name, request));
});
