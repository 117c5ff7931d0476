// The page's start-up, run before the game's main: its command line, content and saves.
if (typeof ENVIRONMENT_IS_PTHREAD === 'undefined' || !ENVIRONMENT_IS_PTHREAD) {
  // The command line comes from the address (?arg=--seed&arg=7); without one the game fills the page.
  // A browser's context is always OpenGL ES 3.0 (WebGL 2).
  const given = new URLSearchParams(location.search).getAll('arg');
  Module.arguments = ['--gles', ...(given.length > 0 ? given : ['--size', `${innerWidth}x${innerHeight}`])];
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    // The content was packed at /content; preferences and saves live at SDL's preference path,
    // kept in the browser's IndexedDB.
    ENV.NIGHTCALL_CONTENT = '/content';
    // Files the command line names (a QA script): ?file=qa/tour.jsonl is fetched beside the page
    // into /qa/tour.jsonl.
    for (const file of new URLSearchParams(location.search).getAll('file')) {
      addRunDependency(file);
      fetch(file).then((response) => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        return response.arrayBuffer();
      }).then((bytes) => {
        FS.mkdirTree(('/' + file).replace(/\/[^/]*$/, '') || '/');
        FS.writeFile('/' + file, new Uint8Array(bytes));
        removeRunDependency(file);
      }).catch((error) => {
        console.error(`${file}: ${error.message}`);
        removeRunDependency(file);
      });
    }
    FS.mkdir('/libsdl');
    FS.mount(IDBFS, {}, '/libsdl');
    addRunDependency('saves');
    FS.syncfs(true, (error) => {
      if (error) console.warn('saves could not be read from the browser storage:', error);
      removeRunDependency('saves');
    });
    // The game writes its store a few times a second at most; the browser storage follows it.
    let syncing = false;
    const save = () => {
      if (syncing) return;
      syncing = true;
      FS.syncfs(false, (error) => {
        syncing = false;
        if (error) console.warn('saves could not be written to the browser storage:', error);
      });
    };
    setInterval(save, 2000);
    addEventListener('pagehide', save);
    document.addEventListener('visibilitychange', () => { if (document.hidden) save(); });
  });
}
