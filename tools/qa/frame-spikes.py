#!/usr/bin/env python3
"""Frame spikes: runs every scene of the catalogue offscreen for a while on OpenGL 3.3 and on OpenGL
ES 3.0 and prints, per scene and API, the median frame time, the slowest frame after each scene's
first and their ratio, and the slowest scene start apart (a switch and the new scene's first drawing,
which is its load's work). A ratio above the limit (3 by default) means some frame drew state for the first time
(a shader, a target, a texture) that the scene's load should have made.

Each run starts from an empty preferences folder, so at the default quality (ultra); the game's own
--stats figures are the source.

Run: python3 tools/qa/frame-spikes.py NIGHTCALL [--seconds S] [--size WxH] [--limit R] [--runs N]
     (e.g. build-release/app/nightcall; N runs per case, the worst kept: the machine may be shared)
Exits 1 when a ratio is above the limit.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

MEDIAN = re.compile(r"render: frame time median ([0-9.]+) ms")
SLOWEST = re.compile(r"render: slowest frame after each scene's first ([0-9.]+) ms \(frame (\d+)\); "
                     r"slowest scene start ([0-9.]+) ms")


def scenes():
    with open(os.path.join(ROOT, "content", "scenes", "catalogue.json")) as f:
        return [(s["index"], s["name"]) for s in json.load(f)["scenes"]]


def measure(binary, index, gles, seconds, size):
    with tempfile.TemporaryDirectory() as prefs:
        command = [binary, "--offscreen", "--size", size, "--scene", str(index), "--seconds", str(seconds),
                   "--prefs", prefs, "--stats"] + (["--gles"] if gles else [])
        run = subprocess.run(command, capture_output=True, text=True, timeout=600)
    median, slowest = MEDIAN.search(run.stdout), SLOWEST.search(run.stdout)
    if run.returncode != 0 or not median or not slowest:
        sys.exit("frame-spikes: %s failed (exit %d):\n%s%s" % (" ".join(command), run.returncode,
                                                               run.stdout, run.stderr))
    return float(median.group(1)), float(slowest.group(1)), int(slowest.group(2)), float(slowest.group(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("nightcall")
    parser.add_argument("--seconds", type=float, default=15.0)
    parser.add_argument("--size", default="1280x720")
    parser.add_argument("--limit", type=float, default=3.0)
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()

    print("%-10s %-6s %10s %10s %7s %6s %10s" % ("scene", "api", "median ms", "max ms", "max/med", "frame",
                                                "start ms"))
    worst = 0.0
    for index, name in scenes():
        for gles in (False, True):
            results = [measure(args.nightcall, index, gles, args.seconds, args.size) for _ in range(args.runs)]
            median, slowest, frame, start = max(results, key=lambda r: r[1] / max(r[0], 1e-6))
            ratio = slowest / max(median, 1e-6)
            worst = max(worst, ratio)
            print("%-10s %-6s %10.2f %10.2f %7.2f %6d %10.2f%s" % (
                name, "gles" if gles else "gl33", median, slowest, ratio, frame, start,
                "  over" if ratio > args.limit else ""), flush=True)
    print("worst max/median %.2f (limit %.1f)" % (worst, args.limit))
    return 1 if worst > args.limit else 0


if __name__ == "__main__":
    sys.exit(main())
