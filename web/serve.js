// A static file server for the browser version's site (build/web/site), on 127.0.0.1 only, served as a web
// game is: precompressed copies with their Content-Encoding, the content-hashed files cached for good, the
// page and the service worker looked at again on every visit.
// node web/serve.js [DIR] [PORT]   (defaults: build/web/site, 8080; PORT 0 takes any free port)
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// A name with a content hash (arrowdash.0123456789abcdef.wasm) never changes what it holds.
const kHashed = /\.[0-9a-f]{16}\.[a-z]+$/;
const encodings = [['br', '.br'], ['gzip', '.gz']];

/// The encodings the request accepts (q=0 refuses one).
function accepted(header) {
  const ok = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) ok.add(name);
  }
  return ok;
}

function statFile(file) {
  try {
    const st = fs.statSync(file);
    return st.isFile() ? st : null;
  } catch {
    return null;
  }
}

/// Serves the site under `root`; resolves to the listening server. Paths outside `root` are refused.
function serve(root, port) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end('only GET and HEAD');
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end('bad address');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(base, '.' + name);
    if (name.includes('\0') || !file.startsWith(base + path.sep)) {
      res.writeHead(403).end('outside the served folder');
      return;
    }
    // The real place too: a link inside the folder must not lead out of it.
    let real;
    try {
      real = fs.realpathSync(file);
    } catch {
      real = null;
    }
    const st = real && real.startsWith(base + path.sep) ? statFile(real) : null;
    if (!st) {
      res.writeHead(404).end('not found');
      return;
    }
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': kHashed.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    };
    let body = real;
    let size = st.size;
    if (path.extname(file) in types && path.extname(file) !== '.png') {
      headers.Vary = 'Accept-Encoding';
      const ok = accepted(req.headers['accept-encoding']);
      for (const [encoding, suffix] of encodings) {
        const copy = ok.has(encoding) && statFile(real + suffix);
        if (copy) {
          headers['Content-Encoding'] = encoding;
          body = real + suffix;
          size = copy.size;
          break;
        }
      }
    }
    headers['Content-Length'] = size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(body).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '..', 'build', 'web', 'site');
  const port = Number(process.argv[3] ?? 8080);
  serve(root, port).then(
    (server) => console.log(`arrowdash is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`),
    (err) => {
      console.error(`web/serve.js: cannot serve ${root} on 127.0.0.1:${port}: ${err.message}`);
      process.exit(1);
    });
}
