// The page around the program: checks that the browser can run it, keeps one
// copy per browser profile, downloads it with a progress bar, checks every
// file of it against the version's list, and starts it on a canvas that
// fills the page. What the pupil reads here is Japanese.
(function () {
  'use strict';

  var loading = document.getElementById('loading');
  var loadingText = document.getElementById('loading-text');
  var loadingBar = document.getElementById('loading-bar');
  var notice = document.getElementById('notice');
  var noticeText = document.getElementById('notice-text');
  var noticeButton = document.getElementById('notice-button');
  var screen = document.getElementById('screen');
  var storageNote = document.getElementById('storage-note');
  document.getElementById('storage-note-button').addEventListener('click', function () {
    storageNote.hidden = true;
  });
  // The page's own word for a page whose script never ran (index.html shows
  // it after some seconds): this script runs, so it goes.
  var stuck = document.getElementById('stuck');
  if (stuck)
    stuck.remove();

  // For the page's own checks and for a teacher who looks: how far it got.
  var state = window.norumito = { phase: 'loading', started: false, ended: false, module: null };

  // What the pupil reads when the program cannot start. Each asks for
  // もう一度始める where that can help.
  var texts = {
    noAnswer: 'サーバーから返事がありません。ネットワークを確かめてから、もう一度始めてください。',
    notOurs: 'ノルミト変換のファイルのかわりに、別のページ（学校のネットワークのログイン画面など）が届きました。' +
             'ブラウザーでログインし直してから、もう一度始めてください。',
    updating: '学校のサーバーで、ノルミト変換を新しい版に入れ替えているところです。' +
              'しばらく待ってから、もう一度始めてください。',
    cannotStart: 'ノルミト変換を起動できませんでした。ページを読み込み直してください。'
  };

  function showNotice(text, offerRestart) {
    state.phase = 'notice';
    state.notice = text;
    loading.hidden = true;
    noticeText.textContent = text;
    noticeButton.hidden = !offerRestart;
    notice.hidden = false;
  }

  // The page's own files, which the browser may hold in its HTTP cache: a
  // copy it kept while the school's server was half-way through a new
  // version would come back at the reload. もう一度始める asks the server for
  // each again first, so that the reload runs what the server has now.
  var pageFiles = ['index.html', 'norumito-build.js', 'sha256.js', 'norumito-page.js', 'norumito-page.css'];
  function freshReload() {
    var asked = pageFiles.map(function (name) {
      return fetch(name, { cache: 'reload', credentials: 'same-origin' }).then(function (r) {
        return r.arrayBuffer();
      }).catch(function () {});
    });
    var waited = new Promise(function (resolve) { setTimeout(resolve, checkWaitMs); });
    return Promise.race([Promise.all(asked), waited]).then(function () { location.reload(); });
  }
  noticeButton.addEventListener('click', function () {
    noticeButton.disabled = true;
    freshReload();
  });

  // ---- A phone's screen ----
  //
  // The program's windows are laid out in fixed pixels (the main window is
  // 632 pixels wide inside its frame). A screen narrower or lower than that,
  // a phone's, gets the page laid out wider and scaled down by the browser
  // to fit, so that every window is whole and every button in reach; taps
  // land where they are drawn, as the browser scales them too. Tablets and
  // larger screens keep the page at its own size. The pupil may zoom in.
  var fitWidth = 660;
  var fitHeight = 440;
  var viewport = document.querySelector('meta[name="viewport"]');
  var ownViewport = 'width=device-width, initial-scale=1';
  var fitted = null;
  function fitScreen() {
    if (!viewport)
      return;
    // The screen's own size in CSS pixels, whatever width the page is laid
    // out at and however far the pupil has zoomed: what is seen, times the
    // scale it is seen at.
    var seen = window.visualViewport;
    var w = seen ? seen.width * seen.scale : window.innerWidth;
    var h = seen ? seen.height * seen.scale : window.innerHeight;
    var width = null;
    if (w > 0 && h > 0 && (w < fitWidth || h < fitHeight))
      width = Math.ceil(Math.max(fitWidth, fitHeight * w / h));
    if (width === fitted)
      return;
    fitted = width;
    state.fittedWidth = width;
    viewport.setAttribute('content', width === null ? ownViewport : 'width=' + width);
  }
  fitScreen();
  // A phone turned: measured again once the browser has turned the page (the
  // page's own width changes with every fit, so its resizes cannot tell).
  var upright = window.matchMedia ? window.matchMedia('(orientation: portrait)') : null;
  if (upright && upright.addEventListener)
    upright.addEventListener('change', fitScreen);
  else
    window.addEventListener('orientationchange', function () { setTimeout(fitScreen, 300); });

  // ---- The version's list ----
  //
  // norumito-build.js names the version and lists its files (all but itself
  // and the worker), each with its size and SHA-256. The page checks each
  // file of the program against the list before it runs, whatever gave it
  // (the server, the browser's HTTP cache, a cache between): a school's
  // server half-way through a copy never gets two versions run together.

  // The list as a map: name -> [size, sha256].
  function listOf(build) {
    var files = new Map();
    ((build && build.files) || []).forEach(function (f) { files.set(f[0], [f[1], f[2]]); });
    return files;
  }

  // The version and list in the text of a norumito-build.js; null for
  // anything else (a portal's page in its place).
  function parseBuild(script) {
    var version = /version: "([0-9a-f]+)"/.exec(script);
    var size = /wasmSize: ([0-9]+)/.exec(script);
    var files = /files: (\[.*\])/.exec(script);
    if (!version || !size || !files)
      return null;
    try {
      return { version: version[1], wasmSize: Number(size[1]), files: JSON.parse(files[1]) };
    } catch (e) {
      return null;
    }
  }

  // How the page's start fails, by kind: each has its own text for the
  // pupil (failed(), below).
  function failure(kind, detail) {
    var error = new Error(detail || kind);
    error.kind = kind;
    return error;
  }

  // Whether a response is some other page in place of one of ours: a
  // school's login portal that took over, or a redirect away from the page.
  function notOurs(response, expectedType) {
    if (response.type === 'opaqueredirect')
      return true;
    var type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    return type === 'text/html' && expectedType !== 'text/html';
  }

  // How long a start waits for the server's answer about a new version, and
  // how long a download may stand still, before the kept version starts (a
  // later start) or the pupil is told (a first one).
  var checkWaitMs = 3000;
  var stallWaitMs = 10000;

  // The version on the server, as its norumito-build.js names it, asked with
  // nothing the browser's cache or a cache between could answer from an
  // older copy: no conditional request (a copy put back with an older time,
  // as a rollback is, would be "not modified"), and an address of its own
  // each time. Resolves with {build} or {why}: 'offline' (the browser knows
  // it), 'no-answer' (none within `waitMs`, or the network failed),
  // 'not-ours' (another page came back).
  function askServer(waitMs) {
    if (navigator.onLine === false)
      return Promise.resolve({ why: 'offline' });
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    var url = 'norumito-build.js?now=' + Date.now().toString(36) + Math.random().toString(36).slice(2);
    return new Promise(function (resolve) {
      var timer = setTimeout(function () {
        if (abort)
          abort.abort();
        resolve({ why: 'no-answer' });
      }, waitMs);
      fetch(url, { cache: 'no-store', redirect: 'manual', credentials: 'same-origin',
                   signal: abort ? abort.signal : undefined }).then(function (response) {
        if (notOurs(response, 'text/javascript'))
          return { why: 'not-ours' };
        if (!response.ok)
          return { why: 'no-answer', status: response.status };
        return response.text().then(function (script) {
          var build = parseBuild(script);
          return build ? { build: build } : { why: 'not-ours' };
        });
      }).then(function (answer) {
        clearTimeout(timer);
        resolve(answer);
      }, function () {
        clearTimeout(timer);
        resolve({ why: 'no-answer' });
      });
    });
  }

  // ---- The page's files kept in the browser (norumito-sw.js) ----
  //
  // Over HTTPS, or from this machine, a service worker keeps every file of
  // the page, so that the program starts without a network once the page has
  // been opened, and a later start fetches nothing but the small file that
  // names the version. At a first visit the worker downloads the page's
  // files (the progress bar follows it) and the program is then read from
  // what it keeps. At a later start the kept version runs, once the page has
  // asked the server whether a new one is there: a new version is downloaded
  // whole before the page is loaded again on it. Files the browser evicted
  // are kept again at the next start with a network. Where the browser has
  // no service worker for the page (plain HTTP from another machine, storage
  // refused, some private windows), the page reads its files from the
  // server, checked the same way.

  // The worker's script, beside the page, registered under the version it
  // keeps ('norumito-sw.js?v=<version>'): a new address for each version, so
  // that the browser fetches the worker of the version the server has now,
  // never an older or newer copy from its HTTP cache. It names its cache
  // for a version 'norumito <the page's folder> <version>'.
  var workerScript = 'norumito-sw.js';
  function workerOf(version) {
    return new URL(workerScript + '?v=' + version, location.href).href;
  }
  function cacheOf(version) {
    return 'norumito ' + new URL('./', location.href).href + ' ' + version;
  }

  function workers() {
    try {
      return window.isSecureContext && navigator.serviceWorker ? navigator.serviceWorker : null;
    } catch (e) {
      return null;
    }
  }

  // The page's own worker, if it answers this page (not a worker of another
  // page higher up on the same server).
  function ownController(container) {
    var controller = container && container.controller;
    if (!controller)
      return null;
    var url = new URL(controller.scriptURL);
    return url.pathname === new URL(workerScript, location.href).pathname ? controller : null;
  }

  // Resolves once `worker` has come as far as `wanted` (installed,
  // activated); rejects if its version could not be taken.
  function reached(worker, wanted) {
    var order = ['installing', 'installed', 'activating', 'activated'];
    return new Promise(function (resolve, reject) {
      function look() {
        if (worker.state === 'redundant') {
          worker.removeEventListener('statechange', look);
          reject(new Error('the page\'s files could not be kept'));
        } else if (order.indexOf(worker.state) >= order.indexOf(wanted)) {
          worker.removeEventListener('statechange', look);
          resolve();
        }
      }
      worker.addEventListener('statechange', look);
      look();
    });
  }

  // Resolves once this page is answered by `worker`, or after `ms`.
  function answeredBy(container, worker, ms) {
    return new Promise(function (resolve) {
      function look() {
        if (container.controller && container.controller.scriptURL === worker.scriptURL)
          resolve();
      }
      container.addEventListener('controllerchange', look);
      setTimeout(resolve, ms);
      look();
    });
  }

  // A version installed while an older one ran: the page is loaded again on
  // it. Asked for only before the program starts, so that nothing a pupil
  // does is cut short. If the worker does not take over, the kept version
  // starts after all.
  function takeNewVersion(container, worker) {
    return new Promise(function (resolve) {
      var waiting = true;
      container.addEventListener('controllerchange', function () {
        if (waiting)
          location.reload();
      });
      worker.postMessage('norumito-take-new-version');
      setTimeout(function () {
        waiting = false;
        resolve();
      }, checkWaitMs);
    });
  }

  // The progress of the worker's download, told to the bar and to `moved`.
  function followWorker(container, moved) {
    container.addEventListener('message', function (event) {
      var m = event.data;
      if (!m || m.norumito !== 'progress')
        return;
      if (m.total > 0)
        loadingBar.value = Math.min(95, 95 * m.received / m.total);
      if (moved)
        moved();
    });
    if (container.startMessages)
      container.startMessages();
  }

  // Calls `stalled` once `stallWaitMs` go by without a call of the returned
  // `moved`; `done` stops it.
  function watchdog(stalled) {
    var timer = null;
    var dog = {
      moved: function () {
        clearTimeout(timer);
        timer = setTimeout(stalled, stallWaitMs);
      },
      done: function () { clearTimeout(timer); }
    };
    dog.moved();
    return dog;
  }

  // A later start: is there a new version on the server? No answer (no
  // network) or the same version: the kept one starts. A new one (newer or
  // older: a version put back is taken like any other): the browser
  // installs its worker (which downloads it whole, with the progress bar),
  // then the page is loaded again on it; a download that fails or stands
  // still leaves the kept version to start (a download still going on in
  // the background is taken at the next start, once it is all there).
  function lookForNewVersion(container, registration, running, asked) {
    if (registration.waiting)
      return takeNewVersion(container, registration.waiting);
    var found = registration.installing ? Promise.resolve(null) : asked.then(function (answer) {
      return answer.build && answer.build.version !== running ? answer.build.version : undefined;
    });
    return found.then(function (version) {
      if (version === undefined)
        return undefined;
      state.updating = true;
      loadingText.textContent = '新しい版を読み込んでいます…';
      loadingBar.value = 0;
      return new Promise(function (resolve) {
        var dog = watchdog(function () { resolve(null); });
        followWorker(container, dog.moved);
        var installing = version === null ? Promise.resolve(registration.installing)
          : container.register(workerOf(version)).then(function (r) { return r.installing || r.waiting; });
        installing.then(function (worker) {
          return worker ? reached(worker, 'installed').then(function () { return worker; }) : null;
        }).then(function (worker) {
          dog.done();
          resolve(worker);
        }, function () {
          dog.done();
          resolve(null);
        });
      }).then(function (worker) {
        return worker ? takeNewVersion(container, worker) : undefined;
      }).then(function () {
        state.updating = false;
        loadingText.textContent = '読み込んでいます…';
      });
    });
  }

  // A first visit (or a page loaded past its worker): the worker of the
  // server's version registered, and the page's files kept by it. Resolves
  // with true once the program can be read from what it keeps, false where
  // the browser keeps nothing or the version could not be kept whole (the
  // page then reads from the server, checked against the list); rejects
  // when the download stands still.
  function keepFiles(container, version) {
    if (!container)
      return Promise.resolve(false);
    return new Promise(function (resolve, reject) {
      var dog = watchdog(function () { reject(failure('stalled', 'the download stood still')); });
      followWorker(container, dog.moved);
      container.register(workerOf(version)).then(function (registration) {
        var active = registration.active;
        // Loaded past the worker (a reload that skips the browser's
        // caches): this once, from the server.
        if (active && active.scriptURL === workerOf(version) && !registration.installing)
          return false;
        var worker = registration.installing || registration.waiting || active;
        // An older worker still active (the page was loaded past it): the
        // new one takes over once it has the version whole, as no program
        // runs on the older one in another tab (one copy per profile).
        return reached(worker, 'installed').then(function () {
          if (worker !== registration.active)
            worker.postMessage('norumito-take-new-version');
          return reached(worker, 'activated');
        }).then(function () {
          return answeredBy(container, worker, checkWaitMs);
        }).then(function () {
          return true;
        });
      }).then(function (kept) {
        dog.done();
        resolve(kept);
      }, function (error) {
        dog.done();
        console.warn('ノルミト変換: ' + error);
        resolve(false);
      });
    });
  }

  // After a start from the kept copy, with a network: any file of the
  // version that the browser has evicted from the worker's cache (storage
  // pressure, a week without a visit on an iPad) is kept again, so that the
  // next start without a network works. Nothing is said unless it fails.
  function keepWhole(container, build, asked) {
    if (typeof caches === 'undefined')
      return;
    asked.then(function (answer) {
      if (!answer.build || answer.build.version !== build.version)
        return undefined;
      var names = Array.from(listOf(build).keys()).concat('norumito-build.js').filter(function (name) {
        return name !== unusedProgram;
      });
      return caches.open(cacheOf(build.version)).then(function (cache) {
        return cache.keys();
      }).then(function (requests) {
        var have = new Set(requests.map(function (r) { return r.url; }));
        var missing = names.filter(function (name) { return !have.has(new URL(name, location.href).href); });
        if (missing.length === 0)
          return undefined;
        state.keptAgain = missing;
        return container.register(workerOf(build.version)).then(function (registration) {
          var newer = registration.installing || registration.waiting;
          // A worker of another address (an older one, whose cache went):
          // the version's own worker keeps all of it, and takes over.
          if (newer) {
            return reached(newer, 'installed').then(function () {
              newer.postMessage('norumito-take-new-version');
            });
          }
          if (registration.active)
            registration.active.postMessage({ norumito: 'keep-again', version: build.version });
          return undefined;
        });
      });
    }).catch(function (error) {
      console.warn('ノルミト変換: ' + error);
    });
  }

  // ---- The program ----

  // The program's WebAssembly, as the build made it twice: compressed with
  // gzip (norumito-gzip.wasm), which the page unpacks as it streams in, so
  // that a server that compresses nothing sends a third of the bytes; and as
  // it is (norumito.wasm), for a browser that cannot unpack a stream.
  var packedProgram = 'norumito-gzip.wasm';
  var plainProgram = 'norumito.wasm';
  // Qt's own loader, beside the program of a build on Qt 6.5 or later.
  var qtLoader = 'qtloader.js';
  var programFile = typeof DecompressionStream === 'function' ? packedProgram : plainProgram;
  // The one of the two that this browser never reads, and its worker never
  // keeps.
  var unusedProgram = programFile === packedProgram ? plainProgram : packedProgram;

  // Compiles the program from `response` (the server's, or the worker's
  // cache's) as it is read: every piece goes, as it arrives, to the
  // progress bar (against `size`, the file's size in the list: a server that
  // compresses the download announces only the compressed size), to `hash`
  // if given, and to WebAssembly.compileStreaming, unpacked on the way when
  // it is gzip (a server that unpacks it itself, by its own Content-Encoding,
  // hands over the WebAssembly as it is). The whole file is read whatever
  // the compiler makes of it, so that its hash tells a file that is not the
  // listed one. Resolves, once the file has arrived, with {compiled}; rejects
  // when the download fails, or stands still for stallWaitMs.
  function compileProgram(response, size, hash) {
    var total = size || Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !response.body.getReader || typeof ReadableStream !== 'function') {
      return response.arrayBuffer().catch(function (error) {
        throw failure('download', String(error && error.message || error));
      }).then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        if (hash)
          hash.update(bytes);
        return { compiled: WebAssembly.compile(bytes) };
      });
    }
    var reader = response.body.getReader();
    return new Promise(function (resolve, reject) {
      var timer = null;
      var over = false;
      var received = 0;
      var out = null;
      var open = true;
      function stop(error) {
        over = true;
        clearTimeout(timer);
        if (open) {
          open = false;
          try { out.error(error); } catch (e) { /* the compiler has let go */ }
        }
        reject(error);
      }
      function arm() {
        clearTimeout(timer);
        timer = setTimeout(function () {
          reader.cancel().catch(function () {});
          stop(failure('stalled', 'the download stood still'));
        }, stallWaitMs);
      }
      function give(chunk) {
        if (!open)
          return;
        try {
          out.enqueue(chunk);
        } catch (e) {
          open = false;
        }
      }
      // The file's bytes as they arrive, read to the end by the page itself.
      var bytes = new ReadableStream({
        start: function (controller) { out = controller; },
        cancel: function () { open = false; }
      });
      var first = true;
      var compiled = null;
      function begin(chunk) {
        first = false;
        var packed = chunk.length >= 2 && chunk[0] === 0x1f && chunk[1] === 0x8b;
        var wasm = packed ? bytes.pipeThrough(new DecompressionStream('gzip')) : bytes;
        var program = new Response(wasm, { headers: { 'Content-Type': 'application/wasm' } });
        compiled = typeof WebAssembly.compileStreaming === 'function' ? WebAssembly.compileStreaming(program)
          : program.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
        // A broken download fails both: the download's reason is the one
        // told.
        compiled.catch(function () {});
      }
      function step() {
        reader.read().then(function (part) {
          if (over)
            return;
          if (part.done) {
            clearTimeout(timer);
            if (first)
              begin(new Uint8Array(0));
            if (open) {
              open = false;
              out.close();
            }
            over = true;
            resolve({ compiled: compiled });
            return;
          }
          arm();
          if (first)
            begin(part.value);
          if (hash)
            hash.update(part.value);
          received += part.value.length;
          if (total > 0 && !state.updating)
            loadingBar.value = Math.min(95, 95 * received / total);
          give(part.value);
          step();
        }, function (error) {
          if (!over)
            stop(failure('download', String(error && error.message || error)));
        });
      }
      arm();
      step();
    });
  }

  // The program's WebAssembly from the server, checked against `entry`
  // ([size, sha256]) before it is compiled whole or its streaming compile is
  // taken: first as the browser's HTTP cache has it (a copy unchanged since
  // the last visit comes back as "not modified"), then, if that is not the
  // listed file, from the server past every cache. A server that still has
  // another file: the version is being copied (failure 'mixed').
  function downloadProgram(entry) {
    function attempt(cache) {
      // A server that takes the request and never answers it is a stall too.
      var abort = typeof AbortController === 'function' ? new AbortController() : null;
      var waiting = setTimeout(function () {
        if (abort)
          abort.abort();
      }, stallWaitMs);
      return fetch(programFile, { cache: cache, credentials: 'same-origin',
                                      signal: abort ? abort.signal : undefined }).then(function (response) {
        clearTimeout(waiting);
        return response;
      }, function (error) {
        clearTimeout(waiting);
        throw failure(abort && abort.signal.aborted ? 'stalled' : 'download', String(error && error.message || error));
      }).then(function (response) {
        if (notOurs(response, 'application/wasm'))
          throw failure('notOurs', programFile);
        if (!response.ok)
          throw failure('download', programFile + ': ' + response.status);
        var hash = norumitoSha256();
        return compileProgram(response, entry[0], hash).then(function (got) {
          got.matches = hash.hex() === entry[1];
          return got;
        });
      });
    }
    return attempt('no-cache').then(function (got) {
      return got.matches ? got : attempt('reload');
    }).then(function (got) {
      if (!got.matches)
        throw failure('mixed', programFile + ' is not the file of this version');
      return got.compiled;
    });
  }

  // The SHA-256 of the list as a script's integrity ("sha256-" and base64),
  // which the browser checks before it runs the script.
  function integrity(sha) {
    var bytes = '';
    for (var i = 0; i < sha.length; i += 2)
      bytes += String.fromCharCode(parseInt(sha.slice(i, i + 2), 16));
    return 'sha256-' + btoa(bytes);
  }

  function loadScript(url, sha) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      if (sha)
        script.integrity = integrity(sha);
      script.src = url;
      script.onload = resolve;
      script.onerror = function () {
        script.remove();
        reject(failure('download', url));
      };
      document.body.appendChild(script);
    });
  }

  // One of the program's scripts (its own, norumito.js, and Qt's loader,
  // qtloader.js, where the build has one), checked by the browser against
  // the list (integrity) before it runs. A copy that fails the check (or
  // does not come) is asked for again at an address of its own, past every
  // cache; if that fails too, the reason is found out: no network, another
  // page, or a server that still has another file.
  function loadProgramScript(name, entry) {
    var sha = entry && entry[1];
    return loadScript(name, sha).catch(function () {
      if (!sha)
        throw failure('download', name);
      return loadScript(name + '?v=' + sha.slice(0, 16), sha).catch(function () {
        return fetch(name, { cache: 'reload', credentials: 'same-origin' }).then(function (response) {
          if (notOurs(response, 'text/javascript'))
            throw failure('notOurs', name);
          if (!response.ok)
            throw failure('download', name + ': ' + response.status);
          throw failure('mixed', name + ' is not the file of this version');
        }, function (error) {
          throw failure('download', String(error && error.message || error));
        });
      });
    });
  }

  // This version's file `name` as the service worker keeps it, read straight
  // from the worker's cache for this version (cache storage hands it over
  // faster than the way through the worker); null when it is not kept there
  // (no worker, storage refused, evicted, a first visit not yet kept).
  function keptFile(version, name) {
    if (!version || typeof caches === 'undefined')
      return Promise.resolve(null);
    return caches.match(new URL(name, location.href).href, { cacheName: cacheOf(version) }).then(function (response) {
      return response || null;
    }, function () {
      return null;
    });
  }

  // The program's two files of version `build`, read and compiled: the
  // WebAssembly from the worker's cache when it is kept there (checked when
  // it was kept), from the server otherwise (checked as it arrives).
  // `begun` resolves once the WebAssembly's compile has begun (or its
  // download, when it is not kept).
  function readProgram(build) {
    var files = listOf(build);
    var entry = files.get(programFile) || files.get(plainProgram) || [build.wasmSize, ''];
    var kept = keptFile(build.version, programFile);
    var wasm = kept.then(function (response) {
      // Said on the page's state: such a read goes past the network and the
      // worker alike, and nothing else shows which bytes the program has.
      state.programKept = !!response;
      state.programFile = programFile;
      if (response)
        return compileProgram(response, entry[0]).then(function (got) { return got.compiled; });
      return downloadProgram(entry);
    });
    var script = Promise.all([
      files.has(qtLoader) ? loadProgramScript(qtLoader, files.get(qtLoader)) : null,
      loadProgramScript('norumito.js', files.get('norumito.js'))]);
    // Their failures are told once the start comes to them.
    wasm.catch(function () {});
    script.catch(function () {});
    return { wasm: wasm, script: script, begun: kept.then(function () {}) };
  }

  // The page's own files on the server, checked against the list of the
  // version it names, where no worker has checked them: a server half-way
  // through a copy, whose page is of one version and whose program of
  // another, is told, never run.
  function checkPageFiles(build) {
    var files = listOf(build);
    // The build's file is left out: the server's copy of it was just read.
    var own = pageFiles.filter(function (name) { return name !== 'norumito-build.js'; });
    return Promise.all(own.map(function (name) {
      var entry = files.get(name);
      if (!entry)
        return Promise.resolve(false);
      function attempt(cache) {
        return fetch(name, { cache: cache, credentials: 'same-origin' }).then(function (response) {
          if (!response.ok)
            throw failure('download', name + ': ' + response.status);
          return response.arrayBuffer();
        }).then(function (bytes) {
          var hash = norumitoSha256();
          hash.update(new Uint8Array(bytes));
          return hash.hex() === entry[1];
        }, function (error) {
          throw error.kind ? error : failure('download', String(error && error.message || error));
        });
      }
      return attempt('no-cache').then(function (same) { return same || attempt('reload'); });
    })).then(function (same) {
      if (same.indexOf(false) >= 0)
        throw failure('mixed', 'the page\'s files are not those of version ' + build.version);
    });
  }

  // The program running: the kept copy's, or the server's.
  function launch(wasmModule) {
    loadingText.textContent = '準備しています…';
    loadingBar.value = 97;
    // The program draws on a canvas it makes inside this element.
    var container = document.createElement('div');
    container.id = 'program';
    container.setAttribute('role', 'main');
    container.setAttribute('aria-label', 'ノルミト変換');
    screen.insertBefore(container, screen.firstChild);
    var aborted = function (what) {
      showNotice('ノルミト変換が止まりました。ページを読み込み直してください。（' + what + '）', true);
    };
    var config = {
      instantiateWasm: function (imports, done) {
        WebAssembly.instantiate(wasmModule, imports).then(function (instance) {
          done(instance, wasmModule);
        }, function (error) {
          console.warn('ノルミト変換: ' + error);
          showNotice(texts.cannotStart, true);
        });
        return {};
      },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      onAbort: aborted,
      // The browser keeps nothing for this site (a private window, a
      // policy): the pupil is told before registering. The program runs
      // as usual; a registration then shows the written error box.
      norumitoStorageRefused: function () {
        state.storageRefused = true;
        storageNote.hidden = false;
      },
      norumitoStarted: function () {
        state.phase = 'running';
        state.started = true;
        loading.hidden = true;
      },
      norumitoEnded: function () {
        state.phase = 'ended';
        state.ended = true;
        container.remove();
        showNotice('ノルミト変換を終了しました。', true);
        // The program writes nothing more: another tab may start it now.
        programEnded();
      }
    };
    var started;
    if (typeof window.qtLoad === 'function') {
      // Qt's loader (Qt 6.5 and later) makes the module and calls main()
      // itself; it reports a stop through its own onExit, with the reason,
      // and calls the module's onAbort without one.
      config.onAbort = undefined;
      config.qt = {
        entryFunction: window.createQtAppInstance,
        containerElements: [container],
        onExit: function (exit) {
          if (exit.crashed)
            aborted(exit.text);
        }
      };
      started = window.qtLoad(config);
    } else {
      config.qtContainerElements = [container];
      started = window.createQtAppInstance(config);
    }
    return started.then(function (module) {
      state.module = module;
    });
  }

  // A start from the kept copy: the program read and compiled from it at
  // once, while the server is asked about a new version (`early`, from
  // readKept).
  function startKept(container, early) {
    var build = window.norumitoBuild;
    state.version = build.version;
    return container.getRegistration().then(function (registration) {
      var checked = registration ? lookForNewVersion(container, registration, build.version, early.asked) : null;
      return Promise.all([early.wasm, early.script, checked]);
    }).then(function (results) {
      return launch(results[0]);
    }).then(function () {
      keepWhole(container, build, early.asked);
    });
  }

  // A page answered by its kept copy reads the program at once, and asks the
  // server about a new version at once, before the checks that take the
  // page's own thread (WebGL's, where the program needs it, which may take
  // some hundred milliseconds): the compile goes on beside them.
  function readKept() {
    var program = readProgram(window.norumitoBuild);
    program.asked = askServer(checkWaitMs);
    return program;
  }

  // The page answered by the server (a first visit, a browser that keeps
  // nothing): the server's version asked for first, and run only as a
  // whole. A page whose own files are of another version than the server
  // names (the browser's HTTP cache kept an older page) is loaded again,
  // once, on the server's files.
  function startFromServer(container) {
    return askServer(stallWaitMs).then(function (answer) {
      if (!answer.build)
        throw failure(answer.why === 'not-ours' ? 'notOurs' : 'stalled', 'norumito-build.js: ' + answer.why);
      var build = answer.build;
      var running = window.norumitoBuild;
      if (!running || running.version !== build.version)
        return reloadOnce(build);
      state.version = build.version;
      return keepFiles(container, build.version).then(function (kept) {
        if (kept)
          return readProgram(build);
        return checkPageFiles(build).then(function () { return readProgram(build); });
      }).then(function (program) {
        return Promise.all([program.wasm, program.script]);
      }).then(function (results) {
        return launch(results[0]);
      });
    });
  }

  // The page's files asked of the server again and the page loaded again on
  // them, once for a version: a second time, the server is still being
  // copied.
  function reloadOnce(build) {
    var mark = 'norumito-reloaded-for';
    var tried = null;
    try {
      tried = sessionStorage.getItem(mark);
      sessionStorage.setItem(mark, build.version);
    } catch (e) {
      tried = build.version;
    }
    if (tried === build.version)
      return Promise.reject(failure('mixed', 'the page is not of version ' + build.version));
    return freshReload().then(function () { return new Promise(function () {}); });
  }

  // Resolves once the program has ended (閉じる, Alt+C, a title bar's close
  // box): the tab holds the page's lock no longer.
  var programEnded;
  var ended = new Promise(function (resolve) { programEnded = resolve; });

  // What the server's Content-Security-Policy refused, if anything. The
  // program needs its scripts from the page's own server and the browser's
  // compiler for WebAssembly ('wasm-unsafe-eval'), and builds no code from
  // text. A start that fails on such a refusal says so, not "check the
  // network". (The browser reports a refusal by itself, after the call it
  // refused has failed.)
  var refusal = null;
  function policyNotice() {
    showNotice('このサーバーの設定（Content-Security-Policy）が、ノルミト変換に必要なものを許していません（' +
               refusal.directive + ' が ' + refusal.blocked + ' を止めました）。' +
               'サーバーの管理者に、script-src に \'self\' と \'wasm-unsafe-eval\' を加えるよう伝えてください。', true);
  }
  document.addEventListener('securitypolicyviolation', function (event) {
    if (refusal || state.started)
      return;
    refusal = { directive: event.effectiveDirective || event.violatedDirective, blocked: event.blockedURI || 'inline' };
    state.refusedByPolicy = refusal;
    if (state.phase === 'notice')
      policyNotice();
  });

  // Back to the page with the browser's back or forward button: a page the
  // browser kept frozen in memory starts afresh, so that the pupil finds a
  // clean start, never a program whose timers and sound stopped midway. The
  // registration is kept: every write was stored as it was made.
  window.addEventListener('pageshow', function (event) {
    if (event.persisted)
      location.reload();
  });

  // The pupil reads why the start failed, in Japanese; the browser's own
  // words (an English CompileError, say) go to the console only.
  function failed(error) {
    if (state.phase === 'notice' && !refusal)
      return;
    if (error && error.kind)
      state.failure = error.kind;
    console.warn('ノルミト変換: ' + (error && error.message || error));
    if (refusal)
      policyNotice();
    else if (error && error.kind === 'stalled')
      showNotice(texts.noAnswer, true);
    else if (error && error.kind === 'notOurs')
      showNotice(texts.notOurs, true);
    else if (error && error.kind === 'mixed')
      showNotice(texts.updating, true);
    else if (error && error.kind === 'download')
      showNotice('ノルミト変換を読み込めませんでした。ネットワークを確かめて、ページを読み込み直してください。（' +
                 error.message + '）', true);
    else if (error && (error.name === 'CompileError' || error.name === 'LinkError'))
      showNotice(texts.cannotStart, true);
    else
      showNotice(texts.cannotStart + '（' + error + '）', true);
  }

  // Whether this browser gives WebGL, which a program built on Qt 6.4 draws
  // with. Qt 6.8 (whose builds carry Qt's loader) draws every window on a 2D
  // canvas: a browser without WebGL runs it, and nothing is asked of WebGL.
  function webglAvailable() {
    try {
      var canvas = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (canvas.getContext('webgl2') || canvas.getContext('webgl')));
    } catch (e) {
      return false;
    }
  }
  function needsWebGL(build) {
    return !!build && !listOf(build).has(qtLoader);
  }

  // The start in this tab: the kept copy's program read at once, the WebGL
  // check where the program needs WebGL (its first context may take the
  // page's thread for some hundred milliseconds), then the program.
  function begin() {
    var container = workers();
    var kept = ownController(container) && window.norumitoBuild ? readKept() : null;
    return (kept ? kept.begun : Promise.resolve()).then(function () {
      if (needsWebGL(window.norumitoBuild) && !webglAvailable()) {
        showNotice('このブラウザーでは ノルミト変換 を動かせません（WebGL が使えません）。' +
                   'ブラウザーの設定で「ハードウェア アクセラレーション」をオンにするか、別のブラウザーで開いてください。', false);
        return new Promise(function () {});
      }
      return kept ? startKept(container, kept) : startFromServer(container);
    });
  }

  // Starts the program in this tab, holding the page's lock until it ends
  // (a failed start lets it go at once).
  function startHolding() {
    return begin().then(function () { return ended; }, failed);
  }

  // One copy for each browser profile: the working folder (Data.txt) is the
  // browser's storage for this site, shared by all its tabs, so a second tab
  // would write over the first one's registration. The lock is asked for
  // before anything of the program is read: a tab opened while another runs
  // it waits as a page of text, and starts by itself once that tab has
  // closed or its program has ended.
  function oneCopy() {
    if (!(navigator.locks && navigator.locks.request)) {
      begin().catch(failed);
      return;
    }
    var granted = false;
    navigator.locks.request('norumito', { ifAvailable: true }, function (lock) {
      granted = true;
      if (lock)
        return startHolding();
      showNotice('ノルミト変換は、このブラウザーのほかのタブで開いています。そちらのタブを使ってください。' +
                 'そのタブを閉じるか、そこで ノルミト変換 を終了すると、このタブで始まります。', false);
      state.phase = 'other-tab';
      navigator.locks.request('norumito', function () {
        state.phase = 'loading';
        notice.hidden = true;
        loading.hidden = false;
        return startHolding();
      }).catch(function (error) {
        console.warn('ノルミト変換: ' + error);
      });
      return undefined;
    }).catch(function (error) {
      // A browser that keeps nothing for this site (storage refused)
      // refuses its locks as well: no tab has anything to write over, so
      // the program starts without one.
      if (!granted)
        begin().catch(failed);
      else
        console.warn('ノルミト変換: ' + error);
    });
  }

  function run() {
    // Opened as a file (index.html double-clicked in the unpacked folder):
    // a page opened so can neither download the program nor keep anything.
    if (location.protocol === 'file:') {
      showNotice('このページは、ファイルとして開いても動きません。Web サーバーに置いて、そのアドレスを開いてください。' +
                 '（このパソコンで試すには、展開したフォルダーで python3 -m http.server を実行し、' +
                 'ブラウザーで http://localhost:8000/ を開きます。）', false);
      state.phase = 'file';
      return;
    }
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showNotice('このブラウザーでは ノルミト変換 を動かせません（WebAssembly が使えません）。' +
                 'Chrome、Safari、Edge、Firefox の新しい版で開いてください。', false);
      return;
    }
    // The page's style sheet came as another page (a login portal that
    // took over after the page itself arrived): said before anything else.
    if (window.getComputedStyle && getComputedStyle(screen).position !== 'fixed') {
      failed(failure('notOurs', 'norumito-page.css'));
      return;
    }
    oneCopy();
  }

  run();
})();
