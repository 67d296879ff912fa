// The site is served as a web game is: only its own files, compressed on the wire, cached for good where
// the name carries the content's hash; small enough that a first visit is quick and a second costs little.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const zlib = require('node:zlib');
const b = require('./browser.js');

let server;
let url;
before(async () => ({ server, url } = await b.startServer()));
after(() => {
  server.close();
  b.removeProfiles();
});

/// A server of its own that counts the bytes it writes, headers included: what goes over the wire.
async function countingServer() {
  const counted = await b.startServer();
  counted.sent = 0;
  counted.open = 0;
  counted.server.on('connection', (socket) => {
    counted.open++;
    socket.on('close', () => {
      counted.sent += socket.bytesWritten;
      counted.open--;
    });
  });
  return counted;
}

function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(new URL(path, url), { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

const hashedFile = (pattern) => {
  const name = fs.readdirSync(b.siteDir).find((n) => pattern.test(n));
  assert.ok(name, `no file like ${pattern} in the site`);
  return name;
};

test('the site holds only the page, its script, wasm, content, manifest, icons and service worker', () => {
  const kinds = [
    /^index\.html$/, /^sw\.js$/, /^arrowdash\.[0-9a-f]{16}\.(js|wasm|data)$/, /^manifest\.[0-9a-f]{16}\.webmanifest$/,
    /^icon-(64|192|512)\.[0-9a-f]{16}\.png$/,
  ];
  const names = fs.readdirSync(b.siteDir);
  for (const name of names) {
    const original = name.replace(/\.(br|gz)$/, '');
    assert.ok(kinds.some((k) => k.test(original)), `unexpected file in the site: ${name}`);
    if (original !== name) assert.ok(names.includes(original), `${name} without its original`);
  }
  for (const name of names.filter((n) => /\.(html|js|wasm|data|webmanifest)$/.test(n))) {
    const bytes = fs.readFileSync(`${b.siteDir}/${name}`);
    assert.ok(zlib.brotliDecompressSync(fs.readFileSync(`${b.siteDir}/${name}.br`)).equals(bytes), `${name}.br`);
    assert.ok(zlib.gunzipSync(fs.readFileSync(`${b.siteDir}/${name}.gz`)).equals(bytes), `${name}.gz`);
  }
  // The content: sounds as Ogg, no desktop icons, the fonts trimmed (a whole DejaVu Sans is 740 kB).
  const script = fs.readFileSync(`${b.siteDir}/${hashedFile(/^arrowdash\.[0-9a-f]{16}\.js$/)}`, 'utf8');
  const packed = [...script.matchAll(/"filename":\s*"([^"]+)","start":(\d+),"end":(\d+)/g)]
    .map(([, file, start, end]) => ({ file, size: end - start }));
  assert.ok(packed.length > 100, `${packed.length} files in the content`);
  const sounds = packed.filter((f) => f.file.startsWith('/assets/sounds/'));
  assert.ok(sounds.length > 20 && sounds.every((f) => f.file.endsWith('.ogg')), JSON.stringify(sounds.slice(0, 3)));
  assert.deepEqual(packed.filter((f) => /\.wav$|^\/assets\/icons\//.test(f.file)), []);
  const fonts = packed.filter((f) => f.file.endsWith('.ttf'));
  assert.equal(fonts.length, 2);
  for (const f of fonts) assert.ok(f.size < 60000, `${f.file}: ${f.size} bytes`);
});

test('the server: compressed copies with their encoding, caching by name, nothing outside the site', async () => {
  const wasm = hashedFile(/^arrowdash\.[0-9a-f]{16}\.wasm$/);
  const original = fs.readFileSync(`${b.siteDir}/${wasm}`);
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', decode: zlib.brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', decode: zlib.gunzipSync },
    { accept: 'br;q=0, gzip', encoding: 'gzip', decode: zlib.gunzipSync },
    { accept: '', encoding: undefined, decode: (x) => x },
  ];
  for (const c of cases) {
    const res = await get(`/${wasm}`, { 'Accept-Encoding': c.accept });
    assert.equal(res.status, 200);
    assert.equal(res.headers['content-encoding'], c.encoding, c.accept);
    assert.equal(res.headers['content-type'], 'application/wasm');
    assert.match(res.headers['cache-control'], /max-age=31536000.*immutable/);
    assert.ok(c.decode(res.body).equals(original), `${c.accept}: other bytes`);
  }
  for (const page of ['/', '/index.html', '/sw.js']) {
    const res = await get(page, { 'Accept-Encoding': 'br' });
    assert.equal(res.status, 200, page);
    assert.equal(res.headers['cache-control'], 'no-cache', page);
    assert.equal(res.headers['content-encoding'], 'br', page);
  }
  // What the build folder holds beside the site stays unseen, however it is asked for.
  for (const path of ['/CMakeCache.txt', '/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt', '/..%2fcompile_commands.json',
    '/assets/settings.json', '/arrowdash.wasm', '/%00']) {
    const res = await get(path);
    assert.ok(res.status === 404 || res.status === 403 || res.status === 400, `${path}: ${res.status}`);
  }
});

// One visit in a fresh profile with Chromium's network throttling, then a second visit to the same site.
async function twoVisits() {
  const counted = await countingServer();
  const context = await b.launch(b.freshProfile());
  try {
    const page = context.pages()[0] || await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 20, downloadThroughput: 50e6 / 8, uploadThroughput: 50e6 / 8,
    });
    const visit = async () => {
      const before = counted.sent;
      await page.goto(counted.url);
      await page.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
      const firstFrameMs = await page.evaluate(() => arrowdashPage.firstFrameMs);
      await page.evaluate(() => navigator.serviceWorker.ready);
      // A visit ends with its connections closed, so that every byte sent is counted.
      await page.goto('about:blank');
      counted.server.closeAllConnections();
      await b.eventually('the connections closed', () => counted.open === 0);
      return { firstFrameMs, bytes: counted.sent - before };
    };
    const first = await visit();
    const second = await visit();
    console.log(`first visit: ${(first.bytes / 1e6).toFixed(2)} MB, first frame ${Math.round(first.firstFrameMs)} ms; ` +
      `second visit: ${(second.bytes / 1e3).toFixed(1)} kB, first frame ${Math.round(second.firstFrameMs)} ms`);
    return { first, second };
  } finally {
    await context.close();
    counted.server.close();
  }
}

test('at 50 Mbit/s with 20 ms latency: a first visit draws within 2 s and takes at most 6 MB, a second < 1 MB',
  async () => {
  let { first, second } = await twoVisits();
  assert.ok(first.bytes <= 6e6, `first visit ${first.bytes} bytes`);
  assert.ok(second.bytes < 1e6, `second visit ${second.bytes} bytes`);
  // Half of the time is the machine's own work (compiling, starting, the first drawing in software): on a
  // machine busy with other work, up to two more tries before the verdict.
  const times = [first.firstFrameMs];
  while (Math.min(...times) > 2000 && times.length < 3) times.push((await twoVisits()).first.firstFrameMs);
  assert.ok(Math.min(...times) <= 2000, `first frame after ${times.map(Math.round).join(', ')} ms`);
});
