#!/bin/sh
# Plays the game in its window as a player would, through the X server's own input (XTEST):
# looks around, walks, interacts, opens and closes the pause menu, toggles the developer overlay,
# then ends the run with a TERM, as Ctrl-C would. Usage: drive-window.sh GAME [ARGS...]
set -eu
"$@" &
game=$!
# Generous waits: a slow machine may take seconds to open the window and load the scene.
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game" --name Nightcall | head -n 1)
xdotool windowfocus --sync "$window"
sleep 3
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
