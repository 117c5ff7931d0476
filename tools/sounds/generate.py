#!/usr/bin/env python3
"""Synthesises the game's whole sound library into content/sounds/ (OGG Vorbis) with manifest.json.

Every sound is made here from nothing: events (knocks, steps, drops, ticks) are drawn sample by sample
with a seeded random source, sox filters, reverberates and encodes them, espeak-ng speaks the
player's lines. The same run always makes the same files.

Content tools it needs (Debian packages; none is needed to build, run or test the game):
    python3 sox libsox-fmt-all espeak-ng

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

RATE = 44100
ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "content" / "sounds"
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


def wobble(rng, n, rate, lo, hi):
    """A random gain drifting between lo and hi about `rate` times a second: roughness, flutter."""
    out, g, target, step = [], (lo + hi) / 2, hi, max(1, int(RATE / rate))
    for i in range(n):
        if i % step == 0:
            target = rng.uniform(lo, hi)
        g += (target - g) * 0.002
        out.append(g)
    return out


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
    """An oscillator sliding from f0 to f1 (exponentially), with optional vibrato (in semitones)."""
    n, out, ph = int(seconds * RATE), [], 0.0
    for i in range(n):
        t = i / max(1, n - 1)
        f = f0 * (f1 / f0) ** t * 2 ** (vibrato * math.sin(TAU * vib_rate * i / RATE) / 12.0)
        ph += f / RATE
        p = ph % 1.0
        if wave_shape == "sine":
            out.append(amp * math.sin(TAU * p))
        elif wave_shape == "saw":
            out.append(amp * (2.0 * p - 1.0))
        else:  # "buzz": a sawtooth of the harmonics below 8 kHz only, so that none folds back
            theta = TAU * p
            c2, s1, s0, total = 2.0 * math.cos(theta), math.sin(theta), 0.0, 0.0
            for k in range(1, min(30, int(8000 / f)) + 1):
                total += s1 / k
                s1, s0 = c2 * s1 - s0, s1
            out.append(amp * 0.6 * total)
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


def finish(name, src, effects=(), peak=-1.0, channels=None):
    """Runs sox effects on `src`, normalises to `peak` dBFS and encodes content/sounds/NAME.ogg."""
    dst = OUT / f"{name}.ogg"
    args = [src]
    if channels:
        args += ["-c", channels]
    sox(*args, "-C", "3", dst, *effects, "gain", "-n", peak)
    return dst


def finish_loop(name, src, effects=(), peak=-1.0, fade=1.0):
    """As finish, for a loop: the effects' tails are folded over the start."""
    mid = tmp(name + "-fx")
    sox(src, "-b", 16, "-t", "wavpcm", mid, *effects, "gain", "-n", "-1")
    folded = tmp(name + "-loop")
    write(folded, *loop_crossfade(read(mid), fade))
    return finish(name, folded, (), peak)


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


def rain_window():
    rng = random.Random(7)
    length = 21.0
    sides = []
    for side in range(2):
        drops = silence(length)
        t = 0.0
        while t < length - 0.05:
            t += rng.expovariate(220.0)
            tick = decay([rng.uniform(-1, 1) for _ in range(int(0.012 * RATE))], 0.003, 0.0005)
            add(drops, resonator(tick, rng.uniform(2500, 6500), 6.0), t, rng.uniform(0.05, 0.6) ** 2 * 3.0)
        sides.append(drops)
    drops_file = write(tmp("rain-drops"), *sides)
    bed = tmp("rain-bed")
    sox("-n", "-r", RATE, "-c", 2, bed, "synth", length, "pinknoise", "highpass", 400, "lowpass", 7000,
        "tremolo", 0.13, 25, "gain", "-n", "-12")
    mix = tmp("rain-mix")
    sox("-m", bed, drops_file, mix)
    finish_loop("rain_window", mix, ["lowpass", 9000, "reverb", "20", "50", "20", "60"], peak=-3.0)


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


def door_open():
    rng = random.Random(22)
    length = 2.6
    creak = silence(length)
    t, period = 0.25, 0.006
    while t < 2.1:
        progress = (t - 0.25) / 1.85
        period = max(0.0025, 0.007 - 0.004 * math.sin(math.pi * progress) + rng.uniform(-0.0008, 0.0008))
        add(creak, [1.0, -0.6, 0.2], t, rng.uniform(0.6, 1.0) * math.sin(math.pi * progress) ** 0.5)
        t += period
    creak = [a + b for a, b in zip(resonator(creak, 850, 6.0), resonator(creak, 1700, 8.0))]
    latch = decay(noise(rng, 0.1), 0.004, 0.0005)
    add(creak, resonator(latch, 2600, 12.0), 0.05, 4.0)
    add(creak, resonator(decay(noise(rng, 0.1), 0.006, 0.0005), 1900, 9.0), 0.12, 3.0)
    swoosh = envelope(noise(rng, 1.6), [(0, 0), (0.8, 0.08), (1.6, 0)])
    add(creak, swoosh, 0.5)
    finish("door_open", write(tmp("door-open"), creak), ["highpass", 90, *ROOM], peak=-1.0)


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
    finish("phone_ringtone", write(tmp("ring"), sig), ["highpass", 500, "lowpass", 5000, *ROOM], peak=-2.0)


def hangup_tone():
    sig = silence(3.0)
    for k in range(3):
        add(sig, envelope(sine(425, 0.5, 0.6), [(0, 0), (0.01, 1), (0.49, 1), (0.5, 0)]), k * 1.0)
    finish("hangup_tone", write(tmp("busy"), sig), PHONE, peak=-4.0)


def phone_scary():
    voice = tmp("scary-voice")
    espeak("I... can... see... you...", voice, "en+m3", speed=90, pitch=10)
    low = tmp("scary-low")
    sox(voice, low, "rate", RATE, "pitch", "-900", "reverse", "reverb", "90", "20", "100", "reverse", "overdrive", "12",
        "pad", "0.3", "1.0", "gain", "-n", "-3")
    rng = random.Random(51)
    static = [v * 0.04 + (rng.uniform(-0.8, 0.8) if rng.random() < 0.0005 else 0.0) for v in noise(rng, 6.5)]
    scream = envelope(glide(600, 1400, 2.5, 0.5, "buzz", vibrato=0.8, vib_rate=7), [(0, 0), (1.5, 0.6), (2.5, 1)])
    tail = silence(4.0) + scream
    line = tmp("scary-line")
    sox("-m", low, write(tmp("scary-static"), static), write(tmp("scary-scream"), tail), line)
    finish("phone_scary", line, [*PHONE, "fade", "0.05", "6.5", "0.3"], peak=-1.0)


# ---- voices -------------------------------------------------------------------------------------

def espeak(text, path, voice="en-us+m3", speed=150, pitch=40, amplitude=150):
    subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-a", str(amplitude),
                    "-w", str(path), text], check=True)


def voice_line(name, text, speed=150, pitch=45, shift=0, extra=()):
    """The player's voice: a spoken line made warmer and breathier, heard in the bedroom."""
    raw = tmp(name + "-raw")
    espeak(text, raw, speed=speed, pitch=pitch)
    finish(name, raw, ["rate", RATE, "pitch", shift, "sinc", "110-5500", "equalizer", 250, "1q",
                       "+3", "equalizer", 3000, "1q", "-4", "chorus", "0.6", "0.8", "20", "0.3", "0.25", "1.5",
                       "-t", *extra, "reverb", "25", "60", "30", "70", "6", "pad", "0", "0.3"], peak=-2.0)


def cry(name, f0, f1, seconds, seed, drop=-1200, far=False):
    """A monstrous cry: a buzzing throat sweeping through its range, doubled an octave down.
    Far: heard down the maze through a shut steel door, only its low body and its echo get through."""
    rng = random.Random(seed)
    throat = glide(f0, f1, seconds, 0.6, "buzz", vibrato=0.6, vib_rate=6.5)
    rasp = [v * g for v, g in zip(throat, wobble(rng, len(throat), 60.0, 0.3, 1.0))]
    breath = resonator(noise(rng, seconds), 1500, 0.8)
    rasp = [a + 0.15 * b for a, b in zip(rasp, breath)]
    shaped = envelope(rasp, [(0, 0), (0.15, 1), (seconds - 0.4, 0.9), (seconds, 0)])
    dry = write(tmp(name + "-dry"), shaped)
    low = tmp(name + "-low")
    sox(dry, low, "pitch", drop, "gain", "-n", "-4")
    both = tmp(name + "-both")
    sox("-m", dry, low, both)
    voice = ["equalizer", 700, "1q", "+8", "equalizer", 1200, "1q", "+6", "equalizer", 2600, "2q", "+4",
             "overdrive", "6", "10", "sinc", "-4500"]
    through_door = ["pad", "0.2", "2.5", "reverb", "90", "50", "100", "100", "60", "lowpass", 700, "lowpass", 900]
    finish(name, both, [*voice, *(through_door if far else HALL)], peak=-6.0 if far else -1.0)


def creature_breath(index):
    rng = random.Random(60 + index)
    sig = []
    for seconds, centre in [(rng.uniform(0.9, 1.3), 400.0), (rng.uniform(1.2, 1.7), 280.0)]:
        part = resonator(noise(rng, seconds), centre, 2.0)
        n = len(part)
        fry = rng.uniform(28, 42)
        part = [v * math.sin(math.pi * i / n) ** 1.2 * (0.4 + 0.6 * abs(math.sin(math.pi * fry * i / RATE)))
                for i, v in enumerate(part)]
        sig += part + silence(0.15)
    finish(f"creature_breath{index}", write(tmp(f"cbreath{index}"), sig),
           ["pitch", -300, "overdrive", "6", "lowpass", 2000, "bass", "+5", *HALL], peak=-2.0)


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


# ---- stingers and music ----------------------------------------------------------------------

def cluster(name, notes, seconds, points, effects, peak=-1.0, noise_gain=0.0, boom=False, seed=0):
    """A chord of detuned saws shaped by an envelope, with optional noise and a low boom under it."""
    rng = random.Random(seed)
    sig = silence(seconds)
    for f in notes:
        for detune in (-0.3, 0.3):
            add(sig, glide(f * 2 ** (detune / 12), f * 2 ** (detune / 12), seconds, 0.15, "buzz", 0.08, 5.5))
    if noise_gain:
        add(sig, noise(rng, seconds), 0, noise_gain)
    sig = envelope(sig, points)
    if boom:
        add(sig, decay(glide(90, 30, 2.0, 1.2), 0.5, 0.005), 0)
    finish(name, write(tmp(name), sig), effects, peak=peak)


def note(name):
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    semis = names[name[0]] + (1 if "#" in name else -1 if "b" in name[1:] else 0)
    return 440.0 * 2 ** ((semis - 9) / 12 + int(name[-1]) - 4)


def chase_music():
    # 120 beats a minute, eight bars: a kick on every beat, a low ostinato in eighths and a
    # dissonant high cluster swelling over every two bars.
    fade = 0.3
    length = 16.0 + fade  # the pattern runs on through the part folded over the start
    rng = random.Random(81)
    beat = silence(length)
    for k in range(33):
        add(beat, decay(glide(120, 45, 0.3, 1.0), 0.12, 0.002), k * 0.5, 0.9)
        if k % 4 == 2:
            add(beat, decay(noise(rng, 0.3), 0.06, 0.001), k * 0.5, 0.35)
    bass = silence(length)
    riff = ["D2", "D2", "D2", "Eb2", "D2", "D2", "F2", "Eb2"]
    for k in range(66):
        add(bass, decay(glide(note(riff[k % 8]), note(riff[k % 8]), 0.24, 0.5, "saw"), 0.12), k * 0.25)
    high = silence(length)
    for bar in range(5):
        for f in (note("D5"), note("Eb5"), note("A5")):
            swell = envelope(glide(f, f * 1.01, 4.0, 0.12, "buzz", 0.15, 6.0), [(0, 0), (3.5, 1), (4.0, 0.2)])
            add(high, swell, bar * 4.0)
    drums = write(tmp("chase-drums"), beat)
    bass_file = tmp("chase-bass")
    sox(write(tmp("chase-bass0"), bass), bass_file, "lowpass", 600, "overdrive", 8)
    high_file = tmp("chase-high")
    sox(write(tmp("chase-high0"), high), "-c", 2, high_file, "lowpass", 4000, "reverb", 60, 50, 80, 100)
    mix = tmp("chase-mix")
    sox("-m", "-v", 1.0, drums, "-v", 0.8, bass_file, "-v", 0.7, high_file, "-c", 2, mix, "trim", 0, length)
    finish_loop("chase_music", mix, ["reverb", 30, 50, 50, 100], peak=-1.0, fade=fade)


def menu_music():
    # Four slow minor chords of eight seconds each under a sparse music box.
    chords = [["A2", "E3", "A3", "C4"], ["F2", "C3", "F3", "A3"], ["D2", "A2", "D3", "F3"], ["E2", "B2", "E3", "G#3"]]
    length = 33.0
    pad = silence(length)
    for k, chord in enumerate(chords):
        for name in chord:
            f = note(name)
            tone = [a + 0.3 * b for a, b in zip(sine(f, 9.0, 0.2), sine(f * 2.005, 9.0, 0.2))]
            add(pad, envelope(tone, [(0, 0), (2.5, 1), (7.0, 0.8), (9.0, 0)]), k * 8.0)
    box = silence(length)
    melody = ["E5", None, "C5", "B4", "A4", None, None, "E5", "F5", None, "E5", "C5", "D5", None, "A4", None,
              "F5", "E5", None, "D5", "C5", None, "A4", None, "B4", None, "G#4", "B4", "E5", None, None, None]
    for k, name in enumerate(melody):
        if name:
            f = note(name)
            ding = [a + b * 0.25 for a, b in zip(sine(f, 1.5, 0.25), sine(f * 3.0, 1.5, 0.25))]
            add(box, decay(ding, 0.45, 0.003), k * 1.0)
    mix = tmp("menu-mix")
    sox("-m", write(tmp("menu-pad"), pad), "-v", 0.8, write(tmp("menu-box"), box), "-c", 2, mix)
    finish_loop("menu_music", mix, ["reverb", 80, 40, 100, 100, 20], peak=-2.0, fade=1.0)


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
    "door_knock": door_knock, "door_open": door_open, "door_slam": door_slam,
    "light_switch": lambda: click("light_switch", [2600, 4100], 0.018, 0.06, effects=["highpass", 300, *ROOM]),
    "jumpscare_stinger": lambda: cluster("jumpscare_stinger", [note("C6"), note("C#6"), note("F#6"), note("G6")],
                                         3.0, [(0, 1), (0.3, 0.8), (3.0, 0)], ["overdrive", "10", *HALL],
                                         noise_gain=0.6, boom=True, seed=1),
    "keypad_click": lambda: beeps("keypad_click", [(1200, 0.06, 0.02)], peak=-4.0),
    "keypad_refuse": lambda: beeps("keypad_refuse", [(196, 0.18, 0.06), (196, 0.3, 0.1)], shape="saw"),
    "keypad_accept": lambda: beeps("keypad_accept", [(880, 0.1, 0.02), (1320, 0.25, 0.2)]),
    "notebook_write": notebook_write,
    "unlock_chime": lambda: chime("unlock_chime", ["C6", "E6", "G6"], 0.18),
    "objective_done": lambda: chime("objective_done", ["G5", "D6"], 0.15, seconds=1.6),
    **{f"creature_breath{i}": (lambda i=i: creature_breath(i)) for i in range(1, 4)},
    **{f"creature_step{i}": (lambda i=i: creature_step(i)) for i in range(1, 5)},
    "creature_cry": lambda: cry("creature_cry", 220, 520, 2.0, 1),
    "creature_cry_far": lambda: cry("creature_cry_far", 200, 480, 2.4, 3, far=True),
    "creature_kill_cry": lambda: cry("creature_kill_cry", 480, 150, 2.6, 2, drop=-1500),
    "chase_music": chase_music,
    "stinger_close": lambda: cluster("stinger_close", [note("A2"), note("Bb2"), note("E3")], 2.5,
                                     [(0, 0), (2.2, 1), (2.5, 0)], ["lowpass", 2500, *HALL], seed=2),
    "stinger_seen": lambda: cluster("stinger_seen", [note("D5"), note("Eb5"), note("Ab5"), note("A5")], 1.8,
                                    [(0, 1), (0.2, 0.9), (1.8, 0)], ["overdrive", "6", *HALL], noise_gain=0.3,
                                    boom=True, seed=3),
    "stinger_escaped": lambda: cluster("stinger_escaped", [note("A3"), note("C4"), note("E4")], 3.0,
                                       [(0, 0), (0.4, 0.7), (3.0, 0)], ["lowpass", 1800, *HALL], peak=-4.0, seed=4),
    "stinger_kill": lambda: cluster("stinger_kill", [note("C2"), note("C#2"), note("G2"), note("C#5"), note("D5")],
                                    2.6, [(0, 1), (0.5, 0.8), (2.6, 0)], ["overdrive", "20", *HALL],
                                    noise_gain=0.8, boom=True, seed=5),
    "death_sting": lambda: cluster("death_sting", [note("D2"), note("A2"), note("F3"), note("Eb4")], 4.5,
                                   [(0, 0), (0.6, 1), (4.5, 0)], ["lowpass", 3000, *HALL], boom=True, seed=6),
    "clock_tick": clock_tick,
    "invisible_on": lambda: sweep("invisible_on", 300, 2400, 1.5, True),
    "invisible_off": lambda: sweep("invisible_off", 2400, 250, 1.5, False),
    "menu_music": menu_music,
    "ui_click": lambda: click("ui_click", [2200], 0.0, 0.03, effects=["highpass", 400]),
    "ui_hover": lambda: beeps("ui_hover", [(2600, 0.03, 0.02)], peak=-12.0),
    "voice_hello1": lambda: voice_line("voice_hello1", "Hello?", speed=140, pitch=45),
    "voice_hello2": lambda: voice_line("voice_hello2", "Hello? ... Who is this?", speed=135, pitch=50),
    "voice_really": lambda: voice_line("voice_really", "Really?", speed=130, pitch=55),
    "voice_ask_door": lambda: voice_line("voice_ask_door", "Who's there?", speed=120, pitch=40),
    "voice_scared": lambda: voice_line("voice_scared", "Aaah!", speed=170, pitch=90, shift=300,
                                       extra=["overdrive", "4"]),
    "voice_death": lambda: voice_line("voice_death", "Nooo! Aaaargh!", speed=110, pitch=85, shift=200,
                                      extra=["overdrive", "8", "tremolo", "9", "40"]),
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
