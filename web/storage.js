// Linked in front of the program (emcc --pre-js): the working folder
// /norumito lives in the browser's own storage for this site (IndexedDB),
// one per browser profile. It is read in before the program starts, and the
// program hands every write over with Module.norumitoPersist (called from
// platform/files/storage_web.cpp), waiting until the browser has stored it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/norumito');
  FS.mount(IDBFS, {}, '/norumito');
  addRunDependency('norumito-storage');
  FS.syncfs(true, function (err) {
    // Storage refused (some private windows, a policy): the program still
    // starts, and the page tells the pupil that nothing will be kept; a
    // registration then reports the refusal in its error box.
    if (err && typeof Module['norumitoStorageRefused'] === 'function')
      Module['norumitoStorageRefused']();
    removeRunDependency('norumito-storage');
    if (!err)
      norumitoKeepRegistration();
  });
});

// Whether Data.txt holds a pupil's registration (anything but the
// unregistered marker "Z").
function norumitoRegistered() {
  try {
    var bytes = FS.readFile('/norumito/Data.txt');
    return !(bytes.length === 1 && bytes[0] === 0x5a);
  } catch (e) {
    return false;
  }
}

// Once a pupil is registered, the browser is asked to keep the site's
// storage for good, so that a device short of space does not evict the
// registration with the rest of its cache. Chromium and Safari decide by
// themselves, without asking; Firefox asks the user once. Asked only when
// there is a registration to keep, so that nobody is asked on a first visit.
var norumitoKeepAsked = false;
function norumitoKeepRegistration() {
  var storage = typeof navigator !== 'undefined' && navigator.storage;
  if (norumitoKeepAsked || !storage || !storage.persist || !storage.persisted || !norumitoRegistered())
    return;
  norumitoKeepAsked = true;
  storage.persisted().then(function (kept) {
    return kept || storage.persist();
  }).then(function (kept) {
    Module['norumitoStorageKept'] = !!kept;
  }, function () {
    Module['norumitoStorageKept'] = false;
  });
}

// The Windows system error code the program's error box is about: 112 (disk
// full) for the browser's quota, 5 (access denied) for any other refusal.
Module['norumitoPersist'] = function () {
  return new Promise(function (resolve) {
    try {
      FS.syncfs(false, function (err) {
        if (!err) {
          resolve(0);
          norumitoKeepRegistration();
          return;
        }
        var name = (err && (err.name || (err.target && err.target.error && err.target.error.name))) || '';
        resolve(name === 'QuotaExceededError' ? 112 : 5);
      });
    } catch (e) {
      resolve(5);
    }
  });
};
