// The browser game against the real board server: level 1 played in Chromium appears on the board through
// the page's fetch; with the server down the run waits in the data folder (across a reload) and leaves once
// the server is back. The server lets only the listed page origin call its API.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const root = path.join(__dirname, '..', '..');
const boardBinary = process.env.ARROWDASH_BOARD_BINARY || path.join(root, 'build', 'default', 'arrowdash-board');
const boardPort = Number(process.env.ARROWDASH_BOARD_TEST_PORT || 8480);
const boardUrl = `http://127.0.0.1:${boardPort}`;

let site;
let siteUrl;
let siteOrigin;
let dataDir;
let board = null;

/// Starts the board server on the test's port and SQLite folder; resolves once it answers.
async function startBoard() {
  fs.mkdirSync(dataDir, { recursive: true });
  const args = ['--port', String(boardPort), '--data-dir', dataDir, '--assets', path.join(root, 'assets'),
    '--workers', '2', '--threads', '4', '--allow-origin', siteOrigin];
  board = spawn(boardBinary, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  await b.eventually('the board server answers', async () => (await boardGet('/v1/boards/highest')) !== null, 20000);
}

async function stopBoard() {
  if (!board) return;
  const stopped = new Promise((r) => board.once('exit', r));
  board.kill('SIGTERM');
  await stopped;
  board = null;
}

/// The JSON of a GET on the board API; null when the server does not answer.
async function boardGet(apiPath) {
  try {
    const r = await fetch(boardUrl + apiPath, { signal: AbortSignal.timeout(2000) });
    return r.ok ? await r.json() : null;
  } catch {
    return null;
  }
}

const highestRows = async () => ((await boardGet('/v1/boards/highest')) || { rows: [] }).rows;

/// A browser on `profile` whose game talks to the test's board server.
async function launchOnBoard(profile) {
  const context = await b.launch(profile);
  await context.addInitScript((url) => { window.arrowdashBoardServer = url; }, boardUrl);
  return context;
}

async function playLevelOne(page) {
  const played = await b.inspect(page, 'play level 1');
  assert.equal(played.finished, true, played.report);
}

before(async () => {
  assert.ok(fs.existsSync(boardBinary), `no board server at ${boardBinary} (./play board builds it)`);
  ({ server: site, url: siteUrl } = await b.startServer());
  siteOrigin = new URL(siteUrl).origin;
  dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'arrowdash-web-board-'));
  await startBoard();
});

after(async () => {
  await stopBoard();
  site.close();
  b.removeProfiles();
  fs.rmSync(dataDir, { recursive: true, force: true });
});

test('the board lets the listed page origin call its API, and no other', async () => {
  const ask = (origin) => fetch(`${boardUrl}/v1/me/highest`, {
    method: 'OPTIONS',
    headers: { Origin: origin, 'Access-Control-Request-Method': 'POST',
      'Access-Control-Request-Headers': 'authorization, content-type' },
  });
  const allowed = await ask(siteOrigin);
  assert.equal(allowed.status, 204);
  assert.equal(allowed.headers.get('access-control-allow-origin'), siteOrigin);
  assert.match(allowed.headers.get('access-control-allow-headers'), /Authorization/);
  assert.equal(allowed.headers.get('access-control-allow-credentials'), null);
  for (const other of ['http://127.0.0.1:1', 'null', 'http://example.invalid']) {
    const refused = await ask(other);
    assert.equal(refused.status, 403, other);
    assert.equal(refused.headers.get('access-control-allow-origin'), null, other);
  }
  // An answer to another origin carries no permission for it either.
  const read = await fetch(`${boardUrl}/v1/boards/highest`, { headers: { Origin: 'http://example.invalid' } });
  assert.equal(read.status, 200);
  assert.equal(read.headers.get('access-control-allow-origin'), null);
});

test('level 1 played in the browser is proven and appears on the board', async () => {
  const context = await launchOnBoard(b.freshProfile());
  try {
    const page = await b.openGame(context, siteUrl);
    await playLevelOne(page);
    const rows = await b.eventually('the run on the board', async () => {
      const r = await highestRows();
      return r.length === 1 && r;
    }, 30000);
    assert.equal(rows[0].value, 2);
    const diamonds = await boardGet('/v1/boards/diamonds-1');
    assert.equal(diamonds.rows.length, 1);
    assert.equal(diamonds.rows[0].account, rows[0].account);
    assert.deepEqual(b.problems(page), []);
    // The token never reaches the page's console.
    assert.ok(!page.logLines.some((l) => /Bearer|token/i.test(l)), page.logLines.join('\n'));
  } finally {
    await context.close();
  }
});

/// Whether the object at `scenePath` is in the game's scene.
async function inScene(page, scenePath) {
  try {
    await b.inspect(page, `dump scene ${scenePath}`);
    return true;
  } catch {
    return false;
  }
}

test('a run on level 1\'s board is fetched through fetch and watched in the game', async () => {
  const context = await launchOnBoard(b.freshProfile());
  try {
    const page = await b.openGame(context, siteUrl);
    // The same run as the other tests' (the autoplay player's): booked now, or already by their account.
    await playLevelOne(page);
    await b.eventually('level 1 on its board', async () => {
      const r = await boardGet('/v1/boards/score-1');
      return r && r.rows.length > 0;
    }, 30000);
    await b.inspect(page, 'press MapCanvas/MenuLevel/MenuButton');
    await b.inspect(page, 'press MapCanvas/MenuMain/Leaderboard');
    await b.eventually('the board screen', () => inScene(page, 'BoardLeaderboard/Card/Tabs/Score'));
    await b.inspect(page, 'press BoardLeaderboard/Card/Tabs/Score');
    const row = await b.eventually('a row with its replay', async () => {
      for (const name of ['Mine', 'Row']) {
        if (await inScene(page, `BoardLeaderboard/Card/Rows/${name}/Watch`)) return name;
      }
      return null;
    }, 20000);
    await b.canvasColours(page, 'board-level-1.png');
    await b.inspect(page, `press BoardLeaderboard/Card/Rows/${row}/Watch`);
    await b.eventually('the board\'s run playing', async () => (await b.inspect(page, 'replay state')).state === 'playing',
      20000);
    assert.equal(await inScene(page, 'BoardLeaderboard'), false, 'the board screen stayed over the watch');
    await b.inspect(page, 'replay skip');
    const state = await b.eventually('the run over', async () => {
      const s = await b.inspect(page, 'replay state');
      return s.state === 'over' && s;
    }, 20000);
    assert.equal(state.difference, null, `the browser saw another run: ${state.difference}`);
    assert.deepEqual(b.problems(page), []);
  } finally {
    await context.close();
  }
});

test('with the server down the run waits, across a reload, and is booked once the server is back', async () => {
  // A new board behind the same address: the autoplay player's run of level 1 is the same replay each time,
  // and one replay is booked for one account only.
  await stopBoard();
  fs.rmSync(dataDir, { recursive: true, force: true });
  const before = 0;
  const context = await launchOnBoard(b.freshProfile());
  try {
    const page = await b.openGame(context, siteUrl);
    await playLevelOne(page);
    // The finish saved the data folder (with the outbox in it); a reload starts from what was saved.
    const saves = await page.evaluate(() => arrowdashPage.saves);
    await b.eventually('the data folder saved', () => page.evaluate((n) => arrowdashPage.saves > n, saves));
    await page.reload();
    await page.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 1500));  // a few tries against the stopped server
    await startBoard();
    const rows = await b.eventually('the waiting run booked', async () => {
      const r = await highestRows();
      return r.length === before + 1 && r;
    }, 60000).catch((e) => { throw new Error(`${e.message}\n--- page console ---\n${page.logLines.join('\n')}`); });
    assert.ok(rows.every((r) => r.value === 2), JSON.stringify(rows));
    // Booked once: no further row comes.
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal((await highestRows()).length, before + 1);
    assert.deepEqual(b.problems(page), []);
  } finally {
    await context.close();
  }
});
