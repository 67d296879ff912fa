#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each for a bounded time under ASan+UBSan.
# Usage: tools/fuzz.sh [TARGET…]   (default: every target)
# ARROWDASH_FUZZ_SECONDS sets the time per target (default 60). New inputs that widen coverage are kept in
# build/fuzz/corpus/TARGET; a crash stops with the input in build/fuzz/crashes/. Copy that input into
# tests/fixtures/fuzz/TARGET/ and the normal suite replays it from then on.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/bootstrap.sh" fuzz

seconds=${ARROWDASH_FUZZ_SECONDS:-60}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(level_text template animation settings script replay board_request)
build="$root/build/fuzz"
mkdir -p "$build/crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds=("$root/tests/fuzz/seeds/$target")
  [ -d "$root/tests/fixtures/fuzz/$target" ] && seeds+=("$root/tests/fixtures/fuzz/$target")
  echo "fuzzing $target for ${seconds} s"
  if ! "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
    "$corpus" "${seeds[@]}" 2>"$build/fuzz_$target.log"; then
    failed+=("$target")
    tail -n 60 "$build/fuzz_$target.log"
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/fuzz_$target.log" | sed "s/^/  $target /"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found crashes in: ${failed[*]} (inputs in $build/crashes/)" >&2
  exit 1
fi
echo "fuzzing: no crash in ${targets[*]}"
