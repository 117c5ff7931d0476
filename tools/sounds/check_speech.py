#!/usr/bin/env python3
"""Checks that every spoken line of the sound library says its words: pocketsphinx transcribes each
voice file of voices.json, and a line passes when the recogniser heard, in order, at least 70 % of
the words its subtitle gives. Prints what it heard for each; exit 1 when a line fails.

Needs the Debian packages pocketsphinx, pocketsphinx-en-us and ffmpeg.

    tools/sounds/check_speech.py [SOUNDS_FOLDER]
"""
import pathlib
import subprocess
import sys
import tempfile

from lines import ROOT, VOICES, spoken_text, words

PASS_SHARE = 0.7


def transcribe(sound):
    """What pocketsphinx hears in SOUND, read at 16 kHz mono with half a second of quiet each side."""
    with tempfile.TemporaryDirectory(prefix="nc-speech-") as folder:
        wav = pathlib.Path(folder) / "line.wav"
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-i", str(sound), "-af",
                        "adelay=500,apad=pad_dur=0.5", "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le", str(wav)],
                       check=True)
        heard = subprocess.run(["pocketsphinx_continuous", "-infile", str(wav)], check=True, capture_output=True,
                               text=True).stdout
    return " ".join(heard.split())


def heard_in_order(said, heard):
    """How many of the words SAID the recogniser HEARD, in their order (a longest common subsequence)."""
    best = [[0] * (len(heard) + 1) for _ in range(len(said) + 1)]
    for i, s in enumerate(said):
        for j, h in enumerate(heard):
            best[i + 1][j + 1] = best[i][j] + 1 if s == h else max(best[i][j + 1], best[i + 1][j])
    return best[len(said)][len(heard)]


def main(folder):
    failed = []
    for name in sorted(VOICES):
        said = words(spoken_text(name))
        heard = transcribe(folder / f"{name}.ogg")
        share = heard_in_order(said, words(heard)) / len(said)
        verdict = "ok" if share >= PASS_SHARE else "FAIL"
        print(f"{verdict:4} {name}: {share:.0%} of \"{' '.join(said)}\"; heard \"{heard}\"")
        if share < PASS_SHARE:
            failed.append(name)
    if failed:
        sys.exit(f"check_speech.py: under {PASS_SHARE:.0%} of their words recognised: {', '.join(failed)}")


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "content" / "sounds")
