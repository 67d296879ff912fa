// Installable and offline: the page names its manifest, icons and description; once visited, the game
// plays without a network; a new version of the site takes over on the next visit.
'use strict';
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const copies = [];
after(() => {
  b.removeProfiles();
  for (const dir of copies) fs.rmSync(dir, { recursive: true, force: true });
});

/// A copy of the site in a scratch folder, to change as a new version would.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'arrowdash-site-'));
  copies.push(dir);
  fs.cpSync(b.siteDir, dir, { recursive: true });
  return dir;
}

function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// The page's version mark, which the test's new version adds (the title is the game window's).
const version = (page) => page.evaluate(() => document.querySelector('meta[name=test-version]')?.content ?? null);

const controlled = (page) => page.waitForFunction(
  () => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });

test('the page names a description, a favicon and a manifest with the 192 and 512 pixel icons; installable', async () => {
  const { server, url } = await b.startServer();
  try {
    await b.withGame(url, async (page) => {
      const head = await page.evaluate(() => ({
        description: document.querySelector('meta[name=description]')?.content,
        icon: document.querySelector('link[rel=icon]')?.href,
        manifest: document.querySelector('link[rel=manifest]')?.href,
      }));
      assert.ok(head.description && head.description.length > 40, head.description);
      const favicon = await page.request.get(head.icon);
      assert.equal(favicon.headers()['content-type'], 'image/png');
      assert.deepEqual(pngSize(await favicon.body()), { width: 64, height: 64 });

      const manifest = await (await page.request.get(head.manifest)).json();
      assert.equal(manifest.name, 'arrowdash');
      assert.equal(manifest.short_name, 'arrowdash');
      assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
      assert.equal(new URL(manifest.start_url, head.manifest).href, url);
      for (const size of [192, 512]) {
        const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
        assert.ok(icon, `no ${size} px icon`);
        const png = await page.request.get(new URL(icon.src, head.manifest).href);
        assert.deepEqual(pngSize(await png.body()), { width: size, height: size });
      }
      // Chromium's own verdict once the worker runs: the manifest parses and the site can be installed.
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await page.context().newCDPSession(page);
      assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, []);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    });
  } finally {
    server.close();
  }
});

test('visited once, the game plays with the server gone and the browser offline', async () => {
  const { server, url } = await b.startServer();
  let serverUp = true;
  try {
    await b.withGame(url, async (page) => {
      await controlled(page).catch(async () => {
        // The first visit installs the worker; it controls the page once it has taken over.
        await page.reload();
        await controlled(page);
      });
      server.closeAllConnections();
      await new Promise((r) => server.close(r));
      serverUp = false;
      await page.context().setOffline(true);
      await page.reload();
      await page.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
      assert.equal((await b.inspect(page, 'dump scene MapCanvas/MenuLevel/PlayMax/Text')).text, 'Play level: 1');
      // It plays: a tap opens the level.
      const at = await b.pagePoint(page, 540, 1735);
      await page.mouse.click(at.x, at.y);
      await b.eventually('the level', async () => (await b.inspect(page, 'dump scene LevelCanvas')).active);
      assert.ok((await b.canvasColours(page, 'offline-level.png')) > 100);
      assert.deepEqual(b.problems(page), []);
    });
  } finally {
    if (serverUp) server.close();
  }
});

test('a new version of the site takes over on the next visit, and is then the offline copy', async () => {
  const dir = siteCopy();
  const { server, url } = await b.startServer(dir);
  let serverUp = true;
  try {
    await b.withGame(url, async (page) => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      await controlled(page).catch(async () => {
        await page.reload();
        await controlled(page);
      });
      assert.equal(await version(page), null);

      // The new version of the page (its files keep their names while their content stays the same).
      const pageFile = path.join(dir, 'index.html');
      fs.writeFileSync(pageFile, fs.readFileSync(pageFile, 'utf8').replace('<head>',
        '<head><meta name="test-version" content="new">'));
      for (const suffix of ['.br', '.gz']) fs.rmSync(pageFile + suffix);
      await page.reload();
      await page.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
      assert.equal(await version(page), 'new');

      server.closeAllConnections();
      await new Promise((r) => server.close(r));
      serverUp = false;
      await page.context().setOffline(true);
      await page.reload();
      await page.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
      assert.equal(await version(page), 'new');
      assert.deepEqual(b.problems(page), []);
    });
  } finally {
    if (serverUp) server.close();
  }
});
