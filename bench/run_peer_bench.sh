#!/usr/bin/env bash
# The peer benchmark: reading and saving thousands of files with the format library,
# TagLib and mutagen, against the floors that only open, read or copy the files.
#
#   bench/run_peer_bench.sh [N]
#
# Installs what is missing, builds the readers and writers (Release, in
# build/peer-bench), makes the corpus of N files (5,000 by default) once in
# ~/.cache/sonivert-bench or reuses it, runs every tool over several rounds and prints
# the figures. ROUNDS and WRITE_ROUNDS set the number of rounds (7 and 5). BEFORE, a
# git revision, also builds that revision's reader (in build/peer-bench-before) and runs
# it beside ours in the same rounds. The output is also kept in
# build/peer-bench/peer_bench.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

count="${1:-5000}"
./scripts/install-deps.sh bench

cmake -S . -B build/peer-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_BENCH=ON \
  -DSONIVERT_BUILD_PEER_BENCH=ON -DSONIVERT_BUILD_UI=OFF -DSONIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build build/peer-bench -j 2 --target peer_bench >/dev/null

before=()
if [ -n "${BEFORE:-}" ]; then
  source=build/peer-bench-before/source
  rm -rf "$source"
  git worktree prune
  git worktree add --detach "$source" "$BEFORE" >/dev/null
  cmake -S "$source" -B build/peer-bench-before/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_BENCH=ON \
    -DSONIVERT_BUILD_PEER_BENCH=ON -DSONIVERT_BUILD_UI=OFF -DSONIVERT_BUILD_TESTS=OFF >/dev/null
  cmake --build build/peer-bench-before/build -j 2 --target sonivert_read >/dev/null
  git worktree remove --force "$source"
  before=(--before build/peer-bench-before/build/bench/peers)
fi

corpus="$(/usr/bin/python3 bench/make_corpus.py --count "$count" | tail -n 1)"
/usr/bin/python3 bench/peers/peer_bench.py --corpus "$corpus" --tools build/peer-bench/bench/peers "${before[@]}" \
  --rounds "${ROUNDS:-7}" --write-rounds "${WRITE_ROUNDS:-5}" | tee build/peer-bench/peer_bench.txt
