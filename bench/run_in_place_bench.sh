#!/usr/bin/env bash
# The benchmark of in-place saves: a group write of the year into the files of each row
# by the editor's group write (every save flushed, and unflushed), TagLib's in-place
# writer and kid3-cli (in FLAC files by mutagen and metaflac too), on fresh copies of the
# same files. A row is files of one kind (see bench/make_cover_corpus.py):
#
#   1k-tag       2,000 MP3 files of 0.1 MB with a tag of 1.3 KB
#   60k-cover      300 MP3 files of 5 MB with a cover of 60 KiB
#   2m-cover       200 MP3 files of 7 MB with a cover of 2 MiB
#   flac-cover     300 FLAC files of 5 MB with a cover of 500 KB
#
#   [ROUNDS=3] bench/run_in_place_bench.sh [ROW[=N] ...]   (default: every row, its own N)
#
# e.g. `ROUNDS=1 bench/run_in_place_bench.sh 1k-tag=100 2m-cover=10` for a short run, or
# `bench/run_in_place_bench.sh flac-cover` for the FLAC files alone.
# Installs what is missing, builds the tools (Release, in build/peer-bench), makes each
# corpus once in ~/.cache/sonivert-bench or reuses it, and prints the figures (kept in
# build/peer-bench/in_place_bench.txt). The copies live in build/peer-bench/in-place-work,
# which must be on a disk file system; they need the size of the largest corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${ROUNDS:-3}"
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(1k-tag 60k-cover 2m-cover flac-cover)
./scripts/install-deps.sh bench

cmake -S . -B build/peer-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_BENCH=ON \
  -DSONIVERT_BUILD_PEER_BENCH=ON -DSONIVERT_BUILD_UI=OFF -DSONIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build build/peer-bench -j 2 --target in_place_bench >/dev/null

corpora=()
for row in "${rows[@]}"; do
  name="${row%%=*}"
  count=()
  [ "$name" = "$row" ] || count=(--count "${row#*=}")
  corpora+=(--corpus "$name=$(/usr/bin/python3 bench/make_cover_corpus.py --row "$name" "${count[@]}" | tail -n 1)")
done
/usr/bin/python3 bench/peers/in_place_bench.py "${corpora[@]}" --tools build/peer-bench/bench/peers \
  --work "$PWD/build/peer-bench/in-place-work" --rounds "$rounds" | tee build/peer-bench/in_place_bench.txt
