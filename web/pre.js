// Runs inside the game's module before it starts: the data folder is an
// IndexedDB mount, read back before main() and written back after every file
// the game writes there, so progress outlives the tab.
(function () {
  const folder = '/data';
  const storage = (Module.inkStorage = { error: '', syncing: false, again: false, syncs: 0 });

  function describe(err) {
    return (err && (err.message || err.name || String(err))) || 'IndexedDB refused the write';
  }

  function writeBack() {
    if (storage.syncing) {
      storage.again = true;
      return;
    }
    storage.syncing = true;
    FS.syncfs(false, function (err) {
      storage.syncing = false;
      storage.error = err ? 'the browser storage: ' + describe(err) : '';
      storage.syncs++;
      if (Module.onSaved) Module.onSaved(storage);
      if (storage.again) {
        storage.again = false;
        writeBack();
      }
    });
  }

  function inFolder(path) {
    return typeof path === 'string' && (path === folder || path.startsWith(folder + '/'));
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
    // A settings write ends in a rename, an analytics line in a close.
    const close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      const wrote = stream && (stream.flags & 3) !== 0 && inFolder(stream.path);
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
      if (inFolder(path)) writeBack();
      return result;
    };
    addRunDependency('inkblade-saves');
    FS.syncfs(true, function (err) {
      if (err) storage.error = 'the browser storage: ' + describe(err);
      removeRunDependency('inkblade-saves');
    });
  });
})();
