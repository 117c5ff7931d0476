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
  echo "run.sh: no display; playing a short tour offscreen with screenshots in build/screenshots/"
  mkdir -p build/screenshots
  # The intro, the main menu, then the Play button through the loading screen into the maze: the
  # fall, the corridor, the tutorial and a few steps.
  exec build/app/nightcall --offscreen --input tools/offscreen-tour.jsonl --seconds 22.5 \
    --screenshot 3:build/screenshots/intro.png --screenshot 8.5:build/screenshots/menu.png \
    --screenshot 12:build/screenshots/maze-fall.png --screenshot 19:build/screenshots/maze.png \
    --screenshot 20.3:build/screenshots/maze-tutorial.png --screenshot 22.4:build/screenshots/maze-walk.png
fi
exec build/app/nightcall "$@"
