#!/usr/bin/env bash
# Installs what the browser tests need: Node.js and npm (Debian's, when none is on PATH), then the exact
# packages of web/package-lock.json into web/node_modules (again only when the lockfile changed).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if ! command -v npm >/dev/null; then "$root/tools/apt-install.sh" "$root/deps/web-node-packages.txt"; fi
cd "$root/web"
# node_modules/.installed-lock is the lockfile it was installed from.
if ! cmp -s package-lock.json node_modules/.installed-lock; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lock
fi
