// The page's side of apps/web/browser_main.cpp: what the game tells the page (web/shell.html).
mergeInto(LibraryManager.library, {
  // SDL's browser audio resumes its audio context on the first touch or key and calls back
  // into the program through dynCall; both are library functions that come in only by name.
  nb_page_data_saved__deps: ['$autoResumeAudioContext', '$dynCall'],
  nb_page_data_saved: function () {
    if (Module.persistData) Module.persistData();
  },
  nb_page_game_ended: function (code) {
    if (Module.onGameEnd) Module.onGameEnd(code);
  },
});
