// The page on a phone and around the game: the phone's Back is the game's Back until the bare level map,
// where it leaves the page; a full-screen button; a hint to turn a phone held sideways; at most two canvas
// pixels per CSS pixel; the engine's lines at their console levels; an opaque cover once the game ends.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const b = require('./browser.js');

const kPlayLevelButton = { x: 540, y: 1735 };  // "Play level: N" under the level map
const kHelpCloseButton = { x: 540, y: 1295 };  // "Got it" on the help card
const kLevelBackButton = { x: 85, y: 1675 };   // the in-level screen's back button, bottom left
const kPauseMapButton = { x: 540, y: 1145 };   // "Map" on the pause card
const kQuitButton = { x: 725, y: 1060 };       // "Quit" on the title screen's Quit? card
const kBefore = 'data:text/html,<title>before</title><p>the page before the game';

let server;
let url;
before(async () => ({ server, url } = await b.startServer()));
after(() => {
  server.close();
  b.removeProfiles();
});

/// Where the canvas pixel (x, y) lies inside the canvas element.
async function canvasPosition(page, x, y) {
  const [at, box] = [await b.pagePoint(page, x, y), await page.locator('#canvas').boundingBox()];
  return { x: at.x - box.x, y: at.y - box.y };
}

async function tap(page, at) {
  const p = await b.pagePoint(page, at.x, at.y);
  await page.touchscreen.tap(p.x, p.y);
}
const backStays = (page) => page.evaluate(() => Module._arrowdash_back_stays() === 1);
const ownEntry = (page) => page.evaluate(() => !!(history.state && history.state.arrowdashBack));
const helpShown = async (page) => (await b.inspect(page, 'dump scene LevelCanvas/HelpPanel')).active;
const pauseShown = async (page) => (await b.inspect(page, 'dump scene LevelCanvas/PausePanel')).active;

/// The game on a phone, with a page before it in the tab's history.
async function onPhone(body, device = b.kPhone) {
  const context = await b.launch(b.freshProfile(), device);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(kBefore);
    await b.openGame(context, url);
    await page.evaluate(() => { window.samePage = true; });
    return await body(page);
  } finally {
    await context.close();
  }
}

/// The phone's Back; true when it left the page.
async function pressBack(page) {
  await page.goBack({ waitUntil: 'commit' }).catch(() => {});
  await new Promise((r) => setTimeout(r, 300));
  return page.url().startsWith('data:');
}

test('the phone\'s Back: the game gets it in a level and after; on the bare map it leaves the page', () => onPhone(async (page) => {
  assert.equal(await backStays(page), false);
  assert.equal(await ownEntry(page), false);
  await tap(page, kPlayLevelButton);
  await b.eventually('the help card', () => helpShown(page));
  await b.eventually('a history entry for the game\'s Back', () => ownEntry(page), 3000);
  // One entry for the whole visit: pushed after the tap, then reused (an entry pushed with no tap before it
  // would be skipped by a browser's Back).
  const entries = await page.evaluate(() => history.length);

  // Back after Back: the game takes each one while its Back stays in the game (the help card closes, the
  // level pauses, the pause card resumes, the level pauses again); each time the game keeps the history
  // entry and the page stays.
  const taken = [];
  const steps = [
    ['the help card closed', async () => !(await helpShown(page))],
    ['the level paused', () => pauseShown(page)],
    ['the pause card closed', async () => !(await pauseShown(page))],
    ['the level paused again', () => pauseShown(page)],
  ];
  for (const [what, done] of steps) {
    assert.equal(await backStays(page), true, `before "${what}" the game did not want Back`);
    const scene = (await b.inspect(page, 'state')).scene;
    assert.equal(await pressBack(page), false, `Back left the page from the scene ${scene} while the game wanted it`);
    assert.equal(await page.evaluate(() => window.samePage), true, 'the page was loaded anew');
    await b.eventually(what, done, 3000);
    taken.push(scene);
    await b.eventually('the game back in charge of the history', async () =>
      (await ownEntry(page)) === (await backStays(page)), 3000);
    assert.equal(await page.evaluate(() => history.length), entries, 'the page pushed another entry');
  }
  // The pause card's way to the map: on the bare map the game lets Back go, and the first Back leaves.
  await tap(page, kPauseMapButton);
  await b.eventually('the bare map', async () => !(await b.inspect(page, 'dump scene LevelCanvas')).active, 3000);
  await b.eventually('the page\'s entry gone', async () => !(await ownEntry(page)) && !(await backStays(page)), 3000);
  assert.equal(await pressBack(page), true, `still on the game after Backs on ${taken.join(', ')}`);
}));

test('the level\'s own back button returns to the bare map, and then one Back leaves the page; twice', () => onPhone(async (page) => {
  await tap(page, kPlayLevelButton);
  await b.eventually('the help card', () => helpShown(page));
  await tap(page, kHelpCloseButton);
  await b.eventually('the card closed', async () => !(await helpShown(page)));
  assert.equal(await ownEntry(page), true);
  const entries = await page.evaluate(() => history.length);
  for (let round = 0; round < 2; round++) {
    if (round > 0) {
      // Into a level again: the page moves onto its entry once more instead of pushing another.
      await tap(page, kPlayLevelButton);
      await b.eventually('the level', async () => (await b.inspect(page, 'dump scene LevelCanvas')).active);
      await b.eventually('the entry again', () => ownEntry(page), 3000);
      assert.equal(await page.evaluate(() => history.length), entries);
    }
    await tap(page, kLevelBackButton);
    await b.eventually('the map', async () => (await b.inspect(page, 'dump scene MapCanvas')).active);
    await b.eventually('the page\'s entry gone', async () => !(await ownEntry(page)) && !(await backStays(page)), 3000);
  }
  assert.equal(await pressBack(page), true);
}));

test('a full-screen button where the browser has full screen, none where it has not; it covers no counter',
  async () => {
  await b.withGame(url, async (page) => {
    const button = page.locator('#fullscreen');
    assert.equal(await button.isVisible(), true);
    // This window is the game's own shape: no room beside the game, so in a level, whose counters take the
    // corner, the button stays away; back on the map it returns.
    await tap(page, kPlayLevelButton);
    await b.eventually('the help card', () => helpShown(page));
    await b.eventually('the button away', async () => !(await button.isVisible()), 3000);
    // Back closes the help card; the level's back button returns to the map, where Escape opens the menu.
    await page.keyboard.press('Escape');
    await b.eventually('the card closed', async () => !(await helpShown(page)));
    await tap(page, kLevelBackButton);
    await b.eventually('the map', async () => !(await b.inspect(page, 'dump scene LevelCanvas')).active);
    await page.keyboard.press('Escape');
    await b.eventually('the menu', async () => (await b.inspect(page, 'state')).scene === 'Menu');
    await page.locator('#canvas').click({ position: await canvasPosition(page, 540, 985) });  // "Play"
    await b.eventually('the map', async () => (await b.inspect(page, 'state')).scene === 'LevelGame');
    await b.eventually('the button back', () => button.isVisible(), 3000);
    await button.click();
    await b.eventually('full screen', () => page.evaluate(() => document.fullscreenElement !== null), 3000);
    // Keys go to the game again: Escape (Back) leaves the map for the menu.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
    await button.click();
    await b.eventually('full screen left', () => page.evaluate(() => document.fullscreenElement === null), 3000);
  });
  const context = await b.launch(b.freshProfile());
  try {
    await context.addInitScript(() => {
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
    });
    const page = await b.openGame(context, url);
    assert.equal(await page.locator('#fullscreen').isVisible(), false);
  } finally {
    await context.close();
  }
});

test('a phone held sideways shows the hint beside the game; upright, or on a desktop, no hint', async () => {
  await onPhone(async (page) => {
    const hint = page.locator('#upright');
    assert.equal(await hint.isVisible(), false);
    // A phone's screen is taller than the game: the full-screen button has the bar above it, even in a level.
    await tap(page, kPlayLevelButton);
    await b.eventually('the help card', () => helpShown(page));
    const [button, game] = [await page.locator('#fullscreen').boundingBox(), await page.locator('#canvas').boundingBox()];
    assert.ok(button && button.y + button.height <= game.y, JSON.stringify({ button, game }));
    await page.setViewportSize({ width: 844, height: 390 });
    await b.eventually('the hint', () => hint.isVisible(), 3000);
    assert.match(await hint.innerText(), /Turn your phone upright/);
    const [box, canvas] = [await hint.boundingBox(), await page.locator('#canvas').boundingBox()];
    assert.ok(box.x + box.width <= canvas.x + 1, `the hint covers the game: ${JSON.stringify({ box, canvas })}`);
    await page.screenshot({ path: b.shot('phone-sideways.png') });
    await page.setViewportSize({ width: 390, height: 844 });
    await b.eventually('no hint upright', async () => !(await hint.isVisible()), 3000);
  });
  await b.withGame(url, async (page) => {
    assert.equal(await page.locator('#upright').isVisible(), false);
  }, b.freshProfile(), { viewport: { width: 1280, height: 720 } });
});

test('a 3x phone screen gets two canvas pixels per CSS pixel', () => onPhone(async (page) => {
  const size = await page.evaluate(() => ({ ratio: window.matchMedia('(resolution: 3dppx)').matches,
    width: canvas.width, css: canvas.getBoundingClientRect().width }));
  assert.equal(size.ratio, true, 'the screen is not 3x');
  assert.ok(Math.abs(size.width - 2 * size.css) <= 2, `canvas ${size.width} for ${size.css} CSS pixels`);
  await page.screenshot({ path: b.shot('phone-map.png') });
  // The frame rate at that density, for the record (speed is measured in bench/, not judged here).
  const start = await b.inspect(page, 'state');
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, 2000));
  const end = await b.inspect(page, 'state');
  console.log(`${size.width} x ${await page.evaluate(() => canvas.height)} canvas: ` +
    `${((end.frame - start.frame) / ((Date.now() - t0) / 1000)).toFixed(1)} frames per second`);
}));

test('the engine\'s information lines reach console.log, its warnings and errors console.warn and console.error',
  async () => {
  const profile = b.freshProfile();
  await b.withGame(url, async (page) => {
    const info = page.consoleEntries.filter((e) => /^game content from |^audio: sound device open/.test(e.text));
    assert.ok(info.length >= 2, JSON.stringify(page.consoleEntries));
    for (const e of info) assert.equal(e.type, 'log', e.text);
    await b.eventually('the first progress saved', () => page.evaluate(() => arrowdashPage.saves > 0 && !arrowdashPage.saving));
  }, profile);
  // A damaged progress file for the next start, written straight into the browser's storage from another
  // page of the site: the engine sets it aside with an error line.
  const context = await b.launch(profile);
  try {
    const page = context.pages()[0];
    await page.goto(url + 'no-such-page');
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const store = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
        const get = store.get('/data/settings.sqlite3');
        get.onsuccess = () => {
          if (!get.result) { reject(new Error('no progress file stored')); return; }
          const words = new TextEncoder().encode('not a database, just words '.repeat(100));
          // (Without its write-ahead log, which would otherwise still hold every page.)
          store.put({ ...get.result, timestamp: new Date(), contents: words }, '/data/settings.sqlite3');
          for (const suffix of ['-wal', '-shm']) store.delete('/data/settings.sqlite3' + suffix);
          store.transaction.oncomplete = () => resolve();
        };
      };
    }));
  } finally {
    await context.close();
  }
  await b.withGame(url, async (page) => {
    const errors = page.consoleEntries.filter((e) => /^error: /.test(e.text));
    assert.ok(errors.length >= 1, JSON.stringify(page.consoleEntries));
    for (const e of errors) assert.equal(e.type, 'error', e.text);
    for (const e of page.consoleEntries.filter((x) => /^warning: /.test(x.text))) assert.equal(e.type, 'warning');
    for (const e of page.consoleEntries.filter((x) => x.type === 'error')) {
      assert.match(e.text, /^error: |^arrowdash: /, 'an error the engine did not mark');
    }
    // The game starts afresh and plays on.
    assert.equal((await b.inspect(page, 'dump scene MapCanvas/MenuLevel/PlayMax/Text')).text, 'Play level: 1');
  }, profile);
});

test('once the game has ended, its cover hides the game entirely', () => b.withGame(url, async (page) => {
  await page.keyboard.press('Escape');
  await b.eventually('the menu', async () => (await b.inspect(page, 'state')).scene === 'Menu');
  // Escape there asks Quit?; its Quit ends the game.
  await page.keyboard.press('Escape');
  await b.eventually('the Quit? card', async () => (await b.inspect(page, 'dump scene MenuCanvas/QuitPanel')).active);
  const quit = await b.pagePoint(page, kQuitButton.x, kQuitButton.y);
  await page.mouse.click(quit.x, quit.y);
  await b.eventually('the game ended', () => page.evaluate(() => arrowdashPage.ended));
  const cover = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).backgroundColor);
  assert.equal(cover, 'rgb(20, 24, 29)');
  // What shows is the cover's colour and its text: no trace of the menu's buttons.
  const box = await page.locator('#canvas').boundingBox();
  const top = await page.screenshot({ path: b.shot('ended.png'), clip: { ...box, height: box.height * 0.3 } });
  const colours = await page.evaluate(async (base64) => {
    const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
    const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const data = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  }, top.toString('base64'));
  assert.equal(colours, 1, `${colours} colours in the top of the covered game`);
}));
