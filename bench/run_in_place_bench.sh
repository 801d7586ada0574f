#!/usr/bin/env bash
# The benchmark of in-place saves: a group write of the year into 500 MP3 files of
# about 5 MB with a 60 KB cover, by the editor's group write (every save flushed),
# TagLib's in-place writer and kid3-cli, on fresh copies of the same files; with
# FORMAT=flac into 300 FLAC files of about 5 MB with a 500 KB cover, mutagen and
# metaflac writing too.
#
#   bench/run_in_place_bench.sh [N] [ROUNDS]      (defaults: 500 files, 300 of FLAC, 3 rounds)
#
# Installs what is missing, builds the tools (Release, in build/peer-bench), makes the
# corpus once in ~/.cache/sonivert-bench or reuses it, and prints the figures (kept in
# build/peer-bench/in_place_bench.txt, or in_place_bench-flac.txt). The copies live in
# build/peer-bench/in-place-work, which must be on a disk file system; they need about
# N x 5 MB of free space.
set -euo pipefail
cd "$(dirname "$0")/.."

format="${FORMAT:-mp3}"
[ "$format" = flac ] && default_count=300 || default_count=500
count="${1:-$default_count}"
rounds="${2:-3}"
./scripts/install-deps.sh bench

cmake -S . -B build/peer-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_BENCH=ON \
  -DSONIVERT_BUILD_PEER_BENCH=ON -DSONIVERT_BUILD_UI=OFF -DSONIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build build/peer-bench -j 2 --target in_place_bench >/dev/null

corpus="$(/usr/bin/python3 bench/make_cover_corpus.py --format "$format" --count "$count" | tail -n 1)"
/usr/bin/python3 bench/peers/in_place_bench.py --format "$format" --corpus "$corpus" \
  --tools build/peer-bench/bench/peers --work "$PWD/build/peer-bench/in-place-work" --rounds "$rounds" |
  tee "build/peer-bench/in_place_bench${FORMAT:+-$format}.txt"
