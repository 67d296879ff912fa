// What the browser tests share: the site served from build/web/site, Debian's chromium driven by
// playwright-core (headless, real time), and the page's window into the game (arrowdash_inspect).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { serve } = require('../serve.js');

const buildDir = process.env.ARROWDASH_WEB_BUILD || path.join(__dirname, '..', '..', 'build', 'web');
const chromiumPath = process.env.ARROWDASH_CHROMIUM || '/usr/bin/chromium';
const siteDir = path.join(buildDir, 'site');
const outDir = path.join(buildDir, 'test-output');

/// The game's canvas is 1080 x 1920 canvas pixels, letterboxed into the page's canvas element.
const kCanvas = { width: 1080, height: 1920 };

/// Serves `dir` (the built site unless given) on a free port of 127.0.0.1.
async function startServer(dir = siteDir) {
  const server = await serve(dir, 0);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

const profiles = [];
/// A new, empty browser profile folder, removed by `removeProfiles`.
function freshProfile() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'arrowdash-web-profile-'));
  profiles.push(dir);
  return dir;
}

function removeProfiles() {
  for (const dir of profiles.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
}

/// A phone held upright: a 3x screen of 390 x 844 CSS pixels, touch, a mobile browser.
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

/// A browser context on `profile` (a folder: what the page stores there outlives the context); `device`
/// replaces the window's options (kPhone, or a viewport).
function launch(profile, device = { viewport: { width: 540, height: 960 }, hasTouch: true }) {
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    ...device,
    // Playwright lets pages play sound at once; a player's browser waits for a gesture.
    ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
    args: ['--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

/// Opens the game and waits for its first drawn frame; the page's console goes to `page.logLines`.
async function openGame(context, url) {
  const page = context.pages()[0] || await context.newPage();
  page.logLines = [];
  page.consoleEntries = [];  // { type: 'log' | 'warning' | 'error' | …, text }
  page.on('console', (m) => {
    page.logLines.push(m.text());
    page.consoleEntries.push({ type: m.type(), text: m.text() });
  });
  page.on('pageerror', (e) => page.logLines.push('pageerror: ' + e.message));
  await page.goto(url);
  try {
    await page.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
  } catch (e) {
    throw new Error(`no frame drawn: ${e.message}\n--- page console ---\n${page.logLines.join('\n')}`);
  }
  return page;
}

/// Opens the game in a new context on `profile` (a fresh one unless given), runs `body(page)`, closes the
/// context (what the page stored stays in the profile).
async function withGame(url, body, profile = freshProfile(), device = undefined) {
  const context = await launch(profile, device);
  try {
    return await body(await openGame(context, url));
  } finally {
    await context.close();
  }
}

/// The page's errors and the engine's error lines so far (the engine's log reaches the console).
function problems(page) {
  return page.logLines.filter((l) => /^pageerror: |^error: |arrowdash: could not/.test(l));
}

/// One answer of the game between frames: "state", "dump prefs", "dump scene PATH".
async function inspect(page, request) {
  const text = await page.evaluate((r) => Module.ccall('arrowdash_inspect', 'string', ['string'], [r]), request);
  const answer = JSON.parse(text);
  if (answer && answer.error) throw new Error(`${request}: ${answer.error}`);
  return answer;
}

/// Where the canvas pixel (x, y) lies on the page.
async function pagePoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  const scale = Math.min(box.width / kCanvas.width, box.height / kCanvas.height);
  const left = box.x + (box.width - kCanvas.width * scale) / 2;
  const top = box.y + (box.height - kCanvas.height * scale) / 2;
  return { x: left + x * scale, y: top + y * scale };
}

/// Waits until `check()` resolves truthy, polling; fails with `what` after `ms`.
async function eventually(what, check, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`not within ${ms} ms: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/// How many different colours the page's screenshot shows inside the canvas (a blank canvas has one).
async function canvasColours(page, file) {
  const box = await page.locator('#canvas').boundingBox();
  const png = await page.screenshot({ clip: box });
  if (file) {
    fs.mkdirSync(outDir, { recursive: true });
    fs.writeFileSync(path.join(outDir, file), png);
  }
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const data = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

/// Where the tests put their screenshots: `shot(name)` is the file's full name.
function shot(name) {
  fs.mkdirSync(outDir, { recursive: true });
  return path.join(outDir, name);
}

module.exports = {
  kPhone, siteDir, startServer, freshProfile, removeProfiles, launch, openGame, withGame, problems, inspect, pagePoint,
  eventually, canvasColours, shot,
};
