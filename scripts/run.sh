#!/usr/bin/env bash
# Builds the editor and starts it on the user's display. Installs what is missing first.
# Without a display it starts the editor on a virtual display (Xvfb), saves a screenshot
# of the main window after start-up, prints where, and keeps the editor running until
# Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."

editor=build/release/src/app/sonivert
screenshot="$PWD/build/release/screenshots/sonivert-main-window.png"

# The part that runs inside the virtual display that xvfb-run made.
if [ "${1:-}" = "--on-virtual-display" ]; then
  "$editor" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null; wait "$pid"; exit 0' INT TERM

  window=""
  for _ in $(seq 1 100); do
    window=$(xwininfo -name Sonivert 2>/dev/null | awk '/Window id:/ {print $4}') || true
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "The editor ended before its window showed." >&2; exit 1; }
    sleep 0.2
  done
  if [ -z "$window" ]; then
    echo "The editor's window did not show within 20 seconds." >&2
    kill "$pid"
    exit 1
  fi
  sleep 1  # the first paint
  mkdir -p "$(dirname "$screenshot")"
  import -window "$window" "$screenshot"
  echo "Screenshot of the main window: $screenshot"
  echo "The editor runs on the virtual display $DISPLAY. Press Ctrl+C to stop it."
  wait "$pid"
  exit
fi

./scripts/install-deps.sh build

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$editor"
fi

echo "No display: starting the editor on a virtual display."
./scripts/install-deps.sh headless
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  env QT_QPA_PLATFORM=xcb "$0" --on-virtual-display
