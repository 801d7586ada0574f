#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, replays the kept regression
# inputs, then fuzzes each target for the given number of seconds (default 60).
#
#   ./scripts/fuzz.sh [SECONDS] [TARGET...]
#
# The working corpus grows in build/fuzz/corpus/<target>, seeded from the test
# fixtures; a failing input is written to build/fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_id3v1 fuzz_id3v2 fuzz_mpeg_frame fuzz_mpeg_audio fuzz_ogg fuzz_undo_journal)

./scripts/install-deps.sh test

mkdir -p build/fuzz
if ! { CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DSONIVERT_FUZZ=ON -DSONIVERT_BUILD_UI=OFF -DSONIVERT_BUILD_TESTS=OFF &&
       cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]}"; } >build/fuzz/build.log 2>&1; then
  cat build/fuzz/build.log
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
printf '%-18s %12s %10s\n' target executions exec/s
for target in "${targets[@]}"; do
  bin=build/fuzz/tests/fuzz/$target
  regressions=tests/data/fuzz/$target
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$bin" -runs=0 "$regressions" >/dev/null 2>build/fuzz/$target.replay.log ||
      { cat build/fuzz/$target.replay.log; echo "$target: a kept regression input fails" >&2; exit 1; }
  fi
  corpus=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  seeds=(tests/data/realworld)
  [ -d "$regressions" ] && seeds+=("$regressions")
  log=build/fuzz/$target.log
  if ! "$bin" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target: found a failing input, kept in $findings" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  printf '%-18s %12s %10s\n' "$target" "$runs" "$rate"
done
