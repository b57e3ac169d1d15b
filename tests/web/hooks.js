// Served by the tests' own web server in front of the page's script, when it
// serves the page with hooks (servePage in support.mjs): the same records in
// every engine, where a WebDriver session has no way of its own to run a
// script before the page's.
//
//   window.norumitoProblems       console errors and uncaught errors
//   window.norumitoSoundsStarted  every Web Audio sound started: the cue's
//                                 file name ("" for the unlocking silence and
//                                 the beep), performance.now() and the
//                                 AudioContext's state at the start, and
//                                 whether it has ended
//   window.norumitoAudioContexts  every AudioContext the page made
//   window.norumitoLastRelease    performance.now() at the last pointerup or
//                                 touchend (the release of a press)
//   window.norumitoClock          with "?clock": the page's time stands
//                                 still after pause() and moves only by
//                                 runFor(ms), as Playwright's clock does in
//                                 Chromium (WebDriver has none); its `fired`
//                                 lists each setTimeout and setInterval that
//                                 ran, {set, delay, ran} in the page's time
//                                 (the last 20000)
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);

  window.norumitoProblems = [];
  var consoleError = console.error;
  console.error = function () {
    window.norumitoProblems.push(Array.prototype.map.call(arguments, String).join(' '));
    return consoleError.apply(console, arguments);
  };
  window.addEventListener('error', function (e) {
    window.norumitoProblems.push(String(e.message) + ' (' + e.filename + ':' + e.lineno + ')');
  });
  window.addEventListener('unhandledrejection', function (e) {
    var stack = e.reason && e.reason.stack ? ' ' + String(e.reason.stack).split('\n')[0] : '';
    window.norumitoProblems.push('unhandled rejection: ' + String(e.reason) + stack);
  });

  window.norumitoSoundsStarted = [];
  var start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function () {
    var entry = { name: (this.buffer && this.buffer.norumitoName) || '', at: performance.now(),
                  contextState: this.context.state, ended: false };
    window.norumitoSoundsStarted.push(entry);
    this.addEventListener('ended', function () { entry.ended = true; });
    return start.apply(this, arguments);
  };

  // Every AudioContext the page makes, to see when the audio runs.
  window.norumitoAudioContexts = [];
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Context = window[name];
    if (typeof Context !== 'function')
      return;
    window[name] = function () {
      var made = new (Function.prototype.bind.apply(Context, [null].concat(Array.prototype.slice.call(arguments))))();
      window.norumitoAudioContexts.push(made);
      return made;
    };
    window[name].prototype = Context.prototype;
  });

  ['pointerup', 'touchend'].forEach(function (type) {
    document.addEventListener(type, function () { window.norumitoLastRelease = performance.now(); }, true);
  });

  if (!params.has('clock'))
    return;

  // The virtual clock. Until pause() it follows the real one. Paused, the
  // time stands still: timers already due still run at once (the program
  // handles a press through them), later ones wait for runFor.
  var realSetTimeout = window.setTimeout.bind(window);
  var realClearTimeout = window.clearTimeout.bind(window);
  var realNow = performance.now.bind(performance);
  var realDateNow = Date.now;
  var paused = false;
  var frozenAt = 0;
  var now = function () { return paused ? frozenAt : realNow(); };

  var timers = new Map();
  var nextId = 1;
  var order = 0;
  var wake = null;

  // The timer that comes first at or before `limit`: by due time, then by
  // the order the timers were set.
  function first(limit) {
    var best = null;
    timers.forEach(function (t) {
      if (t.due <= limit && (!best || t.due < best.due || (t.due === best.due && t.order < best.order)))
        best = t;
    });
    return best;
  }
  // Each wait that ran to its end, how long it was and when it was set: the
  // native timers behind the program's own (one of seconds comes late in
  // Firefox). Waits cleared before their end are not in it.
  var fired = [];
  function runOne(t) {
    fired.push({ set: t.set, delay: t.delay, ran: now() });
    if (fired.length > 20000)
      fired.splice(0, fired.length - 20000);
    t.set = now();
    if (t.interval === null) {
      timers.delete(t.id);
    } else {
      t.due += Math.max(1, t.interval);
      t.order = order++;
    }
    try {
      t.fn.apply(window, t.args);
    } catch (e) {
      realSetTimeout(function () { throw e; }, 0);
    }
  }
  function schedule() {
    if (wake !== null)
      realClearTimeout(wake);
    wake = null;
    var next = first(Infinity);
    if (!next)
      return;
    var wait = next.due - now();
    if (wait <= 0)
      wake = realSetTimeout(fire, 0);
    else if (!paused)
      wake = realSetTimeout(fire, wait);
  }
  function fire() {
    wake = null;
    var t = first(now());
    if (t)
      runOne(t);
    schedule();
  }
  function add(fn, delay, args, repeat) {
    var id = nextId++;
    var ms = Math.max(0, Number(delay) || 0);
    timers.set(id, { id: id, fn: fn, args: args, set: now(), delay: ms, due: now() + ms, order: order++,
                    interval: repeat ? ms : null });
    schedule();
    return id;
  }
  window.setTimeout = function (fn, delay) { return add(fn, delay, Array.prototype.slice.call(arguments, 2), false); };
  window.setInterval = function (fn, delay) { return add(fn, delay, Array.prototype.slice.call(arguments, 2), true); };
  window.clearTimeout = window.clearInterval = function (id) {
    timers.delete(id);
    schedule();
  };
  Object.defineProperty(performance, 'now', { configurable: true, value: function () { return now(); } });
  Date.now = function () { return realDateNow() - realNow() + now(); };

  window.norumitoClock = {
    now: now,
    fired: fired,
    pause: function () {
      if (!paused) {
        frozenAt = realNow();
        paused = true;
        schedule();
      }
    },
    // Moves the time on by `ms`, running every timer due on the way in its
    // order, each with a real moment after it for what it started.
    runFor: function (ms) {
      this.pause();
      var target = frozenAt + ms;
      var runs = 0;
      return new Promise(function (resolve, reject) {
        function step() {
          var t = first(target);
          if (!t) {
            frozenAt = target;
            schedule();
            resolve(frozenAt);
            return;
          }
          if (++runs > 100000) {
            reject(new Error('runFor: the timers never settle'));
            return;
          }
          if (t.due > frozenAt)
            frozenAt = t.due;
          runOne(t);
          realSetTimeout(step, 0);
        }
        step();
      });
    },
  };
})();
