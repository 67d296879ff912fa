// Makes the deployable site of the browser build: BUILD/site holds only the page (web/shell.html), its script, wasm and
// content, the manifest, the icons and the service worker. Every file but the page and the service worker
// carries a hash of its content in its name (so it can be cached for good), and the files that compress get
// precompressed .br and .gz copies beside them.
// node web/site.js [BUILD] [ASSETS]   (defaults: build/web, assets; web/build.sh runs it)
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const here = __dirname;
const build = path.resolve(process.argv[2] || path.join(here, '..', 'build', 'web'));
const assets = path.resolve(process.argv[3] || path.join(here, '..', 'assets'));
const site = path.join(build, 'site');

const kThemeColour = '#14181d';
const kDescription = 'A runner dashes by itself through 144 tile levels: one tap turns it at the arrows or ' +
  'launches a jump. Collect every diamond.';
// What compresses (pictures are compressed already).
const kCompressed = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest']);

function hashOf(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16);
}

/// `name` with the hash of `bytes` before its extension: arrowdash.wasm -> arrowdash.0123456789abcdef.wasm.
function hashedName(name, bytes) {
  const ext = path.extname(name);
  return `${name.slice(0, name.length - ext.length)}.${hashOf(bytes)}${ext}`;
}

const written = new Map();  // site name -> bytes
function put(name, bytes) {
  written.set(name, Buffer.from(bytes));
}

function icon(size) {
  return fs.readFileSync(path.join(assets, 'icons', 'hicolor', `${size}x${size}`, 'apps', 'arrowdash.png'));
}

const names = {};  // build name -> site name
function putHashed(name, bytes) {
  names[name] = hashedName(name, bytes);
  put(names[name], bytes);
}

for (const name of ['arrowdash.js', 'arrowdash.wasm', 'arrowdash.data'])
  putHashed(name, fs.readFileSync(path.join(build, name)));
for (const size of [64, 192, 512]) putHashed(`icon-${size}.png`, icon(size));

const manifest = {
  name: 'arrowdash',
  short_name: 'arrowdash',
  description: kDescription,
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'portrait',
  background_color: kThemeColour,
  theme_color: kThemeColour,
  icons: [192, 512].map((size) => ({
    src: names[`icon-${size}.png`], sizes: `${size}x${size}`, type: 'image/png', purpose: 'any',
  })),
};
putHashed('manifest.webmanifest', JSON.stringify(manifest, null, 2) + '\n');

// The page: the game's files by their hashed names, and the links of its head.
let page = fs.readFileSync(path.join(here, 'shell.html'), 'utf8');
const filesLine = 'var siteFiles = {};';
if (!page.includes(filesLine)) throw new Error(`web/site.js: the page lacks the line "${filesLine}"`);
const scripted = Object.fromEntries(['arrowdash.js', 'arrowdash.wasm', 'arrowdash.data'].map((n) => [n, names[n]]));
page = page.replace(filesLine, `var siteFiles = ${JSON.stringify(scripted)};`);
for (const name of ['icon-64.png', 'icon-192.png', 'manifest.webmanifest', ...Object.keys(scripted)]) {
  if (!page.includes(`href="${name}"`)) throw new Error(`web/site.js: the page does not link ${name}`);
  page = page.replaceAll(`href="${name}"`, `href="${names[name]}"`);
}
put('index.html', page);

// The service worker keeps this exact set of files; its version changes whenever any of them does.
const offline = ['./', ...Object.values(names)];
const version = hashOf(Buffer.concat([...written.entries()].sort().map(([n, b]) => Buffer.concat([Buffer.from(n), b]))));
const worker = fs.readFileSync(path.join(here, 'sw.js'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(offline));
put('sw.js', worker);

// Write the site. Compressed copies of unchanged hashed files are kept from the last run: brotli at its
// higher levels takes seconds per megabyte.
fs.mkdirSync(site, { recursive: true });
const keep = new Set();
for (const [name, bytes] of written) {
  const file = path.join(site, name);
  keep.add(name);
  if (!(fs.existsSync(file) && fs.readFileSync(file).equals(bytes))) fs.writeFileSync(file, bytes);
  if (!kCompressed.has(path.extname(name))) continue;
  keep.add(name + '.br');
  keep.add(name + '.gz');
  const fresh = (copy) => fs.existsSync(copy) && fs.statSync(copy).mtimeMs >= fs.statSync(file).mtimeMs;
  if (!fresh(file + '.br')) {
    fs.writeFileSync(file + '.br', zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 10,
        [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }));
  }
  if (!fresh(file + '.gz')) fs.writeFileSync(file + '.gz', zlib.gzipSync(bytes, { level: 9 }));
}
for (const name of fs.readdirSync(site)) if (!keep.has(name)) fs.rmSync(path.join(site, name), { recursive: true });

let raw = 0;
let br = 0;
for (const name of keep) {
  if (name.endsWith('.gz')) continue;
  const size = fs.statSync(path.join(site, name)).size;
  if (name.endsWith('.br')) br += size;
  else {
    raw += size;
    if (!kCompressed.has(path.extname(name))) br += size;
  }
}
console.log(`Site made: ${site} (${(raw / 1e6).toFixed(2)} MB, ${(br / 1e6).toFixed(2)} MB with brotli)`);
