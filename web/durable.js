// The game syncs a file when a write must survive (the preference store's
// commits, the data folder's renames): in the page that is when the data
// folder goes to IndexedDB. The copy runs at once and finishes on its own;
// the game does not wait for it (see Module.persistData in web/pre.js).
//
// The SDL2 library calls two helpers its emscripten port would pull in: the
// audio that starts with the first tap or key, and calls through its tables.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$autoResumeAudioContext', '$dynCall'],
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    if (!FS.getStream(fd)) return {{{ cDefine('EBADF') }}};
    if (Module.persistData) Module.persistData();
    return 0;
  },
});
