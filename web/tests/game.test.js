// The browser version in Debian's chromium: it loads and draws, takes taps, keeps progress in the
// browser's storage across browser restarts, and pauses in a hidden tab.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const b = require('./browser.js');

// Canvas-pixel centres of the buttons the tests press (the layout in src/scenes/level_game.cpp).
const kPlayLevelButton = { x: 540, y: 1735 }; // "Play level: N" under the level map
const kHelpCloseButton = { x: 540, y: 1295 }; // "Got it" on the help card

let server;
let url;
before(async () => ({ server, url } = await b.startServer()));
after(() => {
  server.close();
  b.removeProfiles();
});

async function helpShown(page) {
  return (await b.inspect(page, 'dump scene LevelCanvas/HelpPanel')).active;
}

async function tapPlayLevel(page) {
  const at = await b.pagePoint(page, kPlayLevelButton.x, kPlayLevelButton.y);
  await page.mouse.click(at.x, at.y);
}

// Makes the page look hidden (or visible again) to the game and the page, as a switch of tabs does.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

const saveCount = (page) => page.evaluate(() => arrowdashPage.saves);
const savedSince = (page, n) => page.evaluate((k) => arrowdashPage.saves > k && !arrowdashPage.saving, n);

test('the page loads and draws the level map', () => b.withGame(url, async (page) => {
  const firstFrameMs = await page.evaluate(() => arrowdashPage.firstFrameMs);
  console.log(`first frame ${Math.round(firstFrameMs)} ms after the page started`);
  const map = await b.inspect(page, 'dump scene MapCanvas');
  assert.equal(map.active, true);
  const label = await b.inspect(page, 'dump scene MapCanvas/MenuLevel/PlayMax/Text');
  assert.equal(label.text, 'Play level: 1');
  // A drawn map has its buttons, labels and background: far more than a cleared canvas's one colour.
  const colours = await b.eventually('a drawn picture', async () => {
    const n = await b.canvasColours(page, 'map.png');
    return n > 200 && n;
  });
  assert.ok(colours > 200, `${colours} colours`);
  assert.equal(await page.evaluate(() => document.getElementById('loading').style.display), 'none');
  assert.deepEqual(b.problems(page), []);
}));

test('a tap on "Play level: 1" enters the level, the help card shows, sound starts; a touch closes the card',
  () => b.withGame(url, async (page) => {
  assert.equal(await helpShown(page), false);
  await tapPlayLevel(page);
  await b.eventually('the help card', () => helpShown(page));
  assert.equal((await b.inspect(page, 'dump prefs')).ValuePlayLevel.value, 0);
  // Browsers hold audio until a gesture; the game resumes it on the first one. (Whether it was held before
  // cannot be seen from here: the driver's own evaluations count as gestures.)
  await b.eventually('the sound running after the tap',
    async () => (await page.evaluate(() => Module.SDL2.audioContext.state)) === 'running');
  await b.canvasColours(page, 'help-card.png');

  const close = await b.pagePoint(page, kHelpCloseButton.x, kHelpCloseButton.y);
  await page.touchscreen.tap(close.x, close.y);
  await b.eventually('the help card closed', async () => !(await helpShown(page)));
  // The card froze the game; closing it lets the level run again.
  const { timeScale } = await b.inspect(page, 'state');
  assert.equal(timeScale, 1);
  assert.deepEqual(b.problems(page), []);
}));

test('the keyboard: Escape leaves the map for the menu, Escape there asks Quit?; Quit ends; the page saves, offers a restart',
  () => b.withGame(url, async (page) => {
  await page.keyboard.press('Escape');
  await b.eventually('the menu', async () => (await b.inspect(page, 'state')).scene === 'Menu');
  const saves = await saveCount(page);
  // Escape on the title asks first; Enter means Keep, the card's default.
  await page.keyboard.press('Escape');
  await b.eventually('the Quit? card', async () => (await b.inspect(page, 'dump scene MenuCanvas/QuitPanel')).active);
  await page.keyboard.press('Enter');
  await b.eventually('the card closed', async () => !(await b.inspect(page, 'dump scene MenuCanvas/QuitPanel')).active);
  assert.equal(await page.evaluate(() => arrowdashPage.ended), false);
  await page.keyboard.press('Escape');
  await b.eventually('the Quit? card again', async () => (await b.inspect(page, 'dump scene MenuCanvas/QuitPanel')).active);
  const quit = await b.pagePoint(page, 725, 1060);  // the card's "Quit"
  await page.mouse.click(quit.x, quit.y);
  await b.eventually('the game ended', () => page.evaluate(() => arrowdashPage.ended));
  await b.eventually('a save at the end', () => savedSince(page, saves));
  assert.equal(await page.locator('#again').isVisible(), true);
  const frame = (await b.inspect(page, 'state')).frame;
  await new Promise((r) => setTimeout(r, 300));
  assert.equal((await b.inspect(page, 'state')).frame, frame, 'frames still run after the quit');
}));

test('progress written by the game survives closing and reopening the browser', async () => {
  const profile = b.freshProfile();
  await b.withGame(url, async (page) => {
    // Entering a level flushes the settings, and a flush saves the data folder.
    let saves = await saveCount(page);
    await tapPlayLevel(page);
    await b.eventually('a save after the level entry flush', () => savedSince(page, saves));
    await b.eventually('the help card', () => helpShown(page));
    const close = await b.pagePoint(page, kHelpCloseButton.x, kHelpCloseButton.y);
    await page.mouse.click(close.x, close.y);
    // Closing the card books "HelpPanel" without a flush; hiding the page (as closing a tab does first)
    // commits it and saves the folder.
    await b.eventually('HelpPanel booked', async () => (await b.inspect(page, 'dump prefs')).HelpPanel?.value === 1);
    saves = await saveCount(page);
    await setHidden(page, true);
    await b.eventually('a save when hidden', () => savedSince(page, saves));
  }, profile);

  await b.withGame(url, async (page) => {
    const prefs = await b.inspect(page, 'dump prefs');
    assert.equal(prefs.HelpPanel?.value, 1, JSON.stringify(prefs));
    // The player has seen the help card: entering a level again goes straight to the game.
    await tapPlayLevel(page);
    await b.eventually('the level', async () => (await b.inspect(page, 'dump scene LevelCanvas')).active);
    await new Promise((r) => setTimeout(r, 800));
    assert.equal(await helpShown(page), false);
    assert.deepEqual(b.problems(page), []);
  }, profile);
});

test('a hidden tab stops game time and saves; a tab the browser stopped running does not count the gap',
  () => b.withGame(url, async (page) => {
  await b.eventually('game time running', async () => (await b.inspect(page, 'state')).time > 0.2);
  const saves = await saveCount(page);
  await setHidden(page, true);
  await new Promise((r) => setTimeout(r, 200));
  const hiddenAt = await b.inspect(page, 'state');
  await new Promise((r) => setTimeout(r, 1000));
  const later = await b.inspect(page, 'state');
  assert.equal(later.time, hiddenAt.time, 'game time passed in a hidden tab');
  assert.equal(later.frame, hiddenAt.frame);
  await b.eventually('a save when hidden', () => savedSince(page, saves));

  await setHidden(page, false);
  await b.eventually('game time running again', async () => (await b.inspect(page, 'state')).time > later.time);

  // A real background tab runs no frames at all, like a page whose main thread is busy: when frames come
  // back, the time away is not game time.
  const before = await b.inspect(page, 'state');
  await page.evaluate(() => { const end = performance.now() + 1500; while (performance.now() < end); });
  await new Promise((r) => setTimeout(r, 300));
  const resumed = await b.inspect(page, 'state');
  const passed = resumed.time - before.time;
  assert.ok(passed < 1.0, `${passed.toFixed(2)} s of game time passed`);
}));

test('in a level, a hidden tab brings up the pause card; back in the tab, the run goes on after the countdown',
  () => b.withGame(url, async (page) => {
  const pauseShown = async () => (await b.inspect(page, 'dump scene LevelCanvas/PausePanel')).active;
  await tapPlayLevel(page);
  await b.eventually('the help card', () => helpShown(page));
  const close = await b.pagePoint(page, kHelpCloseButton.x, kHelpCloseButton.y);
  await page.mouse.click(close.x, close.y);
  await b.eventually('the help card closed', async () => !(await helpShown(page)));
  const running = await b.inspect(page, 'state');
  await b.eventually('the run going', async () => (await b.inspect(page, 'state')).time > running.time + 0.2);

  await setHidden(page, true);
  await b.eventually('the pause card', pauseShown);
  await setHidden(page, false);
  const back = await b.inspect(page, 'state');
  await new Promise((r) => setTimeout(r, 1000));
  assert.equal((await b.inspect(page, 'state')).time, back.time, 'game time ran during the countdown');
  await b.eventually('the run going again', async () => (await b.inspect(page, 'state')).time > back.time, 6000);
  assert.equal(await pauseShown(page), false);
  assert.deepEqual(b.problems(page), []);
}));

// The page's clock and animation frames, taken over by the test: `arrowdashClock.takeOver()` stops the
// browser's own frames; `arrowdashClock.frame(ms)` then runs one animation frame `ms` after the last, its
// time read to 0.1 ms as browsers give it.
function installFrameClock() {
  const realNow = performance.now.bind(performance);
  const realFrame = window.requestAnimationFrame.bind(window);
  let manual = false;
  let now = 0;
  let queue = [];
  performance.now = () => (manual ? now : realNow());
  window.requestAnimationFrame = (callback) => {
    if (!manual) return realFrame(callback);
    queue.push(callback);
    return queue.length;
  };
  window.arrowdashClock = {
    takeOver() {
      now = realNow();
      manual = true;
    },
    frame(ms) {
      now += ms;
      const callbacks = queue;
      queue = [];
      for (const callback of callbacks) callback(Math.round(now * 10) / 10);
      return callbacks.length;
    },
  };
}

test('animation frames at 60, 90, 120 and 144 Hz each move the picture evenly, at the same game speed, in the game\'s own frames',
  async (t) => {
  for (const hz of [60, 90, 120, 144]) {
    const context = await b.launch(b.freshProfile());
    try {
      await context.addInitScript(installFrameClock);
      const page = await b.openGame(context, url);
      await tapPlayLevel(page);
      await b.eventually('the help card', () => helpShown(page));
      const close = await b.pagePoint(page, kHelpCloseButton.x, kHelpCloseButton.y);
      await page.mouse.click(close.x, close.y);
      await b.eventually('the help card closed', async () => !(await helpShown(page)));
      // The runner goes straight up the first stretch of level 1; the camera takes its pace within a second.
      const started = await b.inspect(page, 'state');
      await b.eventually('the run going', async () => (await b.inspect(page, 'state')).time > started.time + 0.8);
      await page.evaluate(() => arrowdashClock.takeOver());
      await new Promise((r) => setTimeout(r, 100)); // the browser's last frame hands over to the test's
      const frame = (n) => page.evaluate(([ms, count]) => {
        let ran = 0;
        for (let i = 0; i < count; ++i) ran += arrowdashClock.frame(ms);
        return ran;
      }, [1000 / hz, n]);
      // The game's own frame count: the page has animation-frame callbacks of its own (its Back entry).
      // The game runs 60 frames a second of its own, whatever the rate of the animation frames.
      // The first of the test's frames also holds the time since the browser's last one (long on a busy
      // machine): counted from after it.
      await frame(1);
      const before = await b.inspect(page, 'state');
      await frame(32); // the page learns the rate
      const after = await b.inspect(page, 'state');
      assert.ok(Math.abs(after.frame - before.frame - 32 * 60 / hz) <= 1,
        `${after.frame - before.frame} game frames in 32 animation frames at ${hz} Hz`);
      const steps = [];
      let last = await b.inspect(page, 'drawn Main Camera');
      const first = last;
      const count = Math.round(hz / 4);
      for (let i = 0; i < count; ++i) {
        await frame(1);
        const now = await b.inspect(page, 'drawn Main Camera');
        steps.push(now.drawn[1] - last.drawn[1]);
        last = now;
      }
      const low = Math.min(...steps), high = Math.max(...steps);
      const shown = `${hz} Hz, world units a frame: ${steps.map((s) => s.toFixed(4)).join(' ')}`;
      t.diagnostic(shown);
      assert.ok(low > 0, `a frame repeats the one before (${shown})`);
      assert.ok(high <= 1.1 * low, `uneven frames (${shown})`);
      assert.ok(Math.abs(last.frame - first.frame - count * 60 / hz) <= 1, shown);
      // The same game speed: game time keeps to the shown time within one game frame.
      assert.ok(Math.abs(last.time - first.time - count / hz) < 1 / 60 + 1e-3, `game time ${last.time - first.time} s`);
      assert.deepEqual(b.problems(page), []);
    } finally {
      await context.close();
    }
  }
});
