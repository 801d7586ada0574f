#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev googletest
  qt6-base-dev qt6-base-dev-tools libgl-dev
)
# A virtual display for the editor on a machine without one, and the tools that find
# its window and take a screenshot.
headless_packages=(
  xvfb xauth x11-utils imagemagick
)
# sox makes the tones of high sample rates that the Ogg reading is checked on;
# xdotool drives the editor started as a program on the virtual display;
# desktop-file-utils checks its desktop entry; locales holds the sources of the locales
# that scripts/install-locales.sh makes; flac and opus-tools make and check the FLAC and
# Ogg Opus files; eyed3, python3-taglib (TagLib) and id3v2 (id3lib) tag MP3 files and
# read back what a save kept, beside mutagen and ffprobe.
test_packages=(
  lame vorbis-tools flac opus-tools ffmpeg mpg123 sox python3 python3-mutagen libimage-exiftool-perl
  eyed3 python3-taglib id3v2
  "${headless_packages[@]}"
  xdotool desktop-file-utils locales
  clang libclang-rt-14-dev llvm
)
# kid3-cli is a rival of the group write in the benchmark of in-place saves, and so is
# flac's metaflac; flac and opus-tools make FLAC and Ogg Opus files of the corpora.
bench_packages=(
  lame vorbis-tools flac opus-tools python3 python3-mutagen
  libtag1-dev valgrind hyperfine kid3-cli
)

wanted=("${build_packages[@]}")
case "${1:-all}" in
  build) ;;
  headless) wanted+=("${headless_packages[@]}") ;;
  test) wanted+=("${test_packages[@]}") ;;
  bench) wanted+=("${bench_packages[@]}") ;;
  all) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: $0 [build|headless|test|bench|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
