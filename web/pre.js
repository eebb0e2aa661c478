// Runs before the game starts: the data folder on the browser's storage
// (IndexedDB), the command line from the page's address, and the saving of
// the data folder whenever the game syncs a file (see web/durable.js).
//
// Address parameters: ?autoplay (the test bot plays; ?bot=novice&seed=N for
// the novice), ?scene=NAME,
// ?frames=N, ?seconds=S (the run then ends with its drawn frames per second
// in the console), ?offline, ?render-scale=S, ?trace (what the player sees,
// written to /trace.jsonl in the page's memory; the browser test reads it),
// ?pixel-ratio=R (the drawing buffer's pixels per CSS pixel at most, 1.5
// unless given; see web/screen.js).
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  var args = ['--data-dir', '/data'];
  ['autoplay', 'offline'].forEach(function (k) { if (params.has(k)) args.push('--' + k); });
  ['scene', 'frames', 'seconds', 'render-scale', 'bot', 'seed'].forEach(function (k) {
    if (params.has(k)) args.push('--' + k, params.get(k));
  });
  if (params.has('trace')) args.push('--trace', '/trace.jsonl');
  Module.arguments = args;
  if (params.has('pixel-ratio')) Module.pixelRatioCap = Number(params.get('pixel-ratio'));

  // Syncs are asynchronous: one runs at a time, and a write made while one is
  // under way asks for another after it. The game keeps running meanwhile, so
  // a file it replaced in that time can fail a sync; the next one is tried
  // shortly after, a few times.
  // Module.syncRequests counts the syncs asked for, Module.syncedRequests how
  // many of them the last finished copy covers (the browser test waits on it).
  var syncing = false, again = false, failures = 0;
  Module.syncRequests = 0;
  Module.syncedRequests = 0;
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    var covers = Module.syncRequests;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        if (++failures <= 5) { setTimeout(sync, 50 * failures); return; }
        console.warn('burrowtide: saving the data folder failed: ' + err);
      } else {
        Module.syncedRequests = covers;
      }
      failures = 0;
      if (again) { again = false; sync(); }
    });
  }
  Module.persistData = function () {
    Module.syncRequests++;
    sync();
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // The browser's audio, always: the desktop's check for a sound card finds none here.
    ENV.SDL_AUDIODRIVER = 'emscripten';
    // Only the frame loop may pause the game; SDL's waits must not try to.
    ENV.SDL_EMSCRIPTEN_ASYNCIFY = '0';
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('burrowtide-data');
    FS.syncfs(true, function (err) {
      if (err) console.warn('burrowtide: reading the data folder failed: ' + err);
      removeRunDependency('burrowtide-data');
    });
  });
})();
