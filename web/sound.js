// Linked in front of the program (emcc --pre-js): the sound cues through the
// browser's Web Audio, for platform/sound/audio_web.cpp. Browsers let a page sound
// only after a press; the first press, tap or key unlocks the audio, so that
// a cue a timer starts later (TIME UP, ten seconds on) is heard, on an iPad
// too, and every later press wakes the audio again when the browser has
// suspended it.
Module['norumitoSound'] = (function () {
  var Context = typeof AudioContext !== 'undefined' ? AudioContext
      : (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
  var ctx = null;
  var cues = new Map();
  var nextId = 1;
  // Cues opened before the audio is made, decoded once it is.
  var undecoded = [];

  // The audio is made at its first use (the first press, as a rule), not
  // at the program's start: making it opens the sound output, which takes a
  // quarter of a second that the first window would otherwise wait for.
  function context() {
    if (!ctx && Context) {
      ctx = new Context();
      ctx.onstatechange = playQueued;
      undecoded.splice(0).forEach(decode);
    }
    return ctx;
  }

  function decode(cue) {
    ctx.decodeAudioData(cue.bytes.buffer).then(function (buffer) {
      buffer.norumitoName = cue.name;
      cue.buffer = buffer;
      cue.bytes = null;
      playQueued();
    }, function () {
      cue.failed = true;
      cue.pending = false;
      cue.playing = false;
    });
  }

  // A cue asked for while it could not sound (still being decoded, or the
  // audio suspended: an iPad locked between lessons, a call, the sound
  // output switched) starts once it can, unless that is too late for it to
  // mean anything: a time-up's cue a minute after the time-up is left out.
  var lateLimitMs = 2000;
  function now() {
    return typeof performance !== 'undefined' ? performance.now() : Date.now();
  }
  function playQueued() {
    if (!ctx || ctx.state !== 'running')
      return;
    cues.forEach(function (cue) {
      if (!cue.pending || !cue.buffer)
        return;
      cue.pending = false;
      if (now() - cue.askedAt > lateLimitMs)
        cue.playing = false;
      else
        startCue(cue);
    });
  }

  // The events that may start the audio, or wake it. Engines differ in which
  // of them count as the pupil's own activation: on an iPad a touch's
  // pointerdown does not, its touchend and pointerup do; Chromium and
  // Firefox take a pointerdown or a key. They stay listened to for the
  // whole lesson: the audio may be suspended or interrupted at any time
  // (WebKit's state "interrupted" as well as "suspended"), and only a press
  // may resume it, inside the press.
  var pressEvents = ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'mouseup', 'click', 'keydown'];

  function wake() {
    var c = context();
    if (!c || c.state === 'running')
      return;
    var resumed = c.resume();
    if (resumed && resumed.then)
      resumed.then(playQueued, function () {});
    // A silent sound started inside the press: what iPad Safari asks for.
    var silent = c.createBuffer(1, 1, 22050);
    var source = c.createBufferSource();
    source.buffer = silent;
    source.connect(c.destination);
    source.start(0);
  }
  if (typeof document !== 'undefined') {
    pressEvents.forEach(function (type) {
      document.addEventListener(type, wake, true);
    });
  }

  function startCue(cue) {
    var c = context();
    var source = c.createBufferSource();
    source.buffer = cue.buffer;
    source.connect(c.destination);
    cue.source = source;
    cue.playing = true;
    source.onended = function () {
      if (cue.source === source)
        cue.playing = false;
    };
    source.start(0);
  }

  return {
    available: function () { return !!Context; },
    // Opens a cue from a WAV file's bytes; its number, or -1.
    open: function (name, bytes) {
      if (!Context)
        return -1;
      var id = nextId++;
      var cue = { id: id, name: name, bytes: bytes, buffer: null, source: null, playing: false, pending: false,
                  askedAt: 0 };
      cues.set(id, cue);
      if (ctx)
        decode(cue);
      else
        undecoded.push(cue);
      return id;
    },
    // Plays from the start, unless the cue is being heard: then it goes on.
    play: function (id) {
      var cue = cues.get(id);
      if (!cue || cue.playing || cue.failed)
        return;
      var c = context();
      if (!cue.buffer || c.state !== 'running') {
        // Still being decoded (a press in the first moments), or the audio
        // suspended: it starts as soon as it can. A suspended audio is
        // asked to go on (which a browser grants once the interruption is
        // over); a press wakes it otherwise.
        cue.pending = true;
        cue.playing = true;
        cue.askedAt = now();
        if (c.state !== 'running' && c.state !== 'closed') {
          var resumed = c.resume();
          if (resumed && resumed.then)
            resumed.then(playQueued, function () {});
        }
        return;
      }
      startCue(cue);
    },
    isPlaying: function (id) {
      var cue = cues.get(id);
      return !!(cue && cue.playing);
    },
    close: function (id) {
      var cue = cues.get(id);
      if (cue && cue.source) {
        try { cue.source.stop(); } catch (e) { /* already ended */ }
      }
      if (cue && undecoded.indexOf(cue) >= 0)
        undecoded.splice(undecoded.indexOf(cue), 1);
      cues.delete(id);
    },
    // The system's beep: a short tone.
    beep: function () {
      var c = context();
      if (!c)
        return;
      var osc = c.createOscillator();
      var gain = c.createGain();
      osc.frequency.value = 880;
      gain.gain.value = 0.2;
      osc.connect(gain);
      gain.connect(c.destination);
      osc.start();
      osc.stop(c.currentTime + 0.12);
    }
  };
})();
