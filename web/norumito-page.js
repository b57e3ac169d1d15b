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

  // The program, read with a progress bar. The bar follows the size the
  // build wrote beside the program (norumito-build.js): a server that
  // compresses the download announces only the compressed size, while the
  // bytes read here are the uncompressed ones.
  function download(url, size) {
    return fetch(url).then(function (response) {
      if (!response.ok)
        throw new Error(url + ': ' + response.status);
      var total = size || Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader)
        return response.arrayBuffer();
      var reader = response.body.getReader();
      var chunks = [];
      var received = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var bytes = new Uint8Array(received);
            var at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            return bytes.buffer;
          }
          chunks.push(step.value);
          received += step.value.length;
          if (total > 0)
            loadingBar.value = Math.min(95, 95 * received / total);
          return pump();
        });
      }
      return pump();
    });
  }

  function loadScript(url) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(url)); };
      document.body.appendChild(script);
    });
  }

  function start() {
    var build = window.norumitoBuild || {};
    return Promise.all([download('norumito.wasm', build.wasmSize), loadScript('norumito.js')]).then(function (results) {
      var wasmBytes = results[0];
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
          WebAssembly.instantiate(wasmBytes, imports).then(function (result) {
            done(result.instance, result.module);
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
        }
      }).then(function (module) {
        state.module = module;
      });
    });
  }

  function run() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showNotice('このブラウザーでは ノルミト変換 を動かせません（WebAssembly が使えません）。' +
                 'Chrome、Safari、Edge、Firefox の新しい版で開いてください。', false);
      return;
    }
    if (!webglAvailable()) {
      showNotice('このブラウザーでは ノルミト変換 を動かせません（WebGL が使えません）。' +
                 'ブラウザーの設定で「ハードウェア アクセラレーション」をオンにするか、別のブラウザーで開いてください。', false);
      return;
    }
    var failed = function (error) {
      showNotice('ノルミト変換を読み込めませんでした。ネットワークを確かめて、ページを読み込み直してください。（' +
                 error.message + '）', true);
    };
    // One copy for each browser profile: the working folder (Data.txt) is
    // the browser's storage for this site, shared by all its tabs, so a
    // second tab would write over the first one's registration.
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('norumito', { ifAvailable: true }, function (lock) {
        if (!lock) {
          showNotice('ノルミト変換は、このブラウザーのほかのタブで開いています。そちらのタブを使ってください。', false);
          state.phase = 'other-tab';
          return undefined;
        }
        // Held for as long as this page is open.
        return start().then(function () { return new Promise(function () {}); }, failed);
      });
    } else {
      start().catch(failed);
    }
  }

  run();
})();
