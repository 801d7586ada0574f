#!/usr/bin/env bash
# Builds the editor and starts it on the user's display. Installs what is missing first.
# Without a display it starts the editor on a virtual display (Xvfb), saves a screenshot
# of the main window after start-up, prints where, and keeps the editor running until
# Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh build

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONIVERT_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"

editor=build/release/src/app/sonivert

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$editor"
fi

echo "No display: starting the editor on a virtual display."
./scripts/install-deps.sh headless

screenshot="$PWD/build/release/screenshots/sonivert-main-window.png"
runtime=$(mktemp -d)
editor_pid=""
xvfb_pid=""

# Ends the editor, then the server, and removes the cookie.
stop() {
  local status=$1
  trap - INT TERM EXIT
  for pid in $editor_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$runtime"
  exit "$status"
}
trap 'stop $?' EXIT
trap 'stop 0' INT TERM

# A free display number, and a cookie so that only this user's programs reach it.
number=99
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
  number=$((number + 1))
done
export DISPLAY=":$number"
export XAUTHORITY="$runtime/Xauthority"
touch "$XAUTHORITY"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime}"
xauth -q add "$DISPLAY" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"

# Its own session keeps Ctrl+C from reaching the server before the editor has ended.
setsid Xvfb "$DISPLAY" -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp \
  >"$runtime/Xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$runtime/Xvfb.log" >&2; exit 1; }
  sleep 0.1
done

QT_QPA_PLATFORM=xcb "$editor" &
editor_pid=$!

window=""
for _ in $(seq 1 100); do
  window=$(xwininfo -name Sonivert 2>/dev/null | awk '/Window id:/ {print $4}') || true
  [ -n "$window" ] && break
  kill -0 "$editor_pid" 2>/dev/null || { echo "The editor ended before its window showed." >&2; exit 1; }
  sleep 0.2
done
[ -n "$window" ] || { echo "The editor's window did not show within 20 seconds." >&2; exit 1; }
sleep 1  # the first paint

mkdir -p "$(dirname "$screenshot")"
import -window "$window" "$screenshot"
echo "Screenshot of the main window: $screenshot"
echo "The editor runs on the virtual display $DISPLAY. Press Ctrl+C to stop it."
wait "$editor_pid" || true
