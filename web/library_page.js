// The page's side of apps/web/browser_main.cpp: what the game tells the page (web/shell.html).
mergeInto(LibraryManager.library, {
  // SDL's browser audio resumes its audio context on the first touch or key and calls back
  // into the program through dynCall; both are library functions that come in only by name.
  nb_page_data_saved__deps: ['$autoResumeAudioContext', '$dynCall'],
  nb_page_data_saved: function () {
    if (Module.persistData) Module.persistData();
  },
  // 1 when the browser draws WebGL on the CPU (SwiftShader, llvmpipe), which pays for every
  // sample of multisampling; its masked renderer name does not say so, the unmasked one does.
  nb_page_software_webgl: function () {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return 0;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return /SwiftShader|llvmpipe|softpipe|swrast/i.test(name) ? 1 : 0;
  },
  nb_page_game_ended: function (code) {
    if (Module.onGameEnd) Module.onGameEnd(code);
  },
});
