#!/usr/bin/env bash
# Makes the locales that the tests run the editor in, where the system lacks them:
# ru_RU.UTF-8 and en_US.UTF-8 (C.UTF-8 is built into Debian's C library). They are
# enabled in /etc/locale.gen and made by locale-gen from the sources of Debian's locales
# package (scripts/install-deps.sh test installs it), so a later locale-gen keeps them.
set -euo pipefail

wanted=(ru_RU.UTF-8 en_US.UTF-8)

has_locale() { [ "$(LC_ALL=$1 locale charmap 2>/dev/null)" = UTF-8 ]; }

missing=()
for name in "${wanted[@]}"; do
  has_locale "$name" || missing+=("$name")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Making locales: ${missing[*]}"
for name in "${missing[@]}"; do
  line="$name UTF-8"
  if grep -qx "# *$line" /etc/locale.gen; then
    $sudo sed -i "s/^# *$line\$/$line/" /etc/locale.gen
  elif ! grep -qx "$line" /etc/locale.gen; then
    echo "$line" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
done
$sudo locale-gen --keep-existing >/dev/null

for name in "${missing[@]}"; do
  has_locale "$name" || { echo "$0: locale-gen did not make $name" >&2; exit 1; }
done
