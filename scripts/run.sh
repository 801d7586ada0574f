#!/usr/bin/env bash
# Builds the editor and starts it. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh build

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"

editor=build/release/src/app/sonivert
if [ ! -x "$editor" ]; then
  echo "The editor is not there yet: the format library and tagprobe are built in build/release."
  exit 0
fi
exec "$editor"
