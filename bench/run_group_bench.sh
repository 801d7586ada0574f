#!/usr/bin/env bash
# Builds the group benchmark and runs it over generated files (mixed MP3 and Ogg
# Vorbis): once over the files as made (tens of KB), once over the same files padded
# to several MB with real audio. Peak memory should come out about the same.
#
#   bench/run_group_bench.sh [COUNT] [PAD_MB]     (defaults: 2000 files, 4 MB)
#
# The corpus is made once and kept in ~/.cache/sonivert-bench; the copies the
# benchmark changes live in a temporary folder that is removed afterwards. The padded
# run needs about COUNT x PAD_MB x 2 of free disk space.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-2000}
pad_mb=${2:-4}

./scripts/install-deps.sh test  # lame, oggenc and mutagen make the corpus
corpus=$(/usr/bin/python3 bench/make_corpus.py --count "$count" | tail -n 1)

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_BENCH=ON \
  -DSONIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j 2 --target group_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/sonivert-group-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== $count files as made"
/usr/bin/python3 bench/work_copy.py --list "$corpus/files.txt" --out "$work/small"
build/bench/bench/group_bench "$work/small/files.txt"
rm -rf "$work/small"

echo "== $count files padded to about $pad_mb MB"
/usr/bin/python3 bench/work_copy.py --list "$corpus/files.txt" --out "$work/padded" --pad-mb "$pad_mb"
build/bench/bench/group_bench "$work/padded/files.txt"
