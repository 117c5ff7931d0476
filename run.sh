#!/usr/bin/env bash
# Installs what is missing, builds with all cores and starts the game with the given options.
# Without a display it runs offscreen and takes a screenshot, so that it always shows something.
set -euo pipefail
cd "$(dirname "$0")"
# Set-up and build talk on standard error, so that "--trace -" output on standard output stays clean.
tools/install-deps >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target nightcall >&2
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; running offscreen for 10 s with screenshots in build/screenshots/"
  mkdir -p build/screenshots
  exec build/app/nightcall --offscreen --seconds 10 --screenshot 3:build/screenshots/boot.png \
    --screenshot 9:build/screenshots/later.png
fi
exec build/app/nightcall "$@"
