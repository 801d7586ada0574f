#!/usr/bin/env bash
# Times ID3v2 saves of one changed field (the year) into copies of two files tagged by
# mutagen (version 2.3: title, artist, album, track, date, a comment, a comment with a
# description, a picture): one whose tag of 4096 bytes has room, so that every save
# writes in place, and one with a picture of 60 KB and no padding: its first save
# rebuilds the file with 4096 bytes of padding, and every later save writes the tag over
# in place through the undo journal. The large tags run once more with fsync made a
# no-op (peers/no_fsync.c through LD_PRELOAD), as the flushes weigh most in them and
# vary most on a shared disk.
#
#   bench/run_save_bench.sh [COUNT] [ROUNDS]      (defaults: 2000 copies each, 7 rounds)
#
# SAVE_BENCH=path/to/save_bench runs another build of the driver instead of building
# this one, say one built from an earlier commit, for a figure before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-2000}
rounds=${2:-7}

bench=${SAVE_BENCH:-}
if [ -z "$bench" ]; then
  ./scripts/install-deps.sh test  # mutagen tags the files
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_BENCH=ON \
    -DSONIVERT_BUILD_TESTS=OFF >/dev/null
  cmake --build build/bench -j 2 --target save_bench
  bench=build/bench/bench/save_bench
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/sonivert-save-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$count" <<'PYTHON'
import os, shutil, sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TDRC, COMM, APIC
work, count = sys.argv[1], int(sys.argv[2])
audio = bytes((i * 31) % 251 for i in range(20000))

def tagged(path, picture, padding):
    with open(path, "wb") as f:
        f.write(audio)
    tag = ID3()
    tag.add(TIT2(encoding=1, text="A title"))
    tag.add(TPE1(encoding=1, text="An artist"))
    tag.add(TALB(encoding=1, text="An album"))
    tag.add(TRCK(encoding=0, text="3/12"))
    tag.add(TDRC(encoding=0, text="2004-05-01"))
    tag.add(COMM(encoding=1, lang="eng", desc="", text="A comment"))
    tag.add(COMM(encoding=0, lang="eng", desc="iTunNORM", text=" 0000044E 00000061 00009B67"))
    tag.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="",
                 data=bytes((i * 7) % 256 for i in range(picture))))
    tag.save(path, v1=0, v2_version=3, padding=lambda info: padding)

for kind, picture in (("in-place", 2000), ("rebuilt", 60000)):
    folder = os.path.join(work, kind)
    os.mkdir(folder)
    source = os.path.join(work, kind + ".mp3")
    tagged(source, picture, 0)
    if kind == "in-place":  # pad the tag to 4096 bytes
        tagged(source, picture, 4096 - ID3(source).size)
    names = []
    for i in range(count):
        names.append(os.path.join(folder, "%05d.mp3" % i))
        shutil.copyfile(source, names[-1])
    with open(os.path.join(work, kind + ".txt"), "w") as f:
        f.write("\n".join(names) + "\n")
PYTHON
sync

cc -shared -fPIC -O2 bench/peers/no_fsync.c -o "$work/no_fsync.so"

echo "== in place"
"$bench" "$rounds" "$work/in-place.txt"
echo "== large tag: rebuilt in the first round, then through the undo journal"
"$bench" "$rounds" "$work/rebuilt.txt"
echo "== large tag, no fsync"
LD_PRELOAD="$work/no_fsync.so" "$bench" "$rounds" "$work/rebuilt.txt"
