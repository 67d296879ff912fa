#!/usr/bin/env bash
# Shared set-up of ./play and ./test: install the missing Debian packages, configure and build a preset.
# Usage: tools/bootstrap.sh PRESET
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-default}

"$root/tools/apt-install.sh" "$root/deps/debian-packages.txt"

cd "$root"
if [ ! -f "build/$preset/CMakeCache.txt" ]; then
  cmake --preset "$preset" >/dev/null
fi
jobs=${ARROWDASH_JOBS:-$(nproc)}
cmake --build --preset "$preset" -j "$jobs"
