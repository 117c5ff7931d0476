#!/usr/bin/env python3
"""Makes the game's whole sound library into content/sounds/ (OGG Vorbis) with manifest.json.

Every sound is made here from nothing. The designed sounds (scares, the creature's voice, the door's
creak, the rain, the two scores) are Csound orchestras and scores in csound/; the small events
(knocks, steps, ticks, phone tones, thunder) are drawn sample by sample with a seeded random source;
festival's HTS voice speaks the lines that voices.json lists, word for word as their subtitles
read. sox filters, reverberates and encodes; FFmpeg's ebur128 measures, and every sound is brought
to its group's loudness in levels.json with its peaks under the ceiling there. Csound's seeds are
fixed in its orchestras and sox runs repeatably, so the same run always makes the same files.

Content tools it needs (Debian packages; none is needed to build, run or test the game):
    python3 sox libsox-fmt-all csound festival festvox-us-slt-hts ffmpeg

    tools/sounds/generate.py            all sounds
    tools/sounds/generate.py thunder1   only the named ones (the manifest is rewritten from disk)
"""
import json
import math
import pathlib
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

from lines import VOICES, spoken_text
from loudness import LEVELS, group_of, loudness, target_range

RATE = 48000
HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
OUT = ROOT / "content" / "sounds"
QUALITY = 4  # Vorbis quality: the whole library stays well under its 8 MB
TMP = pathlib.Path(tempfile.mkdtemp(prefix="nc-sounds-"))
TAU = 2.0 * math.pi


# ---- plumbing ---------------------------------------------------------------------------------

def sox(*args):
    subprocess.run(["sox", "-R", "-V1", *map(str, args)], check=True)


def tmp(name):
    return TMP / f"{name}.wav"


def write(path, *channels):
    """Writes float channels (-1..1) as 16-bit WAV; a mono signal is one channel."""
    n = max(len(c) for c in channels)
    frames = bytearray()
    for i in range(n):
        for c in channels:
            v = c[i] if i < len(c) else 0.0
            frames += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
    with wave.open(str(path), "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return path


def read(path):
    with wave.open(str(path), "rb") as w:
        ch, n = w.getnchannels(), w.getnframes()
        data = struct.unpack(f"<{n * ch}h", w.readframes(n))
    return [[data[i] / 32768.0 for i in range(c, len(data), ch)] for c in range(ch)]


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def add(dst, src, at=0.0, gain=1.0):
    start = int(at * RATE)
    if start + len(src) > len(dst):
        dst.extend([0.0] * (start + len(src) - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain


def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def brown(rng, seconds, leak=0.995):
    out, y = [], 0.0
    for _ in range(int(seconds * RATE)):
        y = leak * y + rng.uniform(-1.0, 1.0) * 0.1
        out.append(y)
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


def decay(signal, tau, attack=0.002):
    a = max(1, int(attack * RATE))
    return [v * (min(1.0, i / a)) * math.exp(-i / (tau * RATE)) for i, v in enumerate(signal)]


def resonator(signal, freq, q):
    """Two-pole band-pass: the ring of wood, glass or a body struck by `signal`."""
    w = TAU * freq / RATE
    alpha = math.sin(w) / (2.0 * q)
    b0, a1, a2 = alpha, -2.0 * math.cos(w), 1.0 - alpha
    a0 = 1.0 + alpha
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for x in signal:
        y = (b0 * x - b0 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def sine(freq, seconds, amp=1.0, phase=0.0):
    return [amp * math.sin(TAU * freq * i / RATE + phase) for i in range(int(seconds * RATE))]


def glide(f0, f1, seconds, amp=1.0, wave_shape="sine", vibrato=0.0, vib_rate=5.0):
    """A sine or saw sliding from f0 to f1 (exponentially), with optional vibrato (in semitones)."""
    n, out, ph = int(seconds * RATE), [], 0.0
    for i in range(n):
        t = i / max(1, n - 1)
        f = f0 * (f1 / f0) ** t * 2 ** (vibrato * math.sin(TAU * vib_rate * i / RATE) / 12.0)
        ph += f / RATE
        p = ph % 1.0
        if wave_shape == "sine":
            out.append(amp * math.sin(TAU * p))
        else:  # "saw"
            out.append(amp * (2.0 * p - 1.0))
    return out


def envelope(signal, points):
    """Piecewise-linear gain over time: [(seconds, gain), ...]."""
    out = []
    for i, v in enumerate(signal):
        t = i / RATE
        for (t0, g0), (t1, g1) in zip(points, points[1:]):
            if t0 <= t <= t1:
                g = g0 + (g1 - g0) * (t - t0) / max(t1 - t0, 1e-9)
                break
        else:
            g = points[-1][1] if t > points[-1][0] else points[0][1]
        out.append(v * g)
    return out


def loop_crossfade(channels, fade):
    """Folds the last `fade` seconds over the start so the file loops without a seam."""
    n = int(fade * RATE)
    out = []
    for c in channels:
        body = c[:-n]
        for i in range(n):
            g = i / n
            body[i] = body[i] * g + c[len(c) - n + i] * (1.0 - g)
        out.append(body)
    return out


def finish(name, src, effects=(), peak=-1.0):
    """Runs sox effects on `src`, normalises to `peak` dBFS (at most -1.5) and publishes it as NAME."""
    mid = tmp(name + "-done")
    sox(src, "-b", 16, "-t", "wavpcm", mid, *effects, "gain", "-n", min(peak, -1.5))
    return publish(name, mid)


def finish_loop(name, src, effects=(), peak=-1.0, fade=1.0):
    """As finish, for a loop: the effects' tails are folded over the start."""
    mid = tmp(name + "-fx")
    sox(src, "-b", 16, "-t", "wavpcm", mid, *effects, "gain", "-n", "-1")
    folded = tmp(name + "-loop")
    write(folded, *loop_crossfade(read(mid), fade))
    return finish(name, folded, (), peak)


# ---- loudness -----------------------------------------------------------------------------------

def target_of(name):
    """The loudness NAME's group aims at (its "target", else the middle of its range), or None."""
    wanted = target_range(name)
    if wanted is None:
        return None
    return LEVELS["groups"][group_of(name)].get("target", sum(wanted) / 2.0)


def encode(src, dst, gain):
    """Gain, then a limiter holding peaks 1 dB under the ceiling, then Vorbis."""
    limit = 10 ** ((LEVELS["peakBelow"] - 1.0) / 20.0)
    limited = tmp(dst.stem + "-limited")
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-bitexact", "-i", str(src), "-af",
                    f"volume={gain:.3f}dB,alimiter=limit={limit:.4f}:attack=1:release=60:level=false",
                    "-c:a", "pcm_f32le", "-bitexact", str(limited)], check=True)
    sox(limited, "-C", QUALITY, dst)


def publish(name, src):
    """Encodes content/sounds/NAME.ogg at its group's loudness, every peak under the ceiling (the
    encoder's overshoot is measured on the file and taken back)."""
    dst = OUT / f"{name}.ogg"
    target = target_of(name)
    gain = 0.0 if target is None else target - loudness(src)[0]
    for _ in range(6):
        encode(src, dst, gain)
        lufs, peak = loudness(dst)
        over = peak - (LEVELS["peakBelow"] - 0.3)
        off = 0.0 if target is None else target - lufs
        if over <= 0.0 and abs(off) <= 0.3:
            return dst
        gain += -over - 0.1 if over > 0.0 else off
    sys.exit(f"generate.py: {name}: cannot reach {target} LUFS with peaks under {LEVELS['peakBelow']} dBFS")


ROOM = ["reverb", "30", "60", "35", "80", "4"]           # a small furnished room
HALL = ["reverb", "70", "40", "90", "100", "20"]         # a big hard space
PHONE = ["overdrive", "6", "8", "sinc", "400-3400"]  # a small speaker on a telephone line


# ---- weather and rooms ------------------------------------------------------------------------

def thunder(index):
    rng = random.Random(100 + index)
    length = [7.5, 9.0, 6.5, 8.0][index - 1]
    rumble = brown(rng, length, 0.998)
    swells = []
    t = 0.0 if index != 3 else 0.6  # the third is distant: it rolls in without a crack
    while t < length * 0.6:
        swells.append((t, rng.uniform(0.4, 1.0), rng.uniform(0.6, 2.2)))
        t += rng.uniform(0.3, 1.4)
    gain = [0.0] * len(rumble)
    for start, height, tau in swells:
        s = int(start * RATE)
        for i in range(s, len(gain)):
            x = (i - s) / RATE
            gain[i] += height * min(1.0, x / 0.08) * math.exp(-x / tau)
    body = [v * g for v, g in zip(rumble, gain)]
    src = write(tmp(f"thunder{index}-body"), body)
    low = tmp(f"thunder{index}-low")
    sox(src, low, "lowpass", [320, 260, 160, 220][index - 1], "lowpass", 400, "bass", "+6", "gain", "-n", "-3")
    parts = [low]
    if index != 3:
        crack = decay(noise(rng, 0.6), 0.12, 0.004)
        crack = [v * (1.0 + 0.8 * math.sin(TAU * 23 * i / RATE)) for i, v in enumerate(crack)]
        crack_file = tmp(f"thunder{index}-crack")
        sox(write(tmp(f"thunder{index}-crack0"), crack), crack_file, "highpass", 700, "lowpass", 5000,
            "pad", rng.uniform(0.02, 0.1), "gain", "-n", "-6")
        parts.append(crack_file)
    mixed = tmp(f"thunder{index}-mix")
    sox("-m", *parts, mixed) if len(parts) > 1 else shutil.copy(low, mixed)
    finish(f"thunder{index}", mixed, ["reverb", "80", "50", "100", "100", "30", "fade", "q", "0.01", length, "1.5"])


def room_tone():
    mix = tmp("room-tone")
    sox("-n", "-r", RATE, "-c", 2, mix, "synth", 16, "brownnoise", "lowpass", 300, "tremolo", 0.07, 30,
        "gain", "-n", "-6")
    finish_loop("room_tone", mix, ["highpass", 30], peak=-14.0, fade=1.5)


def fluorescent_hum():
    rng = random.Random(11)
    length = 8.0
    hum = silence(length)
    for harmonic, amp in [(100, 0.5), (200, 0.35), (300, 0.15), (400, 0.08), (600, 0.05)]:
        add(hum, sine(harmonic, length, amp))
    buzz = tmp("hum-buzz")
    sox("-n", "-r", RATE, "-c", 1, buzz, "synth", length, "sawtooth", 100, "bandpass", 3000, 1500, "gain", "-n",
        "-24")
    flicker = [1.0] * len(hum)
    for _ in range(6):
        s = int(rng.uniform(0.5, length - 0.5) * RATE)
        for i in range(s, min(len(flicker), s + int(rng.uniform(0.03, 0.2) * RATE))):
            flicker[i] = rng.uniform(0.3, 0.8)
    hum = [v * f for v, f in zip(hum, flicker)]
    mix = tmp("hum-mix")
    sox("-m", write(tmp("hum-tone"), hum), buzz, mix)
    finish_loop("fluorescent_hum", mix, ["highpass", 60], peak=-6.0, fade=0.5)


def maze_atmosphere():
    rng = random.Random(12)
    length = 20.0
    drone = tmp("atmo-drone")
    sox("-n", "-r", RATE, "-c", 2, drone, "synth", length, "sine", 55, "sine", 55.7, "tremolo", 0.1, 40,
        "gain", "-n", "-9")
    wind = tmp("atmo-wind")
    sox("-n", "-r", RATE, "-c", 2, wind, "synth", length, "pinknoise", "bandpass", 500, 300, "tremolo", 0.05,
        60, "gain", "-n", "-16")
    creaks = silence(length)
    for _ in range(4):
        at = rng.uniform(1.0, length - 3.0)
        creak = glide(rng.uniform(180, 260), rng.uniform(140, 200), rng.uniform(0.6, 1.2), 0.3, "saw")
        creak = envelope(creak, [(0, 0), (0.1, 1), (len(creak) / RATE - 0.1, 1), (len(creak) / RATE, 0)])
        add(creaks, resonator(creak, 900, 3.0), at, 0.25)
    creak_file = write(tmp("atmo-creaks"), creaks, creaks)
    mix = tmp("atmo-mix")
    sox("-m", drone, wind, creak_file, mix)
    finish_loop("maze_atmosphere", mix, HALL, peak=-6.0, fade=2.0)


# ---- steps, doors, things -----------------------------------------------------------------------

def footstep(surface, index):
    rng = random.Random(200 + index * 7 + len(surface))
    length = 0.45
    step = silence(length)
    heel = rng.uniform(0.0, 0.01)
    toe = heel + rng.uniform(0.07, 0.11)
    if surface == "carpet":
        for at, gain in [(heel, 1.0), (toe, 0.6)]:
            thud = decay(noise(rng, 0.12), 0.025, 0.006)
            add(step, resonator(thud, rng.uniform(90, 140), 1.2), at, gain * 4.0)
            add(step, resonator(decay(noise(rng, 0.1), 0.03, 0.01), 2400, 0.8), at, gain * 0.15)
        effects = ["lowpass", 2500, *ROOM]
    elif surface == "wood":
        for at, gain in [(heel, 1.0), (toe, 0.7)]:
            hit = decay(noise(rng, 0.25), 0.004, 0.001)
            ring = [a + b for a, b in zip(resonator(hit, rng.uniform(180, 240), 8.0),
                                          resonator(hit, rng.uniform(550, 750), 12.0))]
            add(step, ring, at, gain * 6.0)
        effects = ["lowpass", 5000, *ROOM]
    else:  # tile
        for at, gain in [(heel, 1.0), (toe, 0.5)]:
            click = decay(noise(rng, 0.15), 0.002, 0.0003)
            ring = [a + b for a, b in zip(resonator(click, rng.uniform(2200, 3200), 25.0),
                                          resonator(click, rng.uniform(120, 160), 3.0))]
            add(step, ring, at, gain * 5.0)
        effects = ["highpass", 80, "reverb", "40", "30", "40", "60", "2"]
    finish(f"footstep_{surface}{index}", write(tmp(f"step-{surface}{index}"), step), effects, peak=-3.0)


def door_knock():
    rng = random.Random(21)
    knocks = silence(4.0)
    for at in [0.0, 0.28, 0.56, 2.0, 2.22]:
        hit = decay(noise(rng, 0.3), 0.003, 0.0008)
        body = [a + b for a, b in zip(resonator(hit, rng.uniform(140, 170), 6.0),
                                      resonator(hit, rng.uniform(380, 440), 10.0))]
        add(knocks, body, at + rng.uniform(-0.01, 0.01), rng.uniform(5.0, 7.0))
    finish("door_knock", write(tmp("knock"), knocks), ["lowpass", 3000, *ROOM], peak=-1.0)


def door_slam():
    """A heavy steel door thrown shut: the boom of the leaf, the latch, the frame ringing, a rattle."""
    rng = random.Random(23)
    slam = silence(3.2)
    hit = decay(noise(rng, 0.5), 0.012, 0.001)
    add(slam, resonator(hit, 55, 1.5), 0.0, 14.0)
    add(slam, resonator(hit, 95, 2.0), 0.0, 8.0)
    for freq, q, gain in [(410, 30.0, 1.4), (1130, 45.0, 0.8), (2270, 60.0, 0.4)]:
        ring = resonator(decay(noise(rng, 2.5), 0.6, 0.001), freq, q)
        add(slam, envelope(ring, [(0, 1), (2.5, 0)]), 0.005, gain)
    add(slam, resonator(decay(noise(rng, 0.1), 0.004, 0.0005), 2900, 10.0), 0.03, 3.0)
    for i in range(5):
        add(slam, resonator(decay(noise(rng, 0.08), 0.006, 0.0005), rng.uniform(1500, 2400), 8.0),
            0.12 + 0.07 * i + rng.uniform(-0.01, 0.01), 1.2 * 0.6 ** i)
    finish("door_slam", write(tmp("door-slam"), slam), ["highpass", 35, *HALL], peak=-0.5)


def click(name, freqs, gap, tau, peak=-3.0, effects=()):
    rng = random.Random(len(name) * 31)
    sig = silence(0.2)
    for k, f in enumerate(freqs):
        hit = decay(noise(rng, 0.08), 0.0015, 0.0002)
        add(sig, resonator(hit, f, 18.0), 0.005 + k * gap, 4.0)
    finish(name, write(tmp(name), decay(sig, tau, 0.0)), [*effects, "fade", "0", "0.2", "0.03"], peak=peak)


def heartbeat():
    beat = silence(1.6)
    for at, amp in [(0.0, 1.0), (0.28, 0.7), (0.8, 1.0), (1.08, 0.7)]:
        thump = decay(glide(70, 38, 0.25, 1.0), 0.06, 0.008)
        add(beat, thump, at, amp)
    finish("heartbeat", write(tmp("heart"), beat), ["lowpass", 180, "bass", "+4"], peak=-1.0)


def breath(name, cycles, peak, seed):
    """cycles: [(inhale seconds, exhale seconds, pause, loudness, shake)]"""
    rng = random.Random(seed)
    sig = []
    for inhale, exhale, pause, loud, shake in cycles:
        for seconds, centre, g in [(inhale, 1300.0, 0.7), (exhale, 800.0, 1.0)]:
            part = resonator(noise(rng, seconds), centre * rng.uniform(0.9, 1.1), 1.5)
            n = len(part)
            part = [v * g * loud * math.sin(math.pi * i / n) ** 1.5 *
                    (1.0 + shake * math.sin(TAU * 9.0 * i / RATE + rng.random())) for i, v in enumerate(part)]
            sig += part
        sig += silence(pause)
    finish(name, write(tmp(name), sig), ["highpass", 150, "lowpass", 5000, *ROOM], peak=peak)


def notebook_write():
    rng = random.Random(31)
    sig = silence(2.2)
    t = 0.05
    while t < 2.0:
        stroke = rng.uniform(0.07, 0.22)
        scratch = resonator(noise(rng, stroke), rng.uniform(3500, 5500), 1.0)
        n = len(scratch)
        scratch = [v * math.sin(math.pi * i / n) * (0.6 + 0.4 * math.sin(TAU * 30 * i / RATE)) for i, v in
                   enumerate(scratch)]
        add(sig, scratch, t, rng.uniform(0.5, 1.0))
        t += stroke + rng.uniform(0.02, 0.12)
    finish("notebook_write", write(tmp("write"), sig), ["highpass", 1500, *ROOM], peak=-4.0)


def clock_tick():
    rng = random.Random(41)
    sig = silence(2.0)
    for at, f in [(0.0, 2600), (1.0, 2000)]:
        hit = decay(noise(rng, 0.1), 0.0015, 0.0002)
        add(sig, [a + b for a, b in zip(resonator(hit, f, 30.0), resonator(hit, f * 2.3, 20.0))], at, 4.0)
    finish("clock_tick", write(tmp("tick"), sig), ["highpass", 500, *ROOM], peak=-3.0)


# ---- the phone ----------------------------------------------------------------------------------

def phone_ringtone():
    sig = silence(3.0)
    for burst in [0.0, 0.6]:
        trill = []
        for k in range(int(0.4 * 25)):
            trill += sine(1300 if k % 2 == 0 else 1650, 1 / 25.0, 0.5)
        add(sig, envelope(trill, [(0, 0), (0.01, 1), (0.39, 1), (0.4, 0)]), burst)
    finish("phone_ringtone", write(tmp("ring"), sig), ["highpass", 500, "lowpass", 5000, *ROOM], peak=-8.0)


def hangup_tone():
    sig = silence(3.0)
    for k in range(3):
        add(sig, envelope(sine(425, 0.5, 0.6), [(0, 0), (0.01, 1), (0.49, 1), (0.5, 0)]), k * 1.0)
    finish("hangup_tone", write(tmp("busy"), sig), PHONE, peak=-12.0)


# ---- the creature ---------------------------------------------------------------------------------

def creature_step(index):
    rng = random.Random(70 + index)
    sig = silence(0.7)
    thud = decay(glide(rng.uniform(70, 90), 40, 0.4, 1.0), 0.09, 0.004)
    add(sig, thud, 0.0, 1.0)
    squelch = resonator(decay(noise(rng, 0.2), 0.04, 0.01), rng.uniform(350, 600), 2.0)
    add(sig, squelch, 0.02, 2.0)
    scrape = envelope(resonator(noise(rng, 0.25), 1800, 1.5), [(0, 0), (0.05, 0.2), (0.25, 0)])
    add(sig, scrape, 0.1)
    finish(f"creature_step{index}", write(tmp(f"cstep{index}"), sig), ["lowpass", 4000, *HALL], peak=-1.0)


# ---- chimes, beeps, sweeps ---------------------------------------------------------------------

def note(name):
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    semis = names[name[0]] + (1 if "#" in name else -1 if "b" in name[1:] else 0)
    return 440.0 * 2 ** ((semis - 9) / 12 + int(name[-1]) - 4)


def chime(name, notes, gap, peak=-2.0, effects=(), seconds=2.2):
    sig = silence(seconds)
    for k, n in enumerate(notes):
        f = note(n)
        bell = [a + 0.5 * b + 0.25 * c for a, b, c in
                zip(sine(f, 1.6, 0.3), sine(f * 2.76, 1.6, 0.3), sine(f * 5.4, 1.6, 0.3))]
        add(sig, decay(bell, 0.4, 0.002), k * gap)
    finish(name, write(tmp(name), sig), [*effects, *ROOM], peak=peak)


def beeps(name, tones, peak=-3.0, shape="sine"):
    """tones: [(frequency, seconds, gap after)]"""
    sig = []
    for f, seconds, gap in tones:
        tone = glide(f, f, seconds, 0.5, shape)
        sig += envelope(tone, [(0, 0), (0.005, 1), (seconds - 0.01, 1), (seconds, 0)]) + silence(gap)
    finish(name, write(tmp(name), sig), ["lowpass", 6000, *ROOM], peak=peak)


def sweep(name, f0, f1, seconds, rising):
    rng = random.Random(91 if rising else 92)
    whoosh = resonator(noise(rng, seconds), 2000, 0.7)
    points = [(0, 0), (seconds * 0.8, 1), (seconds, 0)] if rising else [(0, 1), (seconds * 0.2, 1), (seconds, 0)]
    sig = [a * 0.3 + b for a, b in zip(envelope(whoosh, points), envelope(glide(f0, f1, seconds, 0.4), points))]
    finish(name, write(tmp(name), sig), ["flanger", "5", "3", "0", "70", "0.5", "phaser", "0.6", "0.66", "3",
                                         "0.6", "2", "-t", *HALL], peak=-2.0)


# ---- designed in Csound -------------------------------------------------------------------------

def csound(orchestra, score):
    """Renders csound/ORCHESTRA.orc with csound/SCORE.sco to a float WAV and returns its path."""
    out = tmp(score + "-csound")
    subprocess.run(["csound", "-d", "-m0", "--nodisplays", "-K", "-W", "-f", "-o", str(out),
                    str(HERE / "csound" / f"{orchestra}.orc"), str(HERE / "csound" / f"{score}.sco")],
                   check=True, capture_output=True)
    return out


def designed(orchestra, name, effects=()):
    src = csound(orchestra, name)
    mid = tmp(name + "-designed")
    sox(src, "-b", 16, "-t", "wavpcm", mid, *effects, "gain", "-n", "-1.5")
    publish(name, mid)


def music_loop(name, loop_seconds):
    """A score rendered past its loop with the tail that rings on folded over its start, so that
    the last bar's reverb sounds under the first as it would in a longer performance."""
    src = csound("music", name)
    body, tail, folded = tmp(name + "-body"), tmp(name + "-tail"), tmp(name + "-folded")
    sox(src, body, "trim", 0, loop_seconds)
    sox(src, tail, "trim", loop_seconds)
    sox("-m", "-v", 1, body, "-v", 1, tail, "-b", 16, "-t", "wavpcm", folded, "gain", "-n", "-1.5")
    publish(name, folded)


def rain_window():
    finish_loop("rain_window", csound("rain", "rain_window"), peak=-3.0)


# ---- voices -------------------------------------------------------------------------------------

def speak(text, name, rate=1.0, halftones=0):
    """festival's HTS voice saying TEXT at RATE, shifted by HALFTONES, as a 48 kHz mono WAV without
    the quiet before and after it."""
    raw, out = tmp(name + "-festival"), tmp(name + "-spoken")
    engine = f"(set! hts_engine_params (append hts_engine_params '((\"-r\" {rate}) (\"-fm\" {halftones}))))"
    subprocess.run(["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", "-eval", engine, "-o", str(raw)],
                   input=text, text=True, check=True, capture_output=True)
    sox(raw, "-r", RATE, out, "silence", 1, 0.01, "-50d", "reverse", "silence", 1, 0.01, "-50d", "reverse")
    return out


# The player, heard in the room: close, a little warmth and the bedroom's first reflections.
IN_THE_ROOM = ["highpass", 80, "equalizer", 250, "1q", "+2", "reverb", 15, 60, 20, 0, 5, -10, "pad", 0.02, 0.3]
# The caller down the line: slow and low, a small speaker's band (300-3400 Hz) and its grit.
DOWN_THE_LINE = ["tempo", 0.85, "pitch", -300, "highpass", 300, "lowpass", 3400, "compand", "0.01,0.2",
                 "6:-40,-30,-20,-12,0,-8", "-3", "overdrive", 3, "highpass", 300, "lowpass", 3400]


def player_line(name):
    finish(name, speak(spoken_text(name), name, rate=0.9, halftones=-2), IN_THE_ROOM)


def player_cry(name, text, shift, extra=()):
    """A wordless cry (a gasp, a scream): the voice pushed up in pitch and strained."""
    finish(name, speak(text, name), ["pitch", shift, "tempo", 0.9, *extra, *IN_THE_ROOM])


def player_gasp(name):
    """The breath caught when the line goes dead."""
    finish(name, csound("breath", name), ["highpass", 120, *IN_THE_ROOM])


def phone_scary():
    """Slow breathing very close to the phone, the caller's line, then the breath and a growl that
    the hang-up cuts off at the middle of the clip (so the line sits in the first half), all over
    the line's own hiss."""
    line = VOICES["phone_scary"]
    voice, hiss, both = tmp("scary-voice"), tmp("scary-hiss"), tmp("scary-both")
    sox(speak(spoken_text("phone_scary"), "scary"), voice, *DOWN_THE_LINE, "pad", line["at"])
    sox("-n", "-r", RATE, "-c", 1, hiss, "synth", line["seconds"], "pinknoise", "vol", 0.005)
    sox("-m", "-v", 1, csound("breath", "phone_scary"), "-v", 1, voice, "-v", 1, hiss, both)
    finish("phone_scary", both, ["highpass", 300, "lowpass", 3400, "trim", 0, line["seconds"], "fade", 0,
                                 line["seconds"], 0.2])


# ---- the library ---------------------------------------------------------------------------------

SOUNDS = {
    "thunder1": lambda: thunder(1), "thunder2": lambda: thunder(2),
    "thunder3": lambda: thunder(3), "thunder4": lambda: thunder(4),
    "rain_window": rain_window, "room_tone": room_tone, "fluorescent_hum": fluorescent_hum,
    "maze_atmosphere": maze_atmosphere,
    **{f"footstep_{s}{i}": (lambda s=s, i=i: footstep(s, i)) for s in ("carpet", "wood", "tile") for i in range(1, 5)},
    "breath_calm": lambda: breath("breath_calm", [(1.6, 2.2, 1.2, 0.6, 0.0)], -6.0, 1),
    "breath_scared": lambda: breath("breath_scared", [(0.45, 0.55, 0.05, 1.0, 0.35), (0.4, 0.6, 0.1, 0.9, 0.4),
                                                       (0.5, 0.5, 0.05, 1.0, 0.3)], -1.0, 2),
    "heartbeat": heartbeat,
    "phone_ringtone": phone_ringtone,
    "phone_click": lambda: click("phone_click", [3200, 1800], 0.012, 0.05, effects=["highpass", 600]),
    "hangup_tone": hangup_tone, "phone_scary": phone_scary,
    "door_knock": door_knock, "door_open": lambda: designed("door", "door_open"), "door_slam": door_slam,
    "light_switch": lambda: click("light_switch", [2600, 4100], 0.018, 0.06, effects=["highpass", 300, *ROOM]),
    "keypad_click": lambda: beeps("keypad_click", [(1200, 0.06, 0.02)], peak=-4.0),
    "keypad_refuse": lambda: beeps("keypad_refuse", [(196, 0.18, 0.06), (196, 0.3, 0.1)], shape="saw"),
    "keypad_accept": lambda: beeps("keypad_accept", [(880, 0.1, 0.02), (1320, 0.25, 0.2)]),
    "notebook_write": notebook_write,
    "unlock_chime": lambda: chime("unlock_chime", ["C6", "E6", "G6"], 0.18),
    "objective_done": lambda: chime("objective_done", ["G5", "D6"], 0.15, seconds=1.6),
    **{f"creature_step{i}": (lambda i=i: creature_step(i)) for i in range(1, 5)},
    **{name: (lambda name=name: designed("creature", name))
       for name in ("creature_breath1", "creature_breath2", "creature_breath3", "creature_cry", "creature_cry_far",
                    "creature_kill_cry")},
    **{name: (lambda name=name: designed("scares", name))
       for name in ("jumpscare_stinger", "stinger_seen", "stinger_close", "stinger_kill", "stinger_escaped",
                    "death_sting")},
    "menu_music": lambda: music_loop("menu_music", 64.0),
    "chase_music": lambda: music_loop("chase_music", 30.0),
    "clock_tick": clock_tick,
    "invisible_on": lambda: sweep("invisible_on", 300, 2400, 1.5, True),
    "invisible_off": lambda: sweep("invisible_off", 2400, 250, 1.5, False),
    "ui_click": lambda: click("ui_click", [2200], 0.0, 0.03, effects=["highpass", 400]),
    "ui_hover": lambda: beeps("ui_hover", [(2600, 0.03, 0.02)], peak=-12.0),
    **{name: (lambda name=name: player_line(name)) for name in ("voice_hello1", "voice_really", "voice_ask_door")},
    "voice_hello2": lambda: player_gasp("voice_hello2"),
    "voice_scared": lambda: player_cry("voice_scared", "Ah!", 500, ["overdrive", 6]),
    "voice_death": lambda: player_cry("voice_death", "Aaah! Aaaaah!", 300, ["overdrive", 10, "tremolo", 9, 40]),
}


def seconds_of(path):
    out = subprocess.run(["soxi", "-D", str(path)], check=True, capture_output=True, text=True).stdout
    return round(float(out), 3)


def channels_of(path):
    out = subprocess.run(["soxi", "-c", str(path)], check=True, capture_output=True, text=True).stdout
    return int(out)


def write_manifest():
    sounds = []
    for name in sorted(SOUNDS):
        f = OUT / f"{name}.ogg"
        if f.exists():
            sounds.append({"name": name, "file": f.name, "seconds": seconds_of(f), "channels": channels_of(f)})
    (OUT / "manifest.json").write_text(json.dumps({"sounds": sounds}, indent=1) + "\n")
    total = sum((OUT / s["file"]).stat().st_size for s in sounds)
    print(f"{len(sounds)} sounds, {total / 1e6:.2f} MB")


def main(names):
    unknown = [n for n in names if n not in SOUNDS]
    if unknown:
        sys.exit("generate.py: no sound named " + ", ".join(unknown))
    OUT.mkdir(parents=True, exist_ok=True)
    try:
        for name in names or SOUNDS:
            SOUNDS[name]()
        write_manifest()
    finally:
        shutil.rmtree(TMP, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
