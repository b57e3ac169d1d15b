// Linked in front of the program (emcc --pre-js): the working folder
// /norumito lives in the browser's own storage for this site (IndexedDB),
// one per browser profile. It is read in before the program starts, and the
// program hands every write of Data.txt over with Module.norumitoPersist
// (osfile::writeWhole through platform/files/storage_web.cpp), waiting until
// the browser has stored it. The "Z" a first visit starts with
// (prepareUserFolder, at the program's start) is not handed over: until the
// first registration it lives in the page's memory only, and a reload before
// one finds no Data.txt and makes the same "Z" again.
//
// The program's start names the same folder (webWorkDir in
// src/shell/start/program_web.cpp).
var norumitoMount = '/norumito';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(norumitoMount);
  FS.mount(IDBFS, {}, norumitoMount);
  addRunDependency('norumito-storage');
  FS.syncfs(true, function (err) {
    // Storage refused (some private windows, a policy): the program still
    // starts, and the page tells the pupil that nothing will be kept; a
    // registration then reports the refusal in its error box.
    if (err && typeof Module['norumitoStorageRefused'] === 'function')
      Module['norumitoStorageRefused']();
    removeRunDependency('norumito-storage');
    if (!err) {
      norumitoOpen(function () {});
      norumitoKeepRegistration();
    }
  });
});

// Whether Data.txt holds a pupil's registration (anything but the
// unregistered marker "Z").
function norumitoRegistered() {
  try {
    var bytes = FS.readFile(norumitoMount + '/Data.txt');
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

// The working folder's connection to the browser's storage, shared with
// IDBFS (which opened it to read the folder in). When the site's data is
// cleared while the program runs (a technician, a policy, the browser making
// room), the browser closes the connection: it is forgotten then, and the
// next write opens the database again, which makes it anew.
function norumitoForget(db) {
  if (IDBFS.dbs[norumitoMount] === db)
    delete IDBFS.dbs[norumitoMount];
}
function norumitoOpen(callback) {
  IDBFS.getDB(norumitoMount, function (err, db) {
    if (err || !db)
      return callback(err || new Error('IndexedDB did not open'));
    if (!db.norumitoWatched) {
      db.norumitoWatched = true;
      db.onclose = function () { norumitoForget(db); };
      db.onversionchange = function () {
        norumitoForget(db);
        db.close();
      };
    }
    callback(null, db);
  });
}

// Writes the whole working folder into the browser's storage in one
// transaction (it holds a few small files): every file as IDBFS keeps them,
// and nothing that is no longer in the folder. done(error, closed) is called
// once, when the browser has stored all of it (error null) or none of it;
// `closed` when the connection had ended before the transaction began.
function norumitoPush(db, done) {
  var transaction;
  try {
    transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
  } catch (e) {
    return done(e, true);
  }
  var finished = false;
  function end(error) {
    if (!finished) {
      finished = true;
      done(error, false);
    }
  }
  transaction.oncomplete = function () { end(null); };
  // A failed request aborts the whole transaction (its error is not
  // prevented), and a full quota ends it with an abort alone, with no
  // request failing: both come here.
  transaction.onabort = function () {
    end(transaction.error || new Error('the browser did not store the working folder'));
  };
  try {
    var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    IDBFS.getLocalSet({ mountpoint: norumitoMount }, function (err, local) {
      if (err)
        throw err;
      Object.keys(local.entries).sort().forEach(function (path) {
        IDBFS.loadLocalEntry(path, function (err, entry) {
          if (err)
            throw err;
          store.put(entry, path);
        });
      });
      store.getAllKeys().onsuccess = function (event) {
        event.target.result.forEach(function (path) {
          if (!Object.prototype.hasOwnProperty.call(local.entries, path))
            store.delete(path);
        });
      };
    });
  } catch (e) {
    try {
      transaction.abort();
    } catch (ignored) {
      // Already ended.
    }
    end(e);
  }
}

// Hands the working folder over to the browser's storage; resolves with the
// Windows system error code the program's error box is about: 0 when all of
// it is stored, 112 (disk full) for the browser's quota, 5 (access denied)
// for any other refusal. It always answers: the program waits for it, and a
// press that came while it waited would find the program still suspended.
// A connection that had ended (the site's data cleared) is opened again
// once, and the write made on the new database.
Module['norumitoPersist'] = function () {
  function code(error) {
    var name = (error && (error.name || (error.target && error.target.error && error.target.error.name))) || '';
    return name === 'QuotaExceededError' ? 112 : 5;
  }
  function attempt(again, resolve) {
    norumitoOpen(function (err, db) {
      if (err)
        return resolve(code(err));
      norumitoPush(db, function (error, closed) {
        if (!error) {
          resolve(0);
          norumitoKeepRegistration();
          return;
        }
        var ended = closed || IDBFS.dbs[norumitoMount] !== db;
        if (ended)
          norumitoForget(db);
        if (ended && again)
          attempt(false, resolve);
        else
          resolve(code(error));
      });
    });
  }
  return new Promise(function (resolve) {
    try {
      attempt(true, resolve);
    } catch (e) {
      resolve(code(e));
    }
  });
};
