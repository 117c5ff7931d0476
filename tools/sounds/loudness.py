"""Loudness as FFmpeg's ebur128 measures it: a file's integrated loudness and peak, and its
momentary loudness (400 ms windows) every 100 ms."""
import json
import pathlib
import re
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
LEVELS = json.loads((HERE / "levels.json").read_text())


def _ebur128(path):
    return subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", str(path), "-af", "ebur128=peak=sample",
                           "-f", "null", "-"], check=True, capture_output=True, text=True).stderr


def loudness(path):
    """(integrated loudness in LUFS, sample peak in dBFS)."""
    summary = _ebur128(path)
    summary = summary[summary.rindex("Summary:"):]
    lufs = re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", summary).group(1)
    peak = re.search(r"Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1)
    return float(lufs), float(peak)


def momentary(path):
    """[(seconds, momentary loudness in LUFS)], one every 100 ms; each covers the 400 ms before it."""
    return [(float(t), float(m)) for t, m in re.findall(r"t: *([\d.]+) .*?M: *(-?[\d.]+)", _ebur128(path))]


def group_of(name):
    return LEVELS["sounds"].get(name)


def target_range(name):
    """The (low, high) loudness in LUFS NAME's group asks for, or None."""
    group = group_of(name)
    return None if group is None else LEVELS["groups"][group].get("lufs")
