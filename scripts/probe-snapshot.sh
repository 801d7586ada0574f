#!/usr/bin/env bash
# Writes what tagprobe reads from every sample file and the bytes that a set of saves
# leaves, into a folder, so that two builds can be compared with `diff -r`:
#
#   ./scripts/probe-snapshot.sh TAGPROBE OUTDIR
#
# OUTDIR/read/<file>.json   tagprobe's JSON of each file under tests/data/realworld,
#                           under code pages 1252 and 1251, and of each kept fuzz input
#                           under tests/data/fuzz under code page 1252
# OUTDIR/save/<file>.<kind> the file after `tagprobe --save <kind>` with a fixed set of
#                           fields (v1 and v2 on MP3 and tag-only files, ogg on Ogg
#                           files), followed by the JSON the save printed and its exit code
set -euo pipefail

tagprobe=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")/.." && pwd)
samples="$here/tests/data/realworld"

rm -rf "$out"
mkdir -p "$out/read" "$out/save"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A saved copy, then what tagprobe printed and its exit code.
save() {
  local kind=$1 source=$2 name=$3
  shift 3
  local copy="$work/$name"
  cp "$source" "$copy"
  local status=0
  (cd "$work" && "$tagprobe" --save "$kind" "$name" "$@") >"$work/printed" 2>&1 || status=$?
  { cat "$copy"; cat "$work/printed"; echo "exit $status"; } >"$out/save/$name.$kind"
  rm -f "$copy"
}

cd "$samples"
for file in */*; do
  [ -f "$file" ] || continue
  [ "${file##*.}" = md ] && continue
  flat=${file//\//__}
  for codepage in 1252 1251; do
    (cd "$samples" && "$tagprobe" --codepage "$codepage" "$file") >"$out/read/$flat.$codepage.json"
  done
  case "$file" in
    *.ogg | *.oga)
      save ogg "$samples/$file" "$flat" 'Title=Snapshot Ǆ' 'Date=2001' Track=7
      save ogg "$samples/$file" "$flat.empty" ;;
    *)
      save v2 "$samples/$file" "$flat" 'Title=Snapshot Ǆ' 'Year=2001' Track=7 'Comment=Kept?'
      save v2 "$samples/$file" "$flat.empty"
      save v1 "$samples/$file" "$flat" 'Title=Snapshot' GenreID=17 Track=3 ;;
  esac
done
cd "$here/tests/data/fuzz"
for file in */*; do
  [ -f "$file" ] || continue
  flat=fuzz__${file//\//__}
  "$tagprobe" "$file" >"$out/read/$flat.json" 2>&1 || true
done
echo "Snapshot of $(ls "$out/read" | wc -l) readings and $(ls "$out/save" | wc -l) saves in $out"
