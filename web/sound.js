// Linked in front of the program (emcc --pre-js): the sound cues through the
// browser's Web Audio, for platform/sound/audio_web.cpp. Browsers let a page sound
// only after a press; the first press, tap or key unlocks the audio, so that
// a cue a timer starts later (TIME UP, ten seconds on) is heard, on an iPad
// too.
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
      undecoded.splice(0).forEach(decode);
    }
    return ctx;
  }

  function decode(cue) {
    ctx.decodeAudioData(cue.bytes.buffer).then(function (buffer) {
      buffer.norumitoName = cue.name;
      cue.buffer = buffer;
      cue.bytes = null;
      if (cue.pending && cues.get(cue.id) === cue) {
        cue.pending = false;
        startCue(cue);
      }
    }, function () {
      cue.failed = true;
      cue.playing = false;
    });
  }

  // The events that may start the audio. Engines differ in which of them
  // count as the pupil's own activation: on an iPad a touch's pointerdown
  // does not, its touchend and pointerup do; Chromium and Firefox take a
  // pointerdown or a key. Each is tried until the audio runs.
  var unlockEvents = ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'mouseup', 'click', 'keydown'];

  function unlocked() {
    unlockEvents.forEach(function (type) {
      document.removeEventListener(type, unlock, true);
    });
  }

  function unlock() {
    var c = context();
    if (!c)
      return;
    if (c.state !== 'running') {
      var resumed = c.resume();
      if (resumed && resumed.then)
        resumed.then(function () { if (c.state === 'running') unlocked(); }, function () {});
    }
    // A silent sound started inside the press: what iPad Safari asks for.
    var silent = c.createBuffer(1, 1, 22050);
    var source = c.createBufferSource();
    source.buffer = silent;
    source.connect(c.destination);
    source.start(0);
    if (c.state === 'running')
      unlocked();
  }
  if (typeof document !== 'undefined') {
    unlockEvents.forEach(function (type) {
      document.addEventListener(type, unlock, true);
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
      var cue = { id: id, name: name, bytes: bytes, buffer: null, source: null, playing: false, pending: false };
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
      if (!cue || cue.playing)
        return;
      context();
      if (!cue.buffer) {
        // Still being decoded (a press in the first moments): it starts
        // as soon as it can.
        cue.pending = !cue.failed;
        cue.playing = cue.pending;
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
