#!/usr/bin/env python3
"""Makes the interface art of the horror style: stained dark panels with a worn blood-red edge,
a slider track, fill and handle. Deterministic (its own seeded noise); writes small PNGs.

    tools/gen-ui-art/gen_ui_art.py [OUTPUT_DIR]    (default: content/textures/ui)
"""
import math
import os
import struct
import sys
import zlib


class Noise:
    """Value noise on a lattice from a fixed-seed generator, so every run makes the same pictures."""

    def __init__(self, seed, cells):
        state = seed
        self.cells = cells
        self.values = []
        for _ in range(cells * cells):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            self.values.append(state / 0x7FFFFFFF)

    def at(self, u, v):
        x, y = u * self.cells, v * self.cells
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

        def value(i, j):
            return self.values[(j % self.cells) * self.cells + (i % self.cells)]

        top = value(x0, y0) * (1 - fx) + value(x0 + 1, y0) * fx
        bottom = value(x0, y0 + 1) * (1 - fx) + value(x0 + 1, y0 + 1) * fx
        return top * (1 - fy) + bottom * fy


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0..255, the top row first."""
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp(x):
    return max(0, min(255, int(round(x))))


def framed(width, height, border, seed, base, edge, alpha=255):
    """A panel: grimy dark fill, a darker inner line and a rusty red rim that is worn in places."""
    grime, wear = Noise(seed, 8), Noise(seed + 7, 16)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            u, v = (x + 0.5) / width, (y + 0.5) / height
            d = min(x, y, width - 1 - x, height - 1 - y)  # pixels from the outside edge
            g = 0.6 + 0.8 * grime.at(u, v)
            if d < border * 0.35:
                w = wear.at(u * 2, v * 2)
                k = 0.35 + 0.9 * w
                c = [edge[i] * k for i in range(3)]
            elif d < border * 0.5:
                c = [base[i] * 0.35 for i in range(3)]
            else:
                c = [base[i] * g for i in range(3)]
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), alpha))
        rows.append(row)
    return rows


def lit(width, height, border, seed, base, edge):
    """A panel lit from its rim: an unbroken red edge whose glow bleeds into the dark fill."""
    grime = Noise(seed, 8)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            u, v = (x + 0.5) / width, (y + 0.5) / height
            d = min(x, y, width - 1 - x, height - 1 - y)
            g = 0.6 + 0.8 * grime.at(u, v)
            if d < border * 0.35:
                c = [edge[i] * (0.85 + 0.15 * g) for i in range(3)]
            else:
                glow = math.exp(-(d - border * 0.35) / (border * 0.45))
                c = [base[i] * g + edge[i] * 0.55 * glow for i in range(3)]
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), 255))
        rows.append(row)
    return rows


def handle(size, seed):
    """A round stud: bone-coloured with a dark ring, soft at the edge."""
    grime = Noise(seed, 6)
    rows = []
    r = size / 2 - 1
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
            d = math.hypot(dx, dy)
            a = max(0.0, min(1.0, r - d + 0.5))
            shade = 0.55 + 0.45 * grime.at(x / size, y / size) - 0.3 * (dy / size)
            c = (200 * shade, 186 * shade, 160 * shade) if d < r - 3 else (70, 12, 10)
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), clamp(a * 255)))
        rows.append(row)
    return rows


def disc(size, seed, fill, rim, rim_width, fill_alpha):
    """A round touch control: a translucent stained fill inside a worn rim, soft at the edge."""
    grime = Noise(seed, 6)
    rows = []
    r = size / 2 - 1
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
            edge = max(0.0, min(1.0, r - d + 0.5))
            g = 0.6 + 0.8 * grime.at(x / size, y / size)
            if d > r - rim_width:
                c, a = [rim[i] * g for i in range(3)], 230
            else:
                c, a = [fill[i] * g for i in range(3)], fill_alpha
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), clamp(a * edge)))
        rows.append(row)
    return rows


def eye(size, seed):
    """A staring eye for the invisibility button: a bone-white almond, a bloodshot iris and a slit pupil."""
    grime = Noise(seed, 5)
    rows = []
    half_w, half_h = size * 0.46, size * 0.27
    iris = size * 0.2
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5 - size / 2) / half_w, (y + 0.5 - size / 2) / half_h
            lid = 1.0 - u * u  # the almond's half height at this column, in units of half_h
            inside = lid - abs(v)
            a = max(0.0, min(1.0, inside * half_h + 0.5))
            g = 0.7 + 0.5 * grime.at(x / size, y / size)
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
            if inside * half_h < 2.5:
                c = (70, 12, 10)  # the lid line
            elif abs(x + 0.5 - size / 2) < iris * 0.18 * (1 - (d / iris) ** 2) * 2 and d < iris * 0.85:
                c = (4, 2, 2)  # the slit
            elif d < iris:
                c = (120 * g, 18 * g, 12 * g)
            else:
                c = (200 * g, 188 * g, 165 * g)
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), clamp(a * 255)))
        rows.append(row)
    return rows


def eye_closed(size, seed):
    """The invisibility button while the player is hidden: a shut lid drawn as a frosted pale-blue
    arc with lashes, so the dark, draining button behind it still reads as an eye."""
    grime = Noise(seed, 5)
    rows = []
    half_w, sag = size * 0.42, size * 0.16
    thickness = size * 0.045
    lashes = [-0.7, -0.35, 0.0, 0.35, 0.7]
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5 - size / 2, y + 0.5 - size / 2
            u = px / half_w
            a = 0.0
            if abs(u) <= 1.0:
                curve = sag * (1 - u * u) - sag * 0.35  # the lid's lower edge, bowing downwards
                a = max(a, min(1.0, thickness * (1 - 0.5 * u * u) - abs(py - curve) + 0.5))
            for lu in lashes:
                bx = lu * half_w
                by = sag * (1 - lu * lu) - sag * 0.35
                tx, ty = lu * 0.35, 1.0  # each lash points down and out
                norm = math.hypot(tx, ty)
                tx, ty = tx / norm, ty / norm
                t = max(0.0, min(size * 0.14, (px - bx) * tx + (py - by) * ty))
                d = math.hypot(px - bx - tx * t, py - by - ty * t)
                a = max(a, min(1.0, size * 0.022 * (1 - t / (size * 0.16)) - d + 0.5))
            g = 0.8 + 0.35 * grime.at(x / size, y / size)
            c = (178 * g, 212 * g, 235 * g)
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), clamp(max(a, 0.0) * 255)))
        rows.append(row)
    return rows


# The title's letters as brush strokes in a box one unit high (y down), each a polyline drawn in the
# order a hand would paint it, so that the ink thins and drips where a stroke ends.
def _arc(cx, cy, rx, ry, start, end, steps=10):
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy - ry * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


TITLE_LETTERS = {
    "N": (0.58, [[(0, 1), (0, 0)], [(0, 0), (0.58, 1)], [(0.58, 1), (0.58, 0)]]),
    "I": (0.0, [[(0, 0), (0, 1)]]),
    "G": (0.62, [_arc(0.32, 0.5, 0.32, 0.5, 40, 320), [(0.64, 0.56), (0.36, 0.56)], [(0.62, 0.56), (0.62, 1)]]),
    "H": (0.58, [[(0, 0), (0, 1)], [(0.58, 0), (0.58, 1)], [(0, 0.5), (0.58, 0.47)]]),
    "T": (0.62, [[(0, 0.02), (0.62, 0)], [(0.31, 0), (0.31, 1)]]),
    "C": (0.56, [_arc(0.32, 0.5, 0.32, 0.5, 45, 315)]),
    "A": (0.64, [[(0.32, 0), (0, 1)], [(0.32, 0), (0.64, 1)], [(0.1, 0.66), (0.56, 0.64)]]),
    "L": (0.48, [[(0, 0), (0, 1)], [(0, 1), (0.48, 1)]]),
}


TITLE_STROKE, TITLE_GAP, TITLE_SQUEEZE = 0.075, 0.3, 0.78  # in letter heights


def _title_layout(width, height, word):
    """The letter height and the top left of the first letter of the painted title, in pixels."""
    cap = height * 0.56
    total = sum(TITLE_LETTERS[ch][0] * TITLE_SQUEEZE + TITLE_GAP for ch in word) - TITLE_GAP
    return cap, (width - total * cap) / 2, height * 0.12


def title_letter_box(width, height, index, word="NIGHTCALL"):
    """The pixel box (x, y, w, h) of one letter of the painted title, with its ink, shadow and
    drips: the game's icon shows the first."""
    cap, x0, y0 = _title_layout(width, height, word)
    pen = sum(TITLE_LETTERS[ch][0] * TITLE_SQUEEZE + TITLE_GAP for ch in word[:index])
    margin = TITLE_STROKE * cap * 2.2
    left = x0 + pen * cap - margin
    right = x0 + (pen + TITLE_LETTERS[word[index]][0] * TITLE_SQUEEZE) * cap + margin
    return left, y0 - margin, right - left, min(float(height), y0 + cap * 1.45) - (y0 - margin)


def title(width, height, seed, word="NIGHTCALL"):
    """The game's name hand-lettered with a dry brush in dried blood: ragged, streaked edges, scratches
    through the paint and drips under the strokes, over a soft dark shadow that keeps it legible on
    any backdrop. Letters lean and sit a little off the line, as painted ones do."""
    edge, bristle, mottle, scratch = Noise(seed, 40), Noise(seed + 1, 24), Noise(seed + 2, 12), Noise(seed + 3, 64)
    jitter = Noise(seed + 4, 16)
    cap, x0, y0 = _title_layout(width, height, word)
    stroke, gap, squeeze = TITLE_STROKE, TITLE_GAP, TITLE_SQUEEZE
    segments = []  # (ax, ay, bx, by, t0, t1, half width at start, drip length) in pixels
    pen = 0.0
    for index, ch in enumerate(word):
        letter_w, strokes = TITLE_LETTERS[ch]
        lean = (jitter.at(index / 9.0, 0.3) - 0.5) * 0.12
        lift = (jitter.at(index / 9.0, 0.7) - 0.5) * 0.06
        for k, line in enumerate(strokes):
            pts = [(x0 + (pen + (px * squeeze) + lean * (0.5 - py)) * cap, y0 + (py + lift) * cap) for px, py in line]
            lengths = [math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:])]
            run, full = 0.0, sum(lengths)
            drip = cap * (0.1 + 0.35 * jitter.at(index / 9.0 + k * 0.21, 0.5)) if pts[-1][1] > pts[0][1] else 0.0
            for (a, b), l in zip(zip(pts, pts[1:]), lengths):
                segments.append((a[0], a[1], b[0], b[1], run / full, (run + l) / full, stroke * cap, drip))
                run += l
        pen += letter_w * squeeze + gap
    drips = []
    for ax, ay, bx, by, t0, t1, w, drip in segments:
        if t1 >= 1.0 and drip > 0:
            drips.append((bx + (edge.at(bx / width, 0.9) - 0.5) * w, by, drip, w * 0.28))
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            ink, shadow = 0.0, 0.0
            for ax, ay, bx, by, t0, t1, w, _ in segments:
                if px < min(ax, bx) - w * 2.2 or px > max(ax, bx) + w * 2.2:
                    continue
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                f = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll)) if ll > 0 else 0.0
                d = math.hypot(px - ax - dx * f, py - ay - dy * f)
                t = t0 + (t1 - t0) * f
                radius = w * (1.08 - 0.3 * t) * (0.82 + 0.36 * edge.at(px / width * 2.3, py / height))
                shadow = max(shadow, min(1.0, (radius * 2.0 - d) / (radius * 1.4)))
                if d > radius + 1:
                    continue
                cover = min(1.0, radius - d + 0.5)
                # Bristles: streaks running along the stroke, thinning as the brush runs dry.
                across = (d / radius) * (1 if (px - ax) * dy - (py - ay) * dx > 0 else -1)
                dry = bristle.at(across * 0.9 + t0 * 3.0, t * 0.12 + x * 0.0002)
                if dry < 0.18 + 0.4 * t * t:
                    cover *= 0.15
                ink = max(ink, cover)
            for dx_, dy_, length, w in drips:
                if abs(px - dx_) > w + 2 or py < dy_ or py > dy_ + length + w:
                    continue
                along = (py - dy_) / length
                radius = w * (1.0 - 0.55 * along) if along <= 1 else 0.0
                bead = w * 1.2 - math.hypot(px - dx_, py - dy_ - length)  # the drop at the end
                ink = max(ink, min(1.0, max(radius - abs(px - dx_), bead) + 0.5))
            if scratch.at(px / width * 3.0, py / height * 0.4) > 0.78 and ink > 0:
                ink *= 0.25  # scraped through to the ground
            m = mottle.at(px / width * 4.0, py / height)
            paint = (150 + 70 * m, 16 + 14 * m, 12 + 8 * m)
            a = max(ink, shadow * 0.55)
            mix = ink / a if a > 0 else 0.0
            c = [paint[i] * mix for i in range(3)]  # the shadow is black
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), clamp(a * 255)))
        rows.append(row)
    return rows


def paper(width, height, seed):
    """A notebook page: yellowed, stained paper with faded ruled lines, a red margin and dark edges."""
    grime, stain = Noise(seed, 10), Noise(seed + 3, 5)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            u, v = (x + 0.5) / width, (y + 0.5) / height
            edge = min(u, v, 1 - u, 1 - v)
            k = (0.78 + 0.22 * grime.at(u, v)) * min(1.0, 0.55 + edge * 9)
            c = [196 * k, 184 * k, 150 * k]
            s = stain.at(u * 1.3, v * 1.3)
            if s > 0.78:  # water and worse
                f = (s - 0.78) * 1.6
                c = [c[0] * (1 - f * 0.5), c[1] * (1 - f * 0.65), c[2] * (1 - f * 0.7)]
            if y > height * 0.12 and y % 28 == 0:
                c = [c[0] * 0.82, c[1] * 0.84, c[2] * 0.92]
            if abs(x - width * 0.12) < 1.2:
                c = [c[0] * 0.95, c[1] * 0.55, c[2] * 0.5]
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), 255))
        rows.append(row)
    return rows


def lock(size, seed):
    """A small padlock in dark iron: a shackle arc over a body with a keyhole, soft at the edge."""
    grime = Noise(seed, 6)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5) / size, (y + 0.5) / size
            body = 0.2 < u < 0.8 and 0.45 < v < 0.9
            ring = abs(math.hypot(u - 0.5, v - 0.45) - 0.2) < 0.055 and v < 0.47
            hole = math.hypot(u - 0.5, v - 0.62) < 0.06 or (abs(u - 0.5) < 0.025 and 0.62 < v < 0.76)
            g = 0.7 + 0.6 * grime.at(u, v)
            if (body or ring) and not hole:
                row.append((clamp(62 * g), clamp(56 * g), clamp(52 * g), 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def ink_ring(size, seed):
    """A hurried circle of red ink drawn round a found digit: uneven width, not quite closed."""
    wobble = Noise(seed, 8)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
            angle = (math.atan2(dy, dx) + math.pi) / (2 * math.pi)
            r = size * (0.38 + 0.05 * wobble.at(angle * 4, 0.5))
            width = size * (0.02 + 0.03 * angle)
            a = max(0.0, 1 - abs(math.hypot(dx, dy) - r) / width) if angle > 0.06 else 0.0
            row.append((150, 18, 12, clamp(a * 235)))
        rows.append(row)
    return rows


def notebook_icon(size, seed):
    """The notebook button's picture: a worn dark cover with a red elastic band."""
    grime = Noise(seed, 6)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5) / size, (y + 0.5) / size
            g = 0.6 + 0.7 * grime.at(u, v)
            if 0.24 < u < 0.76 and 0.14 < v < 0.86:
                c = (140, 22, 14) if 0.62 < u < 0.67 else (46 * g, 36 * g, 30 * g)
                row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), 255))
            elif 0.2 < u < 0.26 and 0.16 < v < 0.84:
                row.append((clamp(170 * g), clamp(160 * g), clamp(130 * g), 255))  # the pages' edge
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def vignette(size, seed):
    """The death screen's backdrop: black at the edges, a dull blood glow at the heart."""
    grime = Noise(seed, 6)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot((x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5) * 2
            k = max(0.0, 1 - d) ** 1.6 * (0.7 + 0.5 * grime.at(x / size, y / size))
            row.append((clamp(70 * k), clamp(4 * k), clamp(3 * k), 235))
        rows.append(row)
    return rows


def cursor_dot(size):
    """The resting cursor: a soft bone-white dot, barely there."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            a = max(0.0, min(1.0, (0.8 - d) * 4))
            row.append((230, 222, 205, clamp(a * 210)))
        rows.append(row)
    return rows


def cursor_use(size, seed):
    """The cursor over something usable: a worn ring round a dot, like a fingerprint's whorl."""
    wobble = Noise(seed, 8)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
            d = math.hypot(dx, dy) / (size / 2)
            angle = (math.atan2(dy, dx) + math.pi) / (2 * math.pi)
            ring = max(0.0, 1 - abs(d - 0.78) / (0.07 + 0.03 * wobble.at(angle * 3, 0.2)))
            dot = max(0.0, min(1.0, (0.16 - d) * 14))
            a = max(ring * (0.65 + 0.35 * wobble.at(angle * 6, 0.7)), dot)
            row.append((236, 226, 204, clamp(a * 235)))
        rows.append(row)
    return rows


def shade_mask(size, inside, seed):
    """A bone-white pictogram on transparent ground: inside(u, v) says what is drawn, the grime
    wears it a little, and four samples a pixel soften its edges."""
    grime = Noise(seed, 6)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            cover = sum(inside((x + 0.25 + 0.5 * i) / size, (y + 0.25 + 0.5 * j) / size)
                        for i in range(2) for j in range(2)) / 4
            row.append((236, 226, 204, clamp(cover * (200 + 55 * grime.at(x / size, y / size)))))
        rows.append(row)
    return rows


def speech_bubble(u, v):
    """The community button: a rounded bubble with a tail at the lower left."""
    body = ((u - 0.5) / 0.42) ** 2 + ((v - 0.44) / 0.32) ** 2 <= 1
    tail = 0.2 < u < 0.42 and 0.62 < v < 0.9 and (u - 0.2) > (v - 0.62) * 0.8
    return body or tail


def play_triangle(u, v):
    """The videos button: a play mark."""
    return 0.3 < u < 0.78 and abs(v - 0.5) < (0.78 - u) * 0.62


def star(u, v):
    """The rating button: a five-pointed star (even-odd test against its ten corners)."""
    corners = []
    for i in range(10):
        r = 0.46 if i % 2 == 0 else 0.19
        a = math.pi * i / 5
        corners.append((0.5 + r * math.sin(a), 0.54 - r * math.cos(a)))
    inside = False
    for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
        if (y0 > v) != (y1 > v) and u < x0 + (v - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def edge_shadow(size, seed):
    """The menu's backdrop: clear at the heart, closing in to black at the edges and corners."""
    grime = Noise(seed, 5)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot((x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5) * 2
            k = min(1.0, max(0.0, d - 0.35) / 0.75) ** 1.4 * (0.85 + 0.3 * grime.at(x / size, y / size))
            row.append((0, 0, 0, clamp(k * 255)))
        rows.append(row)
    return rows


def warning_sign(size, seed):
    """The boot warning's sign: a worn blood-red triangle round a bone-white exclamation mark."""
    grime = Noise(seed, 7)
    rows = []
    top, bottom, half_base = size * 0.08, size * 0.92, size * 0.46
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            dx = abs(px - size / 2)
            # Distance inside each edge of the triangle: the base, then the two slanted sides.
            slope = half_base / (bottom - top)
            side = ((py - top) * slope - dx) / math.hypot(1, slope)
            inside = min(bottom - py, side)
            a = max(0.0, min(1.0, inside + 0.5))
            g = 0.6 + 0.7 * grime.at(px / size, py / size)
            bar = dx < size * 0.045 and size * 0.36 < py < size * 0.7
            dot = math.hypot(dx, py - size * 0.79) < size * 0.05
            if bar or dot:
                c = (205 * g, 194 * g, 170 * g)
            elif inside < size * 0.07:
                c = (150 * g, 20 * g, 12 * g)  # the rim
            else:
                c = (28 * g, 9 * g, 7 * g)
            row.append((clamp(c[0]), clamp(c[1]), clamp(c[2]), clamp(a * 255)))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../content/textures/ui")
    os.makedirs(out, exist_ok=True)
    art = {
        "panel.png": (64, 64, framed(64, 64, 16, 11, (14, 11, 10), (92, 14, 10))),
        "button.png": (64, 64, framed(64, 64, 16, 23, (30, 22, 20), (140, 22, 14))),
        "slider_track.png": (64, 16, framed(64, 16, 6, 37, (10, 8, 8), (80, 14, 10))),
        "slider_fill.png": (64, 16, framed(64, 16, 6, 41, (120, 12, 8), (170, 30, 18))),
        "slider_handle.png": (32, 32, handle(32, 53)),
        "stick_base.png": (128, 128, disc(128, 61, (20, 16, 15), (110, 18, 12), 6, 90)),
        "stick_knob.png": (64, 64, disc(64, 67, (150, 140, 120), (90, 14, 10), 4, 200)),
        "touch_button.png": (96, 96, disc(96, 71, (30, 22, 20), (140, 22, 14), 5, 150)),
        "button_hot.png": (64, 64, framed(64, 64, 16, 29, (52, 16, 12), (210, 40, 24))),
        "button_active.png": (64, 64, lit(64, 64, 16, 113, (40, 10, 8), (235, 48, 26))),
        "notebook_page.png": (384, 448, paper(384, 448, 83)),
        "lock.png": (64, 64, lock(64, 89)),
        "ink_ring.png": (96, 96, ink_ring(96, 97)),
        "badge.png": (48, 48, disc(48, 101, (170, 20, 12), (60, 6, 4), 4, 255)),
        "notebook_icon.png": (96, 96, notebook_icon(96, 103)),
        "vignette.png": (128, 128, vignette(128, 107)),
        "cursor_dot.png": (32, 32, cursor_dot(32)),
        "cursor_use.png": (96, 96, cursor_use(96, 109)),
        "eye.png": (96, 96, eye(96, 79)),
        "eye_closed.png": (96, 96, eye_closed(96, 83)),
        "title.png": (1024, 288, title(1024, 288, 139)),
        "icon_community.png": (64, 64, shade_mask(64, speech_bubble, 113)),
        "icon_videos.png": (64, 64, shade_mask(64, play_triangle, 127)),
        "icon_rate.png": (64, 64, shade_mask(64, star, 131)),
        "menu_vignette.png": (128, 128, edge_shadow(128, 137)),
        "warning.png": (128, 128, warning_sign(128, 113)),
    }
    for name, (w, h, pixels) in art.items():
        write_png(os.path.join(out, name), w, h, pixels)
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
