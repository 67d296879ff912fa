// Recorded runs are the same run in the browser and on the desktop: one recorded by the native program
// plays to the same end in Chromium, and one recorded in Chromium plays to the same end natively
// (`arrowdash --headless --replay`).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const native = process.env.ARROWDASH_NATIVE || path.join(__dirname, '..', '..', 'build', 'default', 'arrowdash');

let server;
let url;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'arrowdash-web-replay-'));
before(async () => {
  assert.ok(fs.existsSync(native), `the native program is needed at ${native} (./test builds it)`);
  ({ server, url } = await b.startServer());
});
after(() => {
  server.close();
  b.removeProfiles();
  fs.rmSync(scratch, { recursive: true, force: true });
});

function runNative(args, input) {
  const run = spawnSync(native, args, { input, encoding: 'utf8', timeout: 120000 });
  return { status: run.status, out: run.stdout, err: run.stderr };
}

// Level 2 with the autoplay player for a few seconds, then on alone until the character falls.
const kNativeRun = [
  'load prefs {"HelpPanel":{"kind":"int","value":1},"ValueMaxLevel":{"kind":"int","value":2}}',
  'frames 2',
  'press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/2/ButtonLevel',
  'autoplay on',
  'wait 6',
  'autoplay off',
  'wait 14',
].join('\n');

test('a run recorded natively plays in the browser to the same end', () => b.withGame(url, async (page) => {
  const data = path.join(scratch, 'native');
  const recorded = runNative(['--headless', '--data-dir', data, '--script', '-'], kNativeRun);
  assert.equal(recorded.status, 0, recorded.err);
  const file = path.join(data, 'replays', 'run-000001.json');
  const text = fs.readFileSync(file, 'utf8');
  const replay = JSON.parse(text);
  assert.ok(replay.taps.length >= 2, 'the native run tapped');

  await b.inspect(page, `replay watch ${text.trim()}`);
  await b.eventually('the replay playing', async () => (await b.inspect(page, 'replay state')).state === 'playing');
  await new Promise((r) => setTimeout(r, 1500));
  await b.canvasColours(page, 'replay-watch.png');
  await b.inspect(page, 'replay skip');
  const state = await b.eventually('the replay over', async () => {
    const s = await b.inspect(page, 'replay state');
    return s.state === 'over' && s;
  }, 20000);
  await b.canvasColours(page, 'replay-over.png');
  assert.equal(state.difference, null, `the browser saw another run: ${state.difference}`);
  assert.deepEqual(state.seen, replay.outcome);
  assert.deepEqual(b.problems(page), []);
}));

test('a run recorded in the browser plays natively to the same end', () => b.withGame(url, async (page) => {
  await b.inspect(page, 'press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel');
  await b.eventually('the help card', async () => (await b.inspect(page, 'dump scene LevelCanvas/HelpPanel')).active);
  await b.inspect(page, 'press LevelCanvas/HelpPanel/Card/Close');
  await b.inspect(page, 'autoplay on');
  await new Promise((r) => setTimeout(r, 6000));
  await b.inspect(page, 'autoplay off');
  const text = await b.eventually('the run over', async () => {
    try {
      return (await b.inspect(page, 'replay last')).replay;
    } catch {
      return null;
    }
  }, 30000);
  const replay = JSON.parse(text);
  assert.ok(replay.taps.length >= 2, 'the browser run tapped');
  assert.equal(replay.presses[0][1], 'LevelCanvas/HelpPanel/Card/Close');

  const file = path.join(scratch, 'from-browser.json');
  fs.writeFileSync(file, text);
  const checked = runNative(['--headless', '--replay', file]);
  const verdict = JSON.parse(checked.out.trim());
  assert.equal(checked.status, 0, `${checked.out}\n${checked.err}`);
  assert.equal(verdict.result, 'match');
  assert.deepEqual(verdict.outcome, replay.outcome);
}));
