"""What makes the bedroom someone's room: the curtains, the rug, the posters and a photo, the wall
clock, the ceiling fan, the bedside lamp, the mirror's frame, the door and its frame. Pieces fixed to
the room are modelled where they hang (their origin is the room's); the fan turns about its own
origin, the lamp and the door leaf stand on theirs."""
import math
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path[:0] = [str(HERE / "lib"), str(HERE)]
import numpy as np  # noqa: E402
import pipeline  # noqa: E402
import bedroom_kit as kit  # noqa: E402

rng = pipeline.begin(seed=2031)

pine = kit.material("Pine", picture=kit.save_picture("pine", kit.wood(rng, (0.42, 0.28, 0.16), (0.72, 0.54, 0.34))),
                    roughness=0.55)
paint = kit.material("Paint", picture=kit.save_picture(
    "paint", kit.tint(kit.smooth_noise(rng, 512, 8), (0.66, 0.64, 0.60), (0.84, 0.83, 0.80))), roughness=0.5)
metal = kit.material("Brass", (0.62, 0.5, 0.3), roughness=0.3, metallic=1.0)
steel = kit.material("Steel", (0.5, 0.5, 0.52), roughness=0.35, metallic=1.0)
black = kit.material("Black", (0.03, 0.03, 0.035), roughness=0.5)
curtain = kit.material("Curtain", picture=kit.save_picture("curtain", kit.fabric(rng, (0.42, 0.16, 0.14), weave=80,
                                                                                depth=0.2)), roughness=0.95)


def export(name):
    kit.export_prop(pipeline, name, inputs=[HERE / "bedroom_kit.py"])


def framed_picture(part, name, pic, centre, size, wall_normal, frame_mat, frame=0.025):
    """A picture on a wall whose room side looks along wall_normal (+X, -X or +Z, -Z)."""
    mat = kit.material(name, picture=kit.save_picture(name, pic), roughness=0.6)
    w, h = size
    n = np.array(wall_normal, dtype=float)
    across = np.array([-n[2], 0, n[0]]) if n[1] == 0 else np.array([1, 0, 0])
    c = np.array(centre)
    corners = [c + n * 0.012 + across * sx * w / 2 + np.array([0, sy * h / 2, 0])
               for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    # U runs along `across` seen from the room, V up.
    part.face([tuple(p) for p in corners], mat, outward=tuple(n), uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    if frame_mat is not None:
        for sy in (-1, 1):
            part.box(tuple(c + n * 0.01 + np.array([0, sy * (h / 2 + frame / 2), 0])),
                     tuple(np.abs(across) * (w + 2 * frame) + np.array([0, frame, 0]) + np.abs(n) * 0.02), frame_mat)
        for sx in (-1, 1):
            part.box(tuple(c + n * 0.01 + across * sx * (w / 2 + frame / 2)),
                     tuple(np.abs(across) * frame + np.array([0, h, 0]) + np.abs(n) * 0.02), frame_mat)


# ---------------------------------------------------------------- pictures
def poster_synth(w=512, h=724):
    y = np.linspace(0, 1, h)[:, None, None]
    pic = np.repeat((1 - y) * np.array([0.10, 0.04, 0.20]) + y * np.array([0.55, 0.12, 0.32]), w, axis=1)
    sun = pic.copy()
    kit.disc(sun, w / 2, h * 0.5, w * 0.3, (1.0, 0.62, 0.22))
    bands = ((np.arange(h) > h * 0.42) & ((np.arange(h) // 12) % 2 == 0))[:, None, None]
    pic[:] = np.where(bands & (sun != pic).any(axis=2, keepdims=True), pic, sun)
    grid = np.zeros((h, w), bool)
    for k in range(12):
        row = int(h * 0.68 + (k ** 1.7) * 3)
        if row < h:
            grid[row:row + 2] = True
    for k in range(-10, 11):
        for r in range(int(h * 0.68), h):
            x = int(w / 2 + k * (r - h * 0.68) * 0.9 + k * 8)
            if 0 <= x < w - 1:
                grid[r, x:x + 2] = True
    pic[int(h * 0.68):] = np.array([0.06, 0.02, 0.10])
    pic[grid] = (0.3, 0.9, 1.0)
    kit.rect(pic, w * 0.12, h * 0.06, w * 0.88, h * 0.13, (0.95, 0.9, 0.85))   # the band's name
    kit.rect(pic, w * 0.3, h * 0.15, w * 0.7, h * 0.17, (0.95, 0.6, 0.75))
    return pic


def poster_mountains(w=512, h=724):
    y = np.linspace(0, 1, h)[:, None, None]
    pic = np.repeat((1 - y) * np.array([0.04, 0.06, 0.16]) + y * np.array([0.18, 0.32, 0.45]), w, axis=1)
    for _ in range(160):
        kit.rect(pic, *(lambda x, yy: (x, yy, x + 2, yy + 2))(rng.randrange(w), rng.randrange(int(h * 0.5))),
                 (0.9, 0.9, 0.8), alpha=rng.uniform(0.3, 1))
    kit.disc(pic, w * 0.72, h * 0.2, 40, (0.95, 0.93, 0.82))
    xs = np.arange(w)
    for k, (col, base) in enumerate((((0.12, 0.2, 0.3), 0.55), ((0.08, 0.13, 0.2), 0.65), ((0.03, 0.05, 0.08), 0.78))):
        ridge = base * h + 60 * np.sin(xs / (60 + 30 * k) + k * 2) + 30 * np.sin(xs / 17.0 + k)
        mask = np.arange(h)[:, None] > ridge[None, :]
        pic[mask] = col
    kit.rect(pic, w * 0.1, h * 0.88, w * 0.9, h * 0.93, (0.85, 0.85, 0.8))
    return pic


def photo(w=256, h=192):
    pic = np.ones((h, w, 3)) * np.array([0.5, 0.62, 0.75])
    pic[int(h * 0.6):] = (0.35, 0.5, 0.28)
    for cx, col in ((0.35, (0.8, 0.3, 0.3)), (0.55, (0.25, 0.3, 0.6)), (0.72, (0.9, 0.8, 0.3))):
        kit.disc(pic, w * cx, h * 0.38, h * 0.1, (0.85, 0.68, 0.55))
        kit.disc(pic, w * cx, h * 0.72, h * 0.22, col)
    return pic * (0.9 + 0.1 * kit.smooth_noise(rng, 256, 4)[:h, :w, None])


def clock_face(size=512):
    pic = np.ones((size, size, 3)) * np.array([0.93, 0.91, 0.86])
    c = size / 2
    y, x = np.mgrid[0:size, 0:size]
    a = np.arctan2(y - c, x - c)
    r = np.hypot(x - c, y - c)
    minute = (np.abs(((a / (2 * math.pi) * 60) + 0.5) % 1 - 0.5) < 0.08) & (r > size * 0.42) & (r < size * 0.47)
    hour = (np.abs(((a / (2 * math.pi) * 12) + 0.5) % 1 - 0.5) < 0.03) & (r > size * 0.34) & (r < size * 0.47)
    pic[minute | hour] = (0.08, 0.08, 0.1)
    pic[r > size * 0.485] = (0.1, 0.1, 0.12)
    return pic


def rug_picture(size=512):
    u = np.linspace(-1, 1, size)
    x, y = np.meshgrid(u, u)
    d = np.maximum(np.abs(x), np.abs(y))
    diamond = (np.abs(x) + np.abs(y))
    base = np.array([0.45, 0.14, 0.12])
    pic = np.ones((size, size, 3)) * base
    pic[(d > 0.82) & (d < 0.9)] = (0.82, 0.7, 0.5)
    pic[d > 0.9] = (0.18, 0.14, 0.22)
    pic[(diamond < 0.55) & (diamond > 0.42)] = (0.82, 0.7, 0.5)
    pic[diamond < 0.3] = (0.18, 0.14, 0.22)
    pic[((diamond * 10) % 1 < 0.1) & (d < 0.8)] *= 0.7
    wear = kit.smooth_noise(rng, size, 6)
    return kit.fabric(rng, (1, 1, 1), size, weave=160, depth=0.2) * pic * (0.8 + 0.3 * wear[..., None])


# ---------------------------------------------------------------- the room's pieces
def curtains():
    root = kit.empty("Curtains")
    part = kit.Part("Panels", root)
    z0 = 2.17
    for x0, x1 in ((-0.2, 0.32), (1.18, 1.7)):
        def point(u, v, x0=x0, x1=x1):
            x = x0 + u * (x1 - x0)
            gather = 0.6 + 0.4 * v                       # the folds open toward the hem
            return (x, 2.2 - v * 1.24, z0 - 0.03 * (1 + math.sin(u * 2 * math.pi * 5)) * gather - 0.01 * v)
        part.grid(x1 - x0, 1.24, 40, 6, point, curtain, outward=(0, 0, -1), tile=0.6, double=True)
    part.finish(smooth=True)
    rod = kit.Part("Rod", root)
    rod.box((0.75, 2.24, 2.15), (1.95, 0.022, 0.022), metal)
    for x in (-0.2, 1.7):
        rod.box((x, 2.24, 2.18), (0.03, 0.03, 0.05), metal)
        rod.box((x + (-0.04 if x < 0.75 else 0.04), 2.24, 2.15), (0.05, 0.04, 0.04), metal)
    rod.finish()
    export("bedroom_curtains")


def rug():
    root = kit.empty("Rug")
    part = kit.Part("Pile", root)
    mat = kit.material("Rug", picture=kit.save_picture("rug", rug_picture()), roughness=1.0)
    W, D, C = 1.7, 1.2, (-0.3, 0.0, -0.55)

    def point(u, v):
        curl = 0.03 * max(0.0, (u + v - 1.75) * 4) ** 2     # one corner kicked up
        return (C[0] + (u - 0.5) * W, 0.006 + curl, C[2] + (v - 0.5) * D)
    part.grid(W, D, 8, 6, point, mat)
    # The grid's own UVs tile in metres; this picture spans the rug once.
    uv = part.uv
    for f in part.bm.faces:
        for loop in f.loops:
            p = loop.vert.co
            x, z = -p.x, -p.y
            loop[uv].uv = ((x - C[0]) / W + 0.5, (z - C[2]) / D + 0.5)
    part.finish()
    export("bedroom_rug")


def wall_pictures():
    root = kit.empty("WallPictures")
    part = kit.Part("Posters", root)
    framed_picture(part, "PosterSunset", poster_synth(), (1.3, 1.6, -2.2), (0.5, 0.707), (0, 0, 1), None)
    framed_picture(part, "PosterPeaks", poster_mountains(), (1.998, 1.55, 1.0), (0.55, 0.78), (-1, 0, 0), black)
    framed_picture(part, "Photo", photo(), (1.998, 1.72, -0.75), (0.28, 0.21), (-1, 0, 0), pine, frame=0.02)
    # Pins at the unframed poster's corners.
    for sx in (-1, 1):
        for sy in (-1, 1):
            part.box((1.3 + sx * 0.23, 1.6 + sy * 0.33, -2.186), (0.012, 0.012, 0.006),
                     kit.material("Pin", (0.8, 0.1, 0.1), roughness=0.3) if sx + sy == 0 else metal)
    part.finish()
    export("bedroom_wall_pictures")


def clock():
    root = kit.empty("Clock")
    part = kit.Part("Dial", root)
    c, r = np.array([-0.55, 1.95, -2.2]), 0.15
    face = kit.material("ClockFace", picture=kit.save_picture("clock_face", clock_face()), roughness=0.4)
    ring = [(c[0] + r * math.cos(2 * math.pi * i / 32), c[1] + r * math.sin(2 * math.pi * i / 32)) for i in range(32)]
    part.face([(x, y, c[2] + 0.03) for x, y in ring], face, outward=(0, 0, 1),
              uvs=[(0.5 - 0.5 * math.cos(2 * math.pi * i / 32), 0.5 + 0.5 * math.sin(2 * math.pi * i / 32))
                   for i in range(32)])
    for i in range(32):
        j = (i + 1) % 32
        a0, a1 = ring[i], ring[j]
        o0 = (c[0] + (r + 0.015) * math.cos(2 * math.pi * i / 32), c[1] + (r + 0.015) * math.sin(2 * math.pi * i / 32))
        o1 = (c[0] + (r + 0.015) * math.cos(2 * math.pi * j / 32), c[1] + (r + 0.015) * math.sin(2 * math.pi * j / 32))
        mid = math.cos(2 * math.pi * (i + 0.5) / 32), math.sin(2 * math.pi * (i + 0.5) / 32)
        part.face([(o0[0], o0[1], c[2]), (o1[0], o1[1], c[2]), (o1[0], o1[1], c[2] + 0.045),
                   (o0[0], o0[1], c[2] + 0.045)], black, outward=(mid[0], mid[1], 0))
        part.face([(a0[0], a0[1], c[2] + 0.045), (a1[0], a1[1], c[2] + 0.045), (o1[0], o1[1], c[2] + 0.045),
                   (o0[0], o0[1], c[2] + 0.045)], black, outward=(0, 0, 1))
    # Seven past three in the morning. The face is seen from +Z, so clockwise is toward -X.
    for length, width, hours in ((0.085, 0.012, 3 + 7 / 60), (0.125, 0.007, 7 / 5)):
        a = math.radians(hours * 30)
        direction = np.array([-math.sin(a), math.cos(a), 0.0])
        part.box(tuple(c + direction * length / 2 + np.array([0, 0, 0.036])), (width, length, 0.003), black,
                 turn=kit.turn("z", math.degrees(a)))
    part.cylinder((c[0], c[1], c[2] + 0.04), 0.008, 0.01, black, sides=8)
    part.finish()
    export("bedroom_clock")


def fan():
    root = kit.empty("Fan")
    part = kit.Part("Blades", root)
    part.cylinder((0, 0.0, 0), 0.11, 0.09, steel, sides=20)
    part.cylinder((0, -0.07, 0), 0.09, 0.05, kit.material("FrostedGlass", (0.85, 0.82, 0.75), roughness=0.2), sides=20,
                  top_radius=0.11)
    for k in range(4):
        t = kit.turn("y", 90 * k)
        part.box(tuple(np.asarray(t) @ (0.16, -0.01, 0)), (0.12, 0.01, 0.03), steel, turn=t)
        blade = np.asarray(t) @ np.asarray(kit.turn("x", 10))
        part.box(tuple(np.asarray(t) @ (0.44, -0.015, 0)), (0.5, 0.012, 0.13), pine, turn=blade, tile=0.3)
    part.finish()
    export("bedroom_fan")


def lamp():
    root = kit.empty("Lamp")
    body = kit.Part("Body", root)
    ceramic = kit.material("GlazedCeramic", (0.18, 0.32, 0.34), roughness=0.2)
    profile = [(0.0, 0.05), (0.02, 0.07), (0.06, 0.085), (0.1, 0.07), (0.14, 0.04), (0.17, 0.022)]
    for (y0, r0), (y1, r1) in zip(profile, profile[1:]):
        body.cylinder((0, (y0 + y1) / 2, 0), r0, y1 - y0, ceramic, sides=20, top_radius=r1, caps=False)
    body.cylinder((0, 0.004, 0), 0.05, 0.008, ceramic, sides=20)
    body.cylinder((0, 0.25, 0), 0.006, 0.16, metal, sides=8)
    body.finish()
    shade = kit.Part("Shade", root)
    fabric = kit.material("Lampshade", picture=kit.save_picture("lampshade", kit.fabric(rng, (0.86, 0.78, 0.62),
                                                                                      weave=90)), roughness=0.9)
    inner = kit.material("LampshadeInside", (0.3, 0.26, 0.2), roughness=0.9)
    shade.cylinder((0, 0.38, 0), 0.15, 0.2, fabric, sides=24, top_radius=0.1, caps=False, tile=0.3)
    # The inside, facing in.
    for i in range(24):
        a0, a1 = 2 * math.pi * i / 24, 2 * math.pi * (i + 1) / 24
        pts = [(0.148 * math.cos(a0), 0.28, 0.148 * math.sin(a0)), (0.098 * math.cos(a0), 0.48, 0.098 * math.sin(a0)),
               (0.098 * math.cos(a1), 0.48, 0.098 * math.sin(a1)), (0.148 * math.cos(a1), 0.28, 0.148 * math.sin(a1))]
        shade.face(pts, inner, outward=(-math.cos(a0), 0, -math.sin(a0)))
    shade.finish()
    # What the lights-out takes away: the shade glowing through, its lit inside and the bulb.
    glow = kit.Part("Glow", root)
    lit = kit.material("ShadeLit", (0, 0, 0), emission=(1.0, 0.7, 0.42), strength=1.6)
    hot = kit.material("BulbLit", (0, 0, 0), emission=(1.0, 0.85, 0.65), strength=8.0)
    glow.cylinder((0, 0.38, 0), 0.1515, 0.2, lit, sides=24, top_radius=0.1015, caps=False)
    glow.cylinder((0, 0.36, 0), 0.03, 0.07, hot, sides=12)
    glow.finish()
    export("bedroom_lamp")


def mirror_frame():
    root = kit.empty("MirrorFrame")
    part = kit.Part("Frame", root)
    x, y, z = -1.975, 1.45, 1.3
    gilt = kit.material("Gilt", (0.55, 0.42, 0.2), roughness=0.35, metallic=1.0)
    for sy in (-1, 1):
        part.box((x, y + sy * 0.585, z), (0.05, 0.07, 0.69), gilt)
        part.box((x + 0.03, y + sy * 0.57, z), (0.012, 0.025, 0.62), pine)
    for sz in (-1, 1):
        part.box((x, y, z + sz * 0.31), (0.05, 1.24, 0.07), gilt)
        part.box((x + 0.03, y, z + sz * 0.295), (0.012, 1.12, 0.025), pine)
    part.finish()
    export("bedroom_mirror_frame")


def door_leaf():
    """The leaf in its hinge's frame: 0.9 m toward -Z, both faces panelled, a lever on each side."""
    root = kit.empty("DoorLeaf")
    part = kit.Part("Leaf", root)
    part.box((0, 1.025, -0.45), (0.04, 2.05, 0.89), paint, tile=0.8)
    for side in (-1, 1):
        for cy, h in ((1.5, 0.8), (0.55, 0.7)):
            for cz in (-0.24, -0.66):
                part.box((side * 0.021, cy, cz), (0.006, h, 0.3), paint, tile=0.8)
                part.box((side * 0.025, cy, cz), (0.003, h - 0.06, 0.24), paint, tile=0.8)
        part.box((side * 0.03, 1.0, -0.8), (0.012, 0.16, 0.05), metal)                      # rose plate
        part.cylinder((side * 0.045, 1.03, -0.8), 0.009, 0.03, metal, sides=10)
        part.box((side * 0.06, 1.03, -0.745), (0.016, 0.018, 0.12), metal)                 # lever
    part.finish()
    export("bedroom_door")


def door_frame():
    root = kit.empty("DoorFrame")
    part = kit.Part("Frame", root)
    x, z0, z1, top = -1.97, -0.25, 0.75, 2.1
    for z in (z0, z1):
        part.box((x, top / 2, z), (0.07, top, 0.1), paint, tile=0.8)                             # jamb
        part.box((x + 0.04, top / 2 + 0.04, z + (0.04 if z > 0 else -0.04)), (0.02, top + 0.08, 0.09), paint)
    part.box((x, top + 0.05, 0.25), (0.07, 0.1, 1.1), paint, tile=0.8)
    part.box((x + 0.04, top + 0.1, 0.25), (0.02, 0.09, 1.27), paint)
    part.box((x + 0.05, top + 0.155, 0.25), (0.02, 0.02, 1.29), paint)
    part.finish()
    export("bedroom_door_frame")


curtains()
rug()
wall_pictures()
clock()
fan()
lamp()
mirror_frame()
door_leaf()
door_frame()
