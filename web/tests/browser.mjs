// What the browser tests share: the page served on 127.0.0.1, and Debian's chromium driven
// headless by puppeteer-core, each test in a fresh profile.

import { mkdtempSync, rmSync, accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { startServer } from '../serve.mjs';

export const root = resolve(fileURLToPath(import.meta.url), '../../..');
export const site = join(root, 'build/web/web/site');

// The browser: $CHROMIUM, else chromium on PATH (Debian's /usr/bin/chromium).
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(dir, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {}
  }
  throw new Error('no chromium on PATH: run scripts/setup.sh --web');
}

/// Serves the page and starts the browser; `close()` ends both.
export async function startBrowser() {
  const { server, url } = await startServer({ site, port: 0 });
  const profile = mkdtempSync(join(tmpdir(), 'navalbattle-chromium-'));
  const args = [
    // Nothing but the page's own server: no background traffic to anywhere else.
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-quic', '--no-first-run', '--no-default-browser-check',
  ];
  // Chromium refuses to start as root with its sandbox on; a user's run keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, userDataDir: profile, args,
  });
  return {
    browser,
    url,
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export const kPhone = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

/// Opens the page (with `query`, for example "?autoplay") in a new page of `context` and waits
/// until the game has stepped `frames` frames. Console lines are kept in page.lines.
export async function openGame(context, url, query = '', { viewport = kPhone, frames = 10 } = {}) {
  const page = await context.newPage();
  page.lines = [];
  page.on('console', (message) => page.lines.push(message.text()));
  page.on('pageerror', (error) => page.lines.push('page error: ' + error.message));
  await page.setViewport(viewport);
  await page.goto(url + query);
  await waitForFrames(page, frames);
  return page;
}

/// Waits until the game has stepped at least `frames` frames in all.
export async function waitForFrames(page, frames, timeout = 30000) {
  await page.waitForFunction(
    (n) => typeof Module === 'object' && Module.calledRun && Module._nb_frame_count() >= n,
    { timeout, polling: 50 }, frames);
}

/// The game's own state dump, as the native --dump-state writes it.
export function gameState(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._nb_state_json())));
}

/// The fields of the first component of `type` on the object at `path` in a state dump.
export function fields(state, path, type) {
  const object = state.objects[path];
  if (!object) throw new Error(`no object ${path} in the state dump`);
  const component = object.components.find((c) => c.type === type);
  if (!component) throw new Error(`no ${type} on ${path}`);
  return component.fields;
}

/// Waits until `check(state)` is true for the game's state, polling; returns that state.
export async function waitForState(page, check, { timeout = 30000, what = 'the state' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const state = await gameState(page);
    if (check(state)) return state;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 200));
  }
}

/// The RGBA colour at the centre of a PNG screenshot (decoded by the browser itself).
export async function centrePixel(browser, png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (data) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const g = canvas.getContext('2d');
      g.drawImage(image, 0, 0);
      return Array.from(g.getImageData(image.width >> 1, image.height >> 1, 1, 1).data);
    }, png);
  } finally {
    await page.close();
  }
}
