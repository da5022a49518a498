// The page in headless chromium: it draws, a touch on a gun sends a unit and starts the sound,
// the built-in player wins level 1 and level 2 follows, and a reload keeps the level counters.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  centrePixel, fields, gameState, kPhone, openGame, startBrowser, waitForFrames, waitForState,
} from './browser.mjs';

// The game's screen position of a point given on the 1080 x 1920 screen of the README's gun
// table, on a page of `width` x `height` CSS pixels (both portrait 9:16).
const onScreen = (x, y, width, height) => ({ x: (x * width) / 1080, y: (y * height) / 1920 });
const kCentreGun = [540, 1302];

let session;
before(async () => {
  session = await startBrowser();
});
after(async () => {
  await session?.close();
});

test('the page fills the window at the device pixel ratio and draws the scene', async () => {
  const context = await session.browser.createBrowserContext();
  try {
    const page = await openGame(context, session.url, '?mute', {
      viewport: { ...kPhone, deviceScaleFactor: 2 }, frames: 30,
    });
    const canvas = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      const box = c.getBoundingClientRect();
      return { width: c.width, height: c.height, cssWidth: box.width, cssHeight: box.height };
    });
    assert.deepEqual(await canvas(), { width: 1080, height: 1920, cssWidth: 540, cssHeight: 960 });
    const png = await page.screenshot({ type: 'png', encoding: 'base64' });
    const [r, g, b] = await centrePixel(session.browser, png);
    const far = (colour) => Math.max(Math.abs(r - colour[0]), Math.abs(g - colour[1]),
                                     Math.abs(b - colour[2])) > 8;
    assert.ok(far([5, 10, 18]), `the centre is the renderer's clear colour (${r}, ${g}, ${b})`);
    assert.ok(far([13, 34, 51]), `the centre is the page's background (${r}, ${g}, ${b})`);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'none');

    // A turn to landscape: the drawing buffer follows the new window at the same density.
    await page.setViewport({ ...kPhone, width: 960, height: 540, deviceScaleFactor: 2 });
    await page.waitForFunction(() => document.getElementById('canvas').width === 1920,
                               { timeout: 10000 });
    const frames = await page.evaluate(() => Module._nb_frame_count());
    await waitForFrames(page, frames + 10);
    assert.deepEqual(await canvas(), { width: 1920, height: 1080, cssWidth: 960, cssHeight: 540 });
  } finally {
    await context.close();
  }
});

test('a touch on the centre gun sends one unit there and starts the sound', async () => {
  const context = await session.browser.createBrowserContext();
  try {
    // A phone's density: the touch comes in CSS pixels, the game's screen is in device pixels.
    const page = await openGame(context, session.url, '', {
      viewport: { ...kPhone, deviceScaleFactor: 2 },
    });
    const gun = (state) => fields(state, 'PlayerShip/GunCenter', 'PlayerGun');
    const before = gun(await gameState(page));
    assert.equal(before.unitNumber + before.unitsRunning, 0);
    // A phone's browser keeps the sound off until the player's first gesture. Headless chromium
    // lets a page start sound at once whatever it is told, so the test puts the audio context
    // where a phone's browser would have it.
    await page.waitForFunction(() => Module.SDL2?.audioContext, { timeout: 5000 });
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended');

    const { x, y } = onScreen(...kCentreGun, kPhone.width, kPhone.height);
    await page.touchscreen.tap(x, y);
    const arrived = await waitForState(page, (s) => gun(s).unitNumber >= 1,
                                       { timeout: 10000, what: 'the unit to reach the gun' });
    // One tap, one unit: the browser's mouse events made up from the touch must not count.
    assert.equal(gun(arrived).unitNumber + gun(arrived).unitsRunning, 1);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running',
                               { timeout: 5000 });
  } finally {
    await context.close();
  }
});

describe('progress', () => {
  let context;
  let page;
  before(async () => {
    context = await session.browser.createBrowserContext();
  });
  after(async () => {
    await context?.close();
  });

  test('?autoplay wins level 1 and level 2 starts', async () => {
    page = await openGame(context, session.url, '?autoplay=4&mute');
    assert.equal((await gameState(page)).statics.GameManager.currentLevel, 0);
    await waitForState(page, (s) => s.statics.GameManager.currentLevel === 1,
                       { timeout: 120000, what: 'level 2' });
    assert.ok(page.lines.some((l) => l.includes('level_finish') && l.includes('result win')),
              'the log reports the win');
    assert.ok(page.lines.some((l) => l.includes('level_start') && l.includes('level_number 2')),
              'the log reports the start of level 2');
  });

  test('a reload keeps the level counters', async () => {
    assert.ok(page, 'the level was won');
    await page.waitForFunction(() => !Module.savedProgressPending(), { timeout: 10000 });
    page.lines.length = 0;
    await page.reload();
    await waitForFrames(page, 5);
    const state = await gameState(page);
    assert.equal(state.statics.GameManager.currentLevel, 1);
    assert.equal(state.statics.GameManager.level, 'Level_02');
    assert.ok(page.lines.some((l) => l.includes('level_start') && l.includes('level_number 2')),
              `the reloaded page starts level 2:\n${page.lines.join('\n')}`);
  });
});
