#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, replays the kept regression
# inputs, then fuzzes each target for the given number of seconds (default 60), as
# many targets at once as SONIVERT_FUZZ_JOBS says (the number of cores by default).
#
#   ./scripts/fuzz.sh [SECONDS] [TARGET...]
#
# The working corpus grows in build/fuzz/corpus/<target>, seeded from the test
# fixtures; a failing input is written to build/fuzz/findings/<target>/. A target with
# a dictionary tests/fuzz/<target>.dict is given it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_id3v1 fuzz_id3v2 fuzz_mpeg_frame fuzz_mpeg_audio fuzz_ogg fuzz_opus fuzz_flac fuzz_undo_journal)
jobs=${SONIVERT_FUZZ_JOBS:-$(nproc)}

./scripts/install-deps.sh test

mkdir -p build/fuzz
if ! { CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DSONIVERT_FUZZ=ON -DSONIVERT_BUILD_UI=OFF -DSONIVERT_BUILD_TESTS=OFF &&
       cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"; } >build/fuzz/build.log 2>&1; then
  cat build/fuzz/build.log
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  regressions=tests/data/fuzz/$target
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    build/fuzz/tests/fuzz/$target -runs=0 "$regressions" >/dev/null 2>build/fuzz/$target.replay.log ||
      { cat build/fuzz/$target.replay.log; echo "$target: a kept regression input fails" >&2; exit 1; }
  fi
done

# Fuzzes one target; its output goes to build/fuzz/<target>.log, its exit status to
# build/fuzz/<target>.status.
fuzz() {
  local target=$1
  local corpus=build/fuzz/corpus/$target findings=build/fuzz/findings/$target
  local regressions=tests/data/fuzz/$target dictionary=tests/fuzz/$target.dict
  mkdir -p "$corpus" "$findings"
  local seeds=(tests/data/realworld) options=()
  [ -d "$regressions" ] && seeds+=("$regressions")
  [ -f "$dictionary" ] && options+=(-dict="$dictionary")
  local result=0
  build/fuzz/tests/fuzz/$target -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 "${options[@]}" "$corpus" "${seeds[@]}" \
    >build/fuzz/$target.log 2>&1 || result=$?
  echo "$result" >build/fuzz/$target.status
}

for target in "${targets[@]}"; do
  rm -f build/fuzz/$target.status
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz "$target" &
done
wait

failed=0
printf '%-18s %12s %10s\n' target executions exec/s
for target in "${targets[@]}"; do
  log=build/fuzz/$target.log
  if [ "$(cat build/fuzz/$target.status 2>/dev/null || echo 1)" -ne 0 ]; then
    tail -n 40 "$log"
    echo "$target: found a failing input, kept in build/fuzz/findings/$target" >&2
    failed=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  printf '%-18s %12s %10s\n' "$target" "$runs" "$rate"
done
exit "$failed"
