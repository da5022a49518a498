// The browser build's budgets, measured in headless chromium on this machine:
//   node web/bench/page_budget.mjs [SECONDS]
// the download as served (gzip), the first frame's time from the start of the page's load, and
// frames a second at 540 x 960 and 1080 x 1920 while the built-in player fights level 1
// (SECONDS of it, default 10, after 3 s to settle). Prints one line per figure.

import { startBrowser, site } from '../tests/browser.mjs';

const seconds = Number(process.argv[2] || 10);
const session = await startBrowser();
try {
  // What a phone downloads: each file as the server sends it to a browser that takes gzip.
  let total = 0;
  for (const file of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    const response = await fetch(session.url + file, { headers: { 'Accept-Encoding': 'gzip' } });
    const bytes = Number(response.headers.get('content-length'));
    await response.arrayBuffer();
    total += bytes;
    console.log(`download ${file}: ${(bytes / 1e6).toFixed(2)} MB compressed`);
  }
  console.log(`download total: ${(total / 1e6).toFixed(2)} MB compressed (budget 3 MB) from ${site}`);

  for (const [width, height] of [[540, 960], [1080, 1920]]) {
    const context = await session.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await page.goto(session.url + '?autoplay&mute');
    await page.waitForFunction(() => typeof Module === 'object' && Module.calledRun &&
                                     Module._nb_frame_count() >= 1, { polling: 'raf', timeout: 30000 });
    const firstFrame = await page.evaluate(() => performance.now());
    console.log(`first frame at ${width}x${height}: ${(firstFrame / 1000).toFixed(2)} s after the load began (budget 2 s)`);
    await new Promise((done) => setTimeout(done, 3000));
    const count = () => page.evaluate(() => [Module._nb_frame_count(), performance.now()]);
    const [f0, t0] = await count();
    await new Promise((done) => setTimeout(done, seconds * 1000));
    const [f1, t1] = await count();
    const scale = await page.evaluate(() => {
      const state = JSON.parse(Module.UTF8ToString(Module._nb_state_json()));
      const manager = Object.values(state.objects).flatMap((o) => o.components)
        .find((c) => c.type === 'RenderScaleManager');
      return manager ? JSON.stringify(manager.fields) : 'none';
    });
    console.log(`frames a second at ${width}x${height}: ${((f1 - f0) / ((t1 - t0) / 1000)).toFixed(1)} ` +
                `over ${seconds} s (budget 30 at 540x960); render scale ${scale}`);
    await context.close();
  }
} finally {
  await session.close();
}
