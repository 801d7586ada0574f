#!/usr/bin/env bash
# Builds ogg_cover_bench and runs it over an Ogg Vorbis file of a few minutes whose
# comments mutagen gave a cover picture of 2 MB (the comment header then spans hundreds
# of mutagen's pages): saving a title should cost about one copy of the file.
#
#   bench/run_ogg_cover_bench.sh [SECONDS] [ROUNDS]     (defaults: 240 s of audio, 15 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-240}
rounds=${2:-15}

./scripts/install-deps.sh test  # oggenc and mutagen make the file

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_BENCH=ON \
  -DSONIVERT_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j 2 --target ogg_cover_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/sonivert-cover-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
file=$work/cover.ogg
/usr/bin/python3 - "$work/tone.wav" "$seconds" <<'PYTHON'
import math, struct, sys, wave
path, seconds = sys.argv[1], int(sys.argv[2])
with wave.open(path, "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(44100)
    frame = [struct.pack("<hh", int(8000 * math.sin(i * 0.0627)), int(8000 * math.sin(i * 0.0941))) for i in range(44100)]
    for _ in range(seconds):
        out.writeframes(b"".join(frame))
PYTHON
oggenc -Q -q 4 -o "$file" "$work/tone.wav"
/usr/bin/python3 - "$file" <<'PYTHON'
import base64, random, sys
from mutagen.flac import Picture
from mutagen.oggvorbis import OggVorbis
ogg = OggVorbis(sys.argv[1])
ogg["TITLE"], ogg["ARTIST"], ogg["LYRICS"] = ["Cover"], ["Sonivert"], ["la " * 1000]
picture = Picture()
picture.type, picture.mime, picture.data = 3, "image/jpeg", random.Random(2).randbytes(2 * 1024 * 1024)
ogg["METADATA_BLOCK_PICTURE"] = [base64.b64encode(picture.write()).decode("ascii")]
ogg.save()
PYTHON
build/bench/bench/ogg_cover_bench "$file" "$rounds"
