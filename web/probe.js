// Linked in front of the program (emcc --pre-js): the page's read-only view
// of the windows for its checks (src/shell/webprobe.cpp). Each call writes its
// request into the program's buffer and reads the answer back as text.
(function () {
  function call(name, args) {
    var request = [name].concat(args.map(String)).join('\n');
    stringToUTF8(request, Module['_norumitoProbeRequest'](), 4096);
    return UTF8ToString(Module['_norumitoProbe']());
  }
  // A control's text, its place, the open box, a prompt's multipliers in the
  // question bank, Data.txt's bytes, the last ticks of the program's timers, the control
  // that has the keyboard's focus.
  Module['norumitoText'] = function (path) { return call('text', [path]); };
  Module['norumitoRect'] = function (path) { return call('rect', [path]); };
  Module['norumitoBox'] = function () { return call('box', []); };
  Module['norumitoBankAnswer'] = function (category, prompt) { return call('bank', [category, prompt]); };
  Module['norumitoDataFile'] = function () { return call('data', []); };
  Module['norumitoTicks'] = function () { return call('ticks', []); };
  Module['norumitoFocus'] = function () { return call('focus', []); };
})();
