#!/usr/bin/env python3
"""Checks the sound library's levels: no sample at or above the ceiling in levels.json in any file,
each group's sounds at its integrated loudness, the whole library under 8 MB and the menu's loop at
least a minute long. Prints every sound's peak, loudness and length; exit 1 on a failure.

Needs FFmpeg.

    tools/sounds/check_levels.py [SOUNDS_FOLDER]
"""
import json
import pathlib
import sys

from loudness import LEVELS, group_of, loudness, target_range

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUDGET_BYTES = 8 * 1000 * 1000
MENU_LOOP_SECONDS = 60.0


def main(folder):
    problems = []
    sounds = json.loads((folder / "manifest.json").read_text())["sounds"]
    print(f"{'sound':20} {'group':9} {'peak dBFS':>9} {'LUFS':>6} {'seconds':>7}")
    for sound in sounds:
        name = sound["name"]
        lufs, peak = loudness(folder / sound["file"])
        print(f"{name:20} {group_of(name) or '-':9} {peak:9.1f} {lufs:6.1f} {sound['seconds']:7.2f}")
        if peak >= LEVELS["peakBelow"]:
            problems.append(f"{name}: a peak of {peak} dBFS, at or above {LEVELS['peakBelow']}")
        wanted = target_range(name)
        if wanted and not wanted[0] <= lufs <= wanted[1]:
            problems.append(f"{name}: {lufs} LUFS, outside its group's {wanted[0]} to {wanted[1]}")
    size = sum((folder / s["file"]).stat().st_size for s in sounds)
    print(f"{len(sounds)} sounds, {size / 1e6:.2f} MB")
    if size >= BUDGET_BYTES:
        problems.append(f"the library takes {size / 1e6:.2f} MB, over {BUDGET_BYTES / 1e6:.0f} MB")
    menu = next(s for s in sounds if s["name"] == "menu_music")
    if menu["seconds"] < MENU_LOOP_SECONDS:
        problems.append(f"menu_music loops after {menu['seconds']} s, under {MENU_LOOP_SECONDS:.0f} s")
    if problems:
        sys.exit("check_levels.py:\n  " + "\n  ".join(problems))


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "content" / "sounds")
