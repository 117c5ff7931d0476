#!/usr/bin/env python3
"""Checks the game's own mix, recorded with --capture-audio from scripted runs (runs/*.jsonl): the
bedroom's call and lights-out scare, and a sighting and catch in the maze.

Each run is played four times, headless with the same seed: as it is, with the scares silenced,
with the creature's voice silenced, and with the scares, the creature and the dialogue silenced,
which leaves the bed (silent files of the same lengths, so that the run and its trace stay the
same). The mix is linear, so the differences give the scares alone and the creature alone. Then:
- every scare, over the first second after it starts, peaks at least 10 LU (momentary loudness)
  above the loudest the bed is under it in that second;
- the scares never mask the creature's voice for more than 0.5 s in a run: masked is a 100 ms step
  in which the creature would be heard but for the scares (its momentary loudness above -50 LUFS
  and above the bed's) and the scares are more than 3 LU louder than it.
Prints the figures of each run; exit 1 on a failure.

Needs FFmpeg and sox.

    tools/sounds/check_mix.py GAME_BINARY [CONTENT_FOLDER]
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

from loudness import group_of, loudness, momentary

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
RUNS = {  # name: (build index, seconds at most, input script)
    "bedroom_call": (2, 70, HERE / "runs" / "bedroom_call.jsonl"),
    "maze_catch": (3, 40, HERE / "runs" / "maze_catch.jsonl"),
}
SEED = 7
SCARE_OVER_BED_LU = 10.0
MASKING_LU = 3.0
HEARD_LUFS = -50.0
MASKED_AT_MOST_SECONDS = 0.5
STEP = 0.1


def silenced_content(content, folder, groups):
    """A content folder like CONTENT in which every sound of GROUPS plays silence."""
    folder.mkdir()
    for entry in content.iterdir():
        if entry.name != "sounds":
            (folder / entry.name).symlink_to(entry.resolve())
    sounds = folder / "sounds"
    sounds.mkdir()
    manifest = {s["name"]: s for s in json.loads((content / "sounds" / "manifest.json").read_text())["sounds"]}
    for entry in (content / "sounds").iterdir():
        sound = manifest.get(entry.stem)
        if sound and group_of(sound["name"]) in groups:
            subprocess.run(["sox", "-R", "-n", "-r", "48000", "-c", str(sound["channels"]), str(sounds / entry.name),
                            "trim", "0", str(sound["seconds"])], check=True)
        else:
            (sounds / entry.name).symlink_to(entry.resolve())
    return folder


def play(game, content, scene, seconds, script, folder, name):
    """Runs the game headless on SCRIPT; returns (the recorded mix, the trace's lines)."""
    wav, trace = folder / f"{name}.wav", folder / f"{name}.jsonl"
    subprocess.run([str(game), "--headless", "--scene", str(scene), "--seconds", str(seconds), "--seed", str(SEED),
                    "--ads", "nofill", "--prefs", str(folder / f"prefs-{name}"), "--content", str(content), "--input",
                    str(script), "--trace", str(trace), "--capture-audio", str(wav)], check=True,
                   capture_output=True)
    return wav, [json.loads(line) for line in trace.read_text().splitlines()]


def difference(a, b, out):
    subprocess.run(["sox", "-m", "-v", "1", str(a), "-v", "-1", str(b), "-e", "floating-point", str(out)], check=True)
    return out


def at(curve, t):
    """The curve's value at the step nearest T."""
    return curve[min(len(curve) - 1, max(0, round(t / STEP) - 1))][1]


def window(curve, start, end):
    return [m for t, m in curve if start < t <= end + 1e-6]


def check_run(game, content, folder, name):
    scene, seconds, script = RUNS[name]
    full, trace = play(game, content, scene, seconds, script, folder, name)
    renders = {"no-scares": {"scares"}, "no-creature": {"creature"}, "bed": {"scares", "creature", "dialogue"}}
    mixes, traces = {}, [trace]
    for part, groups in renders.items():
        variant = silenced_content(content, folder / f"{name}-{part}", groups)
        mixes[part], other = play(game, variant, scene, seconds, script, folder, f"{name}-{part}")
        traces.append(other)
    problems = []
    if any(other != trace for other in traces):
        problems.append(f"{name}: the runs with silenced sounds went otherwise; their mixes cannot be compared")
    scares = momentary(difference(full, mixes["no-scares"], folder / f"{name}-scares.wav"))
    creature = momentary(difference(full, mixes["no-creature"], folder / f"{name}-creature.wav"))
    bed = momentary(mixes["bed"])
    lufs, peak = loudness(full)
    print(f"{name}: the mix {lufs:.1f} LUFS integrated, sample peak {peak:.1f} dBFS, "
          f"{len(window(bed, 0, 1e9)) * STEP:.1f} s")
    for line in trace:
        if line["ev"] != "sound" or line["op"] == "stop" or group_of(line["clip"]) != "scares":
            continue
        t = line["t"]
        loudest = max(window(scares, t, t + 1.0))
        around = max(window(bed, t, t + 1.0))
        verdict = "ok" if loudest - around >= SCARE_OVER_BED_LU else "FAIL"
        print(f"  {verdict:4} {t:6.2f} s {line['clip']:18} scare {loudest:6.1f} LUFS, bed {around:6.1f} LUFS: "
              f"{loudest - around:+5.1f} LU")
        if verdict == "FAIL":
            problems.append(f"{name}: {line['clip']} at {t:.2f} s stands {loudest - around:.1f} LU over the bed, "
                            f"under {SCARE_OVER_BED_LU}")
    heard = [(t, m) for t, m in creature if m > max(HEARD_LUFS, at(bed, t))]
    masked = sum(STEP for t, m in heard if at(scares, t) - m > MASKING_LU)
    if heard:
        print(f"  creature heard over the bed {len(heard) * STEP:.1f} s, masked by the scares {masked:.1f} s")
    if masked > MASKED_AT_MOST_SECONDS:
        problems.append(f"{name}: the scares mask the creature's voice for {masked:.1f} s, over "
                        f"{MASKED_AT_MOST_SECONDS} s")
    return problems


def main(game, content, names):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="nc-mix-"))
    try:
        problems = [p for name in names for p in check_run(game, content, folder, name)]
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if problems:
        sys.exit("check_mix.py:\n  " + "\n  ".join(problems))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(pathlib.Path(sys.argv[1]).resolve(),
         pathlib.Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else ROOT / "content", list(RUNS))
