// Nothing the player did is lost: a change survives a reload or a closed browser soon after it, with no
// warning to the page first; and of two tabs only one writes the progress, handing it over on request.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const b = require('./browser.js');

const kSoundButton = { x: 85, y: 1865 };       // the sound switch at the map's bottom left
const kPlayLevelButton = { x: 540, y: 1735 };  // "Play level: N" under the level map
const kHelpCloseButton = { x: 540, y: 1295 };  // "Got it" on the help card

let server;
let url;
before(async () => ({ server, url } = await b.startServer()));
after(() => {
  server.close();
  b.removeProfiles();
});

async function tap(page, at) {
  const p = await b.pagePoint(page, at.x, at.y);
  await page.mouse.click(p.x, p.y);
}
const prefs = (page) => b.inspect(page, 'dump prefs');
const entry = async (page, key) => (await prefs(page))[key]?.value;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Two writes the game keeps for its next save point only: the sound switch, and the help card seen.
const changes = [
  {
    what: 'the sound switched off',
    key: 'Volum',
    value: 0,
    make: async (page) => {
      // The map's buttons take taps once its first frames have set them up (a tap in the first two does not).
      await b.eventually('the map running', async () => (await b.inspect(page, 'state')).frame >= 30);
      await tap(page, kSoundButton);
      await b.eventually('the sound off', async () => (await entry(page, 'Volum')) === 0);
    },
  },
  {
    what: 'the help card closed',
    key: 'HelpPanel',
    value: 1,
    make: async (page) => {
      await tap(page, kPlayLevelButton);
      await b.eventually('the help card', async () => (await b.inspect(page, 'dump scene LevelCanvas/HelpPanel')).active);
      await tap(page, kHelpCloseButton);
      await b.eventually('the card closed', async () => (await entry(page, 'HelpPanel')) === 1);
    },
  },
];

for (const c of changes) {
  test(`${c.what}, then a reload 1.5 s later: the change is kept`, () => b.withGame(url, async (page) => {
    await c.make(page);
    await pause(1500);
    await page.reload();
    await page.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
    assert.equal(await entry(page, c.key), c.value, JSON.stringify(await prefs(page)));
    assert.deepEqual(b.problems(page), []);
  }));
}

test('the sound switched off, then the browser closed 1.5 s later: the next start has the sound off', async () => {
  const profile = b.freshProfile();
  await b.withGame(url, async (page) => {
    await changes[0].make(page);
    await pause(1500);
  }, profile);
  await b.withGame(url, async (page) => {
    assert.equal(await entry(page, 'Volum'), 0);
    // The map shows the switch as the player left it.
    assert.equal((await b.inspect(page, 'dump scene MapCanvas/MenuLevel/Sound/SoundOn')).active, true);
  }, profile);
});

test('two tabs: the second offers to play there and writes nothing; "Play here" takes the progress over',
  async () => {
  const profile = b.freshProfile();
  const context = await b.launch(profile);
  try {
    const first = await b.openGame(context, url);
    const second = await context.newPage();
    await second.goto(url);
    await b.eventually('the notice in the second tab', () => second.locator('#elsewhere').isVisible(), 8000);
    assert.match(await second.locator('#elsewhere').innerText(), /The game is open in another tab/);
    await second.screenshot({ path: b.shot('second-tab.png') });
    assert.equal(await second.evaluate(() => arrowdashPage.writer || arrowdashPage.running), false);

    // A change in the first tab, and at once "Play here" in the second: the first commits, saves and lets
    // go before the second loads the progress.
    await tap(first, kSoundButton);
    await b.eventually('the sound off', async () => (await entry(first, 'Volum')) === 0);
    await second.locator('#play-here').click();
    await second.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
    assert.equal(await entry(second, 'Volum'), 0, 'the second tab did not get the first tab\'s change');
    await b.eventually('the notice in the first tab', () => first.locator('#elsewhere').isVisible());
    const stopped = (await b.inspect(first, 'state')).frame;
    await pause(400);
    assert.equal((await b.inspect(first, 'state')).frame, stopped, 'the first tab still runs frames');

    // The second tab plays on and writes; the first, left behind with the older copy, never writes it back,
    // not even when it is hidden or closed last.
    await tap(second, kSoundButton);
    await b.eventually('the sound on again', async () => (await entry(second, 'Volum')) === 1);
    await pause(1500);
    const saves = await first.evaluate(() => arrowdashPage.saves);
    await first.evaluate(() => { window.dispatchEvent(new Event('pagehide')); });
    await second.close();
    await pause(11000);  // past the first tab's every-10-s backstop
    assert.equal(await first.evaluate(() => arrowdashPage.saves), saves, 'the tab left behind saved');
    await first.close();
  } finally {
    await context.close();
  }
  await b.withGame(url, async (page) => {
    assert.equal(await entry(page, 'Volum'), 1, 'an older copy of the progress came back');
  }, profile);
});

test('without Web Locks the newest tab plays, and the older one stops before it writes again', async () => {
  const profile = b.freshProfile();
  const context = await b.launch(profile);
  try {
    await context.addInitScript(() => { delete Navigator.prototype.locks; });
    const first = await b.openGame(context, url);
    const second = await context.newPage();
    await second.goto(url);
    await second.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
    const settled = () => second.evaluate(() => arrowdashPage.saves > 0 && !arrowdashPage.saving);
    await b.eventually('the start saved', settled);
    const before = await second.evaluate(() => arrowdashPage.saves);
    await tap(second, kSoundButton);
    await b.eventually('the sound off', async () => (await entry(second, 'Volum')) === 0);
    await b.eventually('saved', () => second.evaluate((n) => arrowdashPage.saves > n && !arrowdashPage.saving, before));

    // The first tab still shows the sound on; its next save finds it is no longer the one that plays.
    const saves = await first.evaluate(() => arrowdashPage.saves);
    await first.evaluate(() => { window.dispatchEvent(new Event('pagehide')); });
    await b.eventually('the notice in the first tab', () => first.locator('#elsewhere').isVisible());
    assert.equal(await first.evaluate(() => arrowdashPage.saves), saves);
    await first.close();
    await second.close();
  } finally {
    await context.close();
  }
  await b.withGame(url, async (page) => assert.equal(await entry(page, 'Volum'), 0), profile);
});
