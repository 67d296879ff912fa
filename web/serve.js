// A static file server for the browser version, on 127.0.0.1 only.
// node web/serve.js [DIR] [PORT]   (defaults: build/web, 8080; PORT 0 takes any free port)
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
};

/// Serves the files under `root`; resolves to the listening server. Paths outside `root` are refused.
function serve(root, port) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end('bad address');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(base, '.' + name);
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end('outside the served folder');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404).end('not found');
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-store',
      });
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '..', 'build', 'web');
  const port = Number(process.argv[3] ?? 8080);
  serve(root, port).then(
    (server) => console.log(`arrowdash is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`),
    (err) => {
      console.error(`web/serve.js: cannot serve ${root} on 127.0.0.1:${port}: ${err.message}`);
      process.exit(1);
    });
}
