#!/bin/sh
# Plays the game in its window as a player would, through the X server's own input (XTEST):
# looks around, walks, interacts, opens and closes the pause menu, toggles the developer overlay,
# then ends the run with a TERM, as Ctrl-C would. Usage: drive-window.sh GAME [ARGS...]
set -eu
"$@" &
game=$!
# Focuses the game's window, trying for up to a minute: a slow machine may take seconds to open
# it, and a window found while SDL sets up its GL context may be gone a moment later.
focus() {
  for try in $(seq 1 120); do
    window=$(xdotool search --onlyvisible --pid "$game" --name Nightcall 2>/dev/null | tail -n 1 || true)
    if [ -n "$window" ] && timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null; then return 0; fi
    sleep 0.5
  done
  echo "drive-window: the game's window never took the focus" >&2
  kill -TERM "$game"
  exit 1
}
focus
sleep 3
focus  # the scene is loaded by now: the window that shows it has the focus
xdotool mousemove --window "$window" 160 90
sleep 0.5
for step in 1 2 3 4 5; do
  xdotool mousemove_relative -- 12 -4
  sleep 0.1
done
xdotool keydown w
sleep 1
xdotool keyup w
xdotool key e
sleep 0.5
xdotool keydown a keydown shift
sleep 0.6
xdotool keyup shift keyup a
xdotool key F3
sleep 0.5
xdotool key Escape
sleep 1
xdotool click 1
sleep 0.5
xdotool key Escape
sleep 1
xdotool key F3
sleep 0.5
kill -TERM "$game"
wait "$game"
