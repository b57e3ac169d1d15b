// The page around the program: checks that the browser can run it, keeps one
// copy per browser profile, downloads it with a progress bar, and starts it
// on a canvas that fills the page. What the pupil reads here is Japanese.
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

  // For the page's own checks and for a teacher who looks: how far it got.
  var state = window.norumito = { phase: 'loading', started: false, ended: false, module: null };

  function showNotice(text, offerRestart) {
    state.phase = 'notice';
    state.notice = text;
    loading.hidden = true;
    noticeText.textContent = text;
    noticeButton.hidden = !offerRestart;
    notice.hidden = false;
  }
  noticeButton.addEventListener('click', function () { location.reload(); });

  function webglAvailable() {
    try {
      var canvas = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (canvas.getContext('webgl2') || canvas.getContext('webgl')));
    } catch (e) {
      return false;
    }
  }

  // ---- The page's files kept in the browser (norumito-sw.js) ----
  //
  // Over HTTPS, or from this machine, a service worker keeps every file of
  // the page, so that the program starts without a network once the page has
  // been opened, and a later start fetches nothing. At a first visit the
  // worker downloads the page's files (the progress bar follows it) and the
  // program is then read from what it keeps. At a later start the kept
  // version runs, once the page has asked the server whether a new one is
  // there: a new version is downloaded whole before the page is loaded again
  // on it. Where the browser has no service worker for the page (plain HTTP
  // from another machine, storage refused, some private windows), the page
  // reads its files from the server as it always did.

  // How long a start waits for the server's answer about a new version, and
  // how long a new version's download may stand still, before the kept
  // version starts (a network that is there but does not answer).
  var checkWaitMs = 3000;
  var stallWaitMs = 10000;

  // The worker's script, beside the page; it names its cache for a version
  // 'norumito <the page's folder> <version>' (keptFile reads it so).
  var workerScript = 'norumito-sw.js';

  function workers() {
    try {
      return window.isSecureContext && navigator.serviceWorker ? navigator.serviceWorker : null;
    } catch (e) {
      return null;
    }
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

  // Resolves once this page is answered by `worker` (not by a worker of
  // another page higher up on the same server), or after `ms`.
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

  // The version on the server, as its norumito-build.js names it; null when
  // the browser knows it is offline, or the server does not answer within a
  // few seconds (no network). Asked
  // past the worker's cache (cache: 'no-cache'; the worker lets such a
  // fetch through): the browser asks whether the file changed since it last
  // read it, and an unchanged one comes back as "not modified", without its
  // content. (The browser's own check of the worker, registration.update(),
  // is held back for some seconds after the browser starts, and would hold
  // every start back.)
  function versionOnServer() {
    if (navigator.onLine === false)
      return Promise.resolve(null);
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    return new Promise(function (resolve) {
      var timer = setTimeout(function () {
        if (abort)
          abort.abort();
        resolve(null);
      }, checkWaitMs);
      fetch('norumito-build.js', { cache: 'no-cache', signal: abort ? abort.signal : undefined }).then(function (response) {
        return response.ok ? response.text() : '';
      }).then(function (script) {
        var named = /version: "([0-9a-f]+)"/.exec(script);
        clearTimeout(timer);
        resolve(named ? named[1] : null);
      }).catch(function () {
        clearTimeout(timer);
        resolve(null);
      });
    });
  }

  // A later start: is there a new version on the server? No answer (no
  // network) or the same version: the kept one starts. A new one: the
  // browser installs it (the worker downloads it whole, with the progress
  // bar), then the page is loaded again on it; a download that fails or
  // stands still leaves the kept version to start (a download still going
  // on in the background is taken at the next start, once it is all there).
  // `asked`: the server's answer, when the page asked before this (null
  // otherwise).
  function lookForNewVersion(container, registration, running, asked) {
    if (registration.waiting)
      return takeNewVersion(container, registration.waiting);
    var found = registration.installing ? Promise.resolve(true) : (asked || versionOnServer()).then(function (version) {
      return !!version && version !== running;
    });
    return found.then(function (isNew) {
      if (!isNew)
        return undefined;
      state.updating = true;
      loadingText.textContent = '新しい版を読み込んでいます…';
      loadingBar.value = 0;
      return new Promise(function (resolve) {
        // Given up when the download stands still (the browser's check that
        // comes first may take some seconds).
        var stalled = null;
        function wait() {
          clearTimeout(stalled);
          stalled = setTimeout(function () { resolve(null); }, stallWaitMs);
        }
        wait();
        container.addEventListener('message', function (event) {
          if (event.data && event.data.norumito === 'progress')
            wait();
        });
        var installing = registration.installing ? Promise.resolve(registration.installing)
          : registration.update().then(function () { return registration.installing || registration.waiting; });
        installing.then(function (worker) {
          return worker ? reached(worker, 'installed').then(function () { return worker; }) : null;
        }).then(function (worker) {
          clearTimeout(stalled);
          resolve(worker);
        }, function () {
          clearTimeout(stalled);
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

  // Before the program is read: the worker registered, and the page's files
  // kept at a first visit. Resolves once the program can be read, with
  // `checked`: a promise that resolves once this version is the one to run
  // (at a later start, when the server has said it has no new one, or gave
  // no answer), so that the program is read and compiled from the kept copy
  // meanwhile. Any failure leaves the page to read its files from the
  // server. `asked`: the server's answer about its version, if asked
  // already.
  function keepFiles(asked) {
    var container = workers();
    if (!container)
      return Promise.resolve({ checked: null });
    container.addEventListener('message', function (event) {
      var m = event.data;
      if (m && m.norumito === 'progress' && m.total > 0)
        loadingBar.value = Math.min(95, 95 * m.received / m.total);
    });
    if (container.startMessages)
      container.startMessages();
    return container.register(workerScript).then(function (registration) {
      var active = registration.active;
      if (active && container.controller && container.controller.scriptURL === active.scriptURL)
        return { checked: lookForNewVersion(container, registration, (window.norumitoBuild || {}).version, asked) };
      // Loaded past the worker (a reload that skips the browser's caches):
      // this once, from the server.
      if (active)
        return { checked: null };
      // A first visit: the worker downloads the page's files, then answers.
      var worker = registration.installing || registration.waiting;
      return reached(worker, 'activated').then(function () {
        return answeredBy(container, worker, checkWaitMs);
      }).then(function () {
        return { checked: null };
      });
    }).catch(function (error) {
      console.warn('ノルミト変換: ' + error);
      return { checked: null };
    });
  }

  // ---- The program ----

  // Whatever stops the program from arriving: the pupil reads that the
  // download failed (a compile or start error reads otherwise).
  function downloadError(message) {
    var error = new Error(message);
    error.download = true;
    return error;
  }

  // Reads a body to its end, moving the progress bar against the size the
  // build wrote beside the program (norumito-build.js): a server that
  // compresses the download announces only the compressed size, while the
  // bytes read here are the uncompressed ones. Resolves with the bytes if
  // `keep`.
  function readCounting(body, total, keep) {
    var reader = body.getReader();
    var chunks = [];
    var received = 0;
    function pump() {
      return reader.read().then(function (step) {
        if (step.done) {
          if (!keep)
            return null;
          var bytes = new Uint8Array(received);
          var at = 0;
          chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
          return bytes;
        }
        if (keep)
          chunks.push(step.value);
        received += step.value.length;
        if (total > 0 && !state.updating)
          loadingBar.value = Math.min(95, 95 * received / total);
        return pump();
      });
    }
    return pump().catch(function (error) {
      throw downloadError(String(error && error.message || error));
    });
  }

  // Downloads the program's WebAssembly and compiles it as it arrives.
  function downloadProgram(url, size) {
    return fetch(url).catch(function (error) {
      throw downloadError(String(error && error.message || error));
    }).then(function (response) {
      if (!response.ok)
        throw downloadError(url + ': ' + response.status);
      return compileProgram(response, size);
    });
  }

  // Compiles the program from `response` (the server's or the worker's
  // cache's) as it is read: WebAssembly.compileStreaming on the response
  // itself, so that the browser can keep the compiled code for the next
  // start. The progress bar reads a copy of the same stream. A response
  // without the type application/wasm, or a browser without streaming,
  // gets the bytes compiled whole.
  function compileProgram(response, size) {
    var total = size || Number(response.headers.get('Content-Length')) || 0;
    var type = response.headers.get('Content-Type') || '';
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().catch(function (error) {
        throw downloadError(String(error && error.message || error));
      }).then(function (bytes) { return WebAssembly.compile(bytes); });
    }
    if (typeof WebAssembly.compileStreaming !== 'function' || type.split(';')[0].trim() !== 'application/wasm') {
      return readCounting(response.body, total, true).then(function (bytes) {
        return WebAssembly.compile(bytes);
      });
    }
    var arrived = readCounting(response.clone().body, total, false);
    var compiled = WebAssembly.compileStreaming(response);
    // A broken download fails both: the download's reason is the one told.
    compiled.catch(function () {});
    return arrived.then(function () { return compiled; });
  }

  function loadScript(url) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = function () { reject(downloadError(url)); };
      document.body.appendChild(script);
    });
  }

  // This version's file `name` as the service worker keeps it, read straight
  // from the worker's cache for this version (cache storage hands it over
  // faster than the way through the worker); null when it is not kept there
  // (no worker, storage refused, a first visit not yet kept).
  function keptFile(name) {
    var build = window.norumitoBuild || {};
    if (!build.version || typeof caches === 'undefined')
      return Promise.resolve(null);
    var cacheName = 'norumito ' + new URL('./', location.href).href + ' ' + build.version;
    return caches.match(new URL(name, location.href).href, { cacheName: cacheName }).then(function (response) {
      return response || null;
    }, function () {
      return null;
    });
  }

  // The program's two files, read and compiled: the WebAssembly from the
  // worker's cache when it is kept there, from the server otherwise.
  // `begun` resolves once the WebAssembly's compile has begun (or its
  // download, when it is not kept).
  function readProgram() {
    var build = window.norumitoBuild || {};
    var kept = keptFile('norumito.wasm');
    var wasm = kept.then(function (response) {
      // Said on the page's state: such a read goes past the network and the
      // worker alike, and nothing else shows which bytes the program has.
      state.programKept = !!response;
      return response ? compileProgram(response, build.wasmSize) : downloadProgram('norumito.wasm', build.wasmSize);
    });
    return { wasm: wasm, script: loadScript('norumito.js'), begun: kept.then(function () {}) };
  }

  // A page answered by its kept copy reads the program at once, and asks the
  // server about a new version at once, before the checks that take the
  // page's own thread (WebGL's, which may take some hundred milliseconds):
  // the compile goes on beside them. Null otherwise (a first visit reads it
  // once the worker has kept it).
  function readKeptProgram() {
    var container = workers();
    var kept = container && container.controller;
    if (!kept || kept.scriptURL !== new URL(workerScript, location.href).href)
      return null;
    var program = readProgram();
    program.asked = versionOnServer();
    // Its failures are told once start() comes to them.
    program.wasm.catch(function () {});
    program.script.catch(function () {});
    return program;
  }

  function start(early) {
    return keepFiles(early && early.asked).then(function (kept) {
      var build = window.norumitoBuild || {};
      state.version = build.version || null;
      var program = early || readProgram();
      return Promise.all([program.wasm, program.script, kept.checked]);
    }).then(function (results) {
      var wasmModule = results[0];
      loadingText.textContent = '準備しています…';
      loadingBar.value = 97;
      // The program draws on a canvas it makes inside this element.
      var container = document.createElement('div');
      container.id = 'program';
      container.setAttribute('aria-label', 'ノルミト変換');
      screen.insertBefore(container, screen.firstChild);
      return window.createQtAppInstance({
        qtContainerElements: [container],
        instantiateWasm: function (imports, done) {
          WebAssembly.instantiate(wasmModule, imports).then(function (instance) {
            done(instance, wasmModule);
          }, function (error) {
            showNotice('ノルミト変換を起動できませんでした。ページを読み込み直してください。（' + error + '）', true);
          });
          return {};
        },
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        onAbort: function (what) {
          showNotice('ノルミト変換が止まりました。ページを読み込み直してください。（' + what + '）', true);
        },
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
      }).then(function (module) {
        state.module = module;
      });
    });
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

  function failed(error) {
    if (refusal)
      policyNotice();
    else if (error && error.download)
      showNotice('ノルミト変換を読み込めませんでした。ネットワークを確かめて、ページを読み込み直してください。（' +
                 error.message + '）', true);
    else if (state.phase !== 'notice')
      showNotice('ノルミト変換を起動できませんでした。ページを読み込み直してください。（' + error + '）', true);
  }

  // Starts the program in this tab, holding the page's lock until it ends
  // (a failed start lets it go at once).
  function startHolding(early) {
    return start(early).then(function () { return ended; }, failed);
  }

  // A tab opened while another runs the program waits for the lock, and
  // starts by itself once that tab has closed or its program has ended.
  function waitForOtherTab() {
    navigator.locks.request('norumito', function () {
      state.phase = 'loading';
      notice.hidden = true;
      loading.hidden = false;
      return startHolding();
    }).catch(function (error) {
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
    var early = readKeptProgram();
    if (early)
      early.begun.then(function () { checkAndStart(early); });
    else
      checkAndStart(null);
  }

  // The WebGL check (its first context may take the page's thread for some
  // hundred milliseconds), then the start in this tab or the wait for
  // another's.
  function checkAndStart(early) {
    if (!webglAvailable()) {
      showNotice('このブラウザーでは ノルミト変換 を動かせません（WebGL が使えません）。' +
                 'ブラウザーの設定で「ハードウェア アクセラレーション」をオンにするか、別のブラウザーで開いてください。', false);
      return;
    }
    // One copy for each browser profile: the working folder (Data.txt) is
    // the browser's storage for this site, shared by all its tabs, so a
    // second tab would write over the first one's registration.
    if (navigator.locks && navigator.locks.request) {
      var granted = false;
      navigator.locks.request('norumito', { ifAvailable: true }, function (lock) {
        granted = true;
        if (!lock) {
          showNotice('ノルミト変換は、このブラウザーのほかのタブで開いています。そちらのタブを使ってください。' +
                     'そのタブを閉じるか、そこで ノルミト変換 を終了すると、このタブで始まります。', false);
          state.phase = 'other-tab';
          waitForOtherTab();
          return undefined;
        }
        return startHolding(early);
      }).catch(function (error) {
        // A browser that keeps nothing for this site (storage refused)
        // refuses its locks as well: no tab has anything to write over, so
        // the program starts without one.
        if (!granted)
          start(early).catch(failed);
        else
          console.warn('ノルミト変換: ' + error);
      });
    } else {
      start(early).catch(failed);
    }
  }

  run();
})();
