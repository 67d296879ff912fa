#!/usr/bin/env bash
# Shared set-up of ./play and ./test: install the missing Debian packages, configure and build a preset.
# Usage: tools/bootstrap.sh PRESET [game [TARGET]]
#   game: only what the game needs (./play): its packages, configured without tests and benchmarks when the
#         build folder is new, and only the game built. Without it (./test): the test packages too, the tests
#         (and, in the default preset, the benchmarks) switched on, everything built.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-default}
scope=${2:-all}

lists=("$root/deps/debian-packages.txt")
[ "$scope" = game ] || lists+=("$root/deps/debian-test-packages.txt")

"$root/tools/apt-install.sh" "${lists[@]}"

cd "$root"
cache="build/$preset/CMakeCache.txt"
jobs=${ARROWDASH_JOBS:-$(nproc)}
if [ "$scope" = game ]; then
  [ -f "$cache" ] || cmake --preset "$preset" -DARROWDASH_TESTS=OFF -DARROWDASH_BENCH=OFF >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target "${3:-arrowdash}"
else
  if [ ! -f "$cache" ] || ! grep -q '^ARROWDASH_TESTS:BOOL=ON' "$cache"; then
    extra=(-DARROWDASH_TESTS=ON)
    [ "$preset" != default ] || extra+=(-DARROWDASH_BENCH=ON)
    cmake --preset "$preset" "${extra[@]}" >/dev/null
  fi
  cmake --build --preset "$preset" -j "$jobs"
fi
