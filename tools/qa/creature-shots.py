#!/usr/bin/env python3
"""Offscreen screenshots of the creature and the player's body, as a player meets them, on OpenGL 3.3
and OpenGL ES 3.0, staged with QA input lines in the shipped scenes:

  far      the maze, 10 m down a corridor from it, in the fog (it walks on the spot)
  corner   5 m from it as it walks toward the player out of a side room
  chase    running at the player, 0.9 s after it sees them
  catch    the catch at arm's length, 0.2 s and 0.55 s into it (the death screen comes at 0.7 s)
  mirror   the bedroom mirror with the player's body

The creature stands at its first waypoint, cell (15, 15) of the maze; `walkSpeed` 0 keeps it there
(walking on the spot) until a shot needs it to move. Each run skips the maze's opening (9 s) and
its tutorial (three key presses), or the bedroom's (14 s).

Run: python3 tools/qa/creature-shots.py BUILD_DIR OUT_DIR   (e.g. build /work/shots/creature)
"""
import json
import os
import subprocess
import sys
import tempfile

MAZE, BEDROOM = 3, 2
CREATURE = [38.75, 0, 38.75]
STILL = [{"t": 0.0, "set": "NpcAI.walkSpeed", "value": 0}, {"t": 0.0, "set": "NpcAI.seeDistance", "value": 0}]
PAST_OPENING = [{"t": 10.9, "key": "e"}, {"t": 11.3, "key": "e"}, {"t": 11.7, "key": "e"}]


def look(at, yaw):
    return [{"t": 12.0, "teleport": at, "yaw": yaw}, {"t": 12.05, "face": "Creature/Armature/Hips/Spine/Chest"}]


def chase():
    return [{"t": 12.1, "set": "NpcAI.sprintSpeed", "value": 4.4}, {"t": 12.1, "set": "NpcAI.seeDistance", "value": 11}]


SHOTS = {
    "far": (MAZE, STILL + PAST_OPENING + look([28.75, 0, 38.75], 90), [12.6]),
    "corner": (MAZE, STILL + PAST_OPENING + look([38.75, 0, 33.75], 0), [12.6]),
    "chase": (MAZE, STILL + PAST_OPENING + look([28.75, 0, 38.75], 90) + chase(), [13.0]),
    "catch": (MAZE, STILL + PAST_OPENING + look([38.75, 0, 37.2], 0) + chase(), [12.3, 12.65]),
    "mirror": (BEDROOM, [{"t": 14.4, "teleport": [-0.75, 0, 1.3], "yaw": -90}], [15.0]),
}


def run(build, out, name, api):
    scene, lines, times = SHOTS[name]
    with tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False) as script:
        script.write("".join(json.dumps(line) + "\n" for line in lines))
    command = [os.path.join(build, "app", "nightcall"), "--offscreen", "--size", "1280x720", "--scene",
               str(scene), "--dt", "0.05", "--seconds", str(times[-1] + 0.1), "--input", script.name]
    if api == "gles":
        command.append("--gles")
    for i, t in enumerate(times):
        suffix = f"_{i + 1}" if len(times) > 1 else ""
        command += ["--screenshot", f"{t}:{os.path.join(out, f'{name}{suffix}_{api}.png')}"]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.unlink(script.name)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, out = sys.argv[1], sys.argv[2]
    names = sys.argv[3:] or list(SHOTS)
    os.makedirs(out, exist_ok=True)
    for name in names:
        for api in ("gl", "gles"):
            run(build, out, name, api)
            print(f"{name} ({api})")


if __name__ == "__main__":
    main()
