// Linked in front of the program (emcc --pre-js): the working folder
// /norumito lives in the browser's own storage for this site (IndexedDB),
// one per browser profile. It is read in before the program starts, and the
// program hands every write over with Module.norumitoPersist (called from
// platform/webstorage.cpp), waiting until the browser has stored it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/norumito');
  FS.mount(IDBFS, {}, '/norumito');
  addRunDependency('norumito-storage');
  FS.syncfs(true, function (err) {
    // Storage refused (some private windows, a policy): the program still
    // starts; its first write then reports the refusal in its error box.
    Module['norumitoStorageRefused'] = !!err;
    removeRunDependency('norumito-storage');
  });
});

// The Windows system error code the program's error box is about: 112 (disk
// full) for the browser's quota, 5 (access denied) for any other refusal.
Module['norumitoPersist'] = function () {
  return new Promise(function (resolve) {
    try {
      FS.syncfs(false, function (err) {
        if (!err) {
          resolve(0);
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
