#!/usr/bin/env bash
# Installs what is missing, builds with all cores and starts the game with the given options.
# With --web it builds the browser version instead and serves it (docs/web.md).
# Without a display it runs offscreen and takes a screenshot, so that it always shows something.
set -euo pipefail
cd "$(dirname "$0")"
# ./run.sh --web [PORT]: the browser build (docs/web.md), served on 127.0.0.1.
if [ "${1:-}" = "--web" ]; then
  tools/web/build-game >&2
  exec tools/web/serve.py build-web "${2:-8080}"
fi
# Set-up and build talk on standard error, so that "--trace -" output on standard output stays clean.
tools/install-deps >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target nightcall >&2
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; playing a short tour offscreen with screenshots in build/screenshots/"
  mkdir -p build/screenshots
  # The intro, the warning, the boot's interstitial, the title and the main menu, then the Play
  # button through the loading screen into the bedroom: waking up at night, and the room when the
  # player gets up.
  exec build/app/nightcall --offscreen --input tools/offscreen-tour.jsonl --seconds 36.6 \
    --screenshot 3:build/screenshots/intro.png --screenshot 7.5:build/screenshots/warning.png \
    --screenshot 12.5:build/screenshots/ad.png --screenshot 16.4:build/screenshots/title.png \
    --screenshot 18.6:build/screenshots/menu.png --screenshot 23.6:build/screenshots/bedroom-waking.png \
    --screenshot 29.6:build/screenshots/bedroom.png --screenshot 36.1:build/screenshots/bedroom-hint.png
fi
exec build/app/nightcall "$@"
