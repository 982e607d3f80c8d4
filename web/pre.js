// Runs inside the game's module before it starts: the data folder is an
// IndexedDB mount, read back before main() and written back by our own code
// after the files the game writes there, so progress outlives the tab.
//
// The write-back is ours rather than FS.syncfs's: this Emscripten's IDBFS
// never calls back when IndexedDB aborts its transaction (the write-back
// stays pending for ever), and an exception inside it escapes through
// whatever FS call started it. Here one write-back runs at a time, the
// changes of a frame (and those made while one runs) go in the next one,
// every failure is kept in `error` for the page's notice and tried again
// with the next change, and nothing is thrown back into the game.
(function () {
  const folder = '/data';
  const storage =
    (Module.inkStorage = { error: '', syncing: false, again: false, queued: false, syncs: 0 });

  function describe(err) {
    return (err && (err.message || err.name || String(err))) || 'IndexedDB refused the write';
  }

  // The files of the folder and their times, as IDBFS keeps them.
  function localEntries() {
    const entries = {};
    const check = [folder];
    while (check.length) {
      const dir = check.pop();
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) check.push(path);
        entries[path] = stat.mtime;
      }
    }
    return entries;
  }

  function entryOf(path) {
    const stat = FS.stat(path);
    if (FS.isDir(stat.mode)) return { timestamp: stat.mtime, mode: stat.mode };
    const node = FS.lookupPath(path).node;
    node.contents = MEMFS.getFileDataAsTypedArray(node);
    return { timestamp: stat.mtime, mode: stat.mode, contents: node.contents };
  }

  // One readwrite transaction: what changed is put, what went is deleted.
  // `done(err)` runs once, whatever IndexedDB does.
  function writeFolder(db, done) {
    const local = localEntries();
    const tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    const store = tx.objectStore(IDBFS.DB_STORE_NAME);
    let failed = null;
    tx.oncomplete = () => done(failed);
    tx.onabort = () => done(failed || tx.error || new Error('the write-back was aborted'));
    tx.onerror = (e) => {
      failed = failed || (e.target && e.target.error);
    };
    const seen = {};
    store.index('timestamp').openKeyCursor().onsuccess = (event) => {
      const cursor = event.target.result;
      if (cursor) {
        seen[cursor.primaryKey] = cursor.key;
        cursor.continue();
        return;
      }
      try {
        for (const path of Object.keys(local).sort()) {
          const stored = seen[path];
          if (!stored || stored.getTime() !== local[path].getTime()) store.put(entryOf(path), path);
        }
        for (const path of Object.keys(seen).sort().reverse())
          if (!(path in local)) store.delete(path);
      } catch (err) {
        failed = failed || err;
        tx.abort();
      }
    };
  }

  function finish(err) {
    storage.syncing = false;
    storage.error = err ? 'the browser storage: ' + describe(err) : '';
    storage.syncs++;
    if (storage.error) {
      console.error('inkblade: progress could not be saved: ' + storage.error);
      // A connection the browser closed stays closed: the retry opens anew.
      delete IDBFS.dbs[folder];
    }
    try {
      if (Module.onSaved) Module.onSaved(storage);
    } finally {
      if (storage.again) {
        storage.again = false;
        writeBack();
      }
    }
  }

  function writeBackNow() {
    storage.queued = false;
    if (storage.syncing) {
      storage.again = true;
      return;
    }
    storage.syncing = true;
    let finished = false;
    const once = (err) => {
      if (finished) return;
      finished = true;
      finish(err);
    };
    try {
      IDBFS.getDB(folder, (err, db) => {
        if (err) return once(err);
        try {
          writeFolder(db, once);
        } catch (e) {
          once(e);
        }
      });
    } catch (err) {
      once(err);
    }
  }

  // After the FS call that asked for it has returned, and once for all the
  // changes of the frame that made them.
  function writeBack() {
    if (storage.queued) return;
    storage.queued = true;
    Promise.resolve().then(writeBackNow);
  }

  function inFolder(path) {
    return typeof path === 'string' && (path === folder || path.startsWith(folder + '/'));
  }

  // A settings write goes to "<file>.tmp-<pid>" and is renamed over the file:
  // the rename is what to write back, not the temporary's close.
  function isTemporary(path) {
    return /\.tmp-\d+$/.test(path);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(folder);
    try {
      FS.mount(IDBFS, {}, folder);
    } catch (err) {
      storage.error = 'the browser storage: ' + describe(err);
      return;
    }
    // An analytics line ends in a close, a settings write in a rename.
    const close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      const wrote = stream && (stream.flags & 3) !== 0 && inFolder(stream.path) &&
                    !isTemporary(stream.path);
      const result = close.apply(this, arguments);
      if (wrote) writeBack();
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (inFolder(to)) writeBack();
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      if (inFolder(path) && !isTemporary(path)) writeBack();
      return result;
    };
    addRunDependency('inkblade-saves');
    FS.syncfs(true, function (err) {
      if (err) storage.error = 'the browser storage: ' + describe(err);
      removeRunDependency('inkblade-saves');
    });
  });
})();
