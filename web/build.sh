#!/usr/bin/env bash
# Builds the browser version into build/web and its deployable site into build/web/site: installs the missing packages (deps/web-packages.txt), builds
# the libraries once into a cache outside the repository (rebuilt only when web/libs.sh or emscripten
# changes), then the game. Usage: web/build.sh   (./play web and ./test web call it)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ARROWDASH_JOBS:-$(nproc)}

"$root/tools/apt-install.sh" "$root/deps/web-packages.txt"
# The site is made by a Node.js script (Debian's Node.js, when none is on PATH).
if ! command -v node >/dev/null; then "$root/tools/apt-install.sh" "$root/deps/web-node-packages.txt"; fi

export NODE_PATH=/usr/share/nodejs   # emcc's JS helpers (acorn) are Debian node modules
export EMSDK_PYTHON=/usr/bin/python3 # Debian's python, whatever python3 comes first on PATH
unset EM_CONFIG                      # Debian's configuration, with its prebuilt system libraries

cache=${ARROWDASH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/arrowdash/web}
# The libraries depend on their recipe, the toolchain file and the compiler's version (its first line).
emcc_version=$(emcc --version)
key=$( (cat "$root/web/libs.sh" "$root/web/toolchain/arrowdash-web.cmake"; echo "${emcc_version%%$'\n'*}") |
  sha256sum | cut -c1-16)
prefix=$cache/libs-$key
if [ ! -f "$prefix/.complete" ]; then
  echo "Building the browser libraries into $prefix (once; a few minutes)"
  t0=$SECONDS
  mkdir -p "$cache"
  ARROWDASH_JOBS=$jobs "$root/web/libs.sh" "$prefix"
  touch "$prefix/.complete"
  echo "Browser libraries built in $((SECONDS - t0)) s"
  # Older prefixes belong to an older recipe.
  find "$cache" -maxdepth 1 -name 'libs-*' ! -name "libs-$key" -exec rm -rf {} +
fi

cd "$root"
t0=$SECONDS
# Configured every time (cheap: an older build folder picks up the current options). A folder configured
# against other libraries starts afresh, since CMake remembers where it found each package.
if [ "$(cat build/web/.libs-prefix 2>/dev/null)" != "$prefix" ]; then
  rm -rf build/web
  mkdir -p build/web
  echo "$prefix" >build/web/.libs-prefix
fi
cmake -S . -B build/web -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/web/toolchain/arrowdash-web.cmake" \
  -DARROWDASH_WEB_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DARROWDASH_TESTS=OFF -DARROWDASH_BENCH=OFF \
  >/dev/null
cmake --build build/web -j "$jobs" --target arrowdash
node web/site.js build/web assets
echo "Browser version built in $((SECONDS - t0)) s: build/web/site/"
