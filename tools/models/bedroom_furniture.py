"""The bedroom's furniture, one model each: the bed with its rumpled bedding, the nightstand, the
wardrobe, the desk with what lies on it, the chair with clothes over it, the bookcase and the wall
shelf. Each stands on its own origin at floor level with its front toward +Z."""
import math
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path[:0] = [str(HERE / "lib"), str(HERE)]
import numpy as np  # noqa: E402
import pipeline  # noqa: E402
import bedroom_kit as kit  # noqa: E402

rng = pipeline.begin(seed=1031)

# ---------------------------------------------------------------- materials
pine = kit.material("Pine", picture=kit.save_picture("pine", kit.wood(rng, (0.42, 0.28, 0.16), (0.72, 0.54, 0.34))),
                    roughness=0.55)
walnut = kit.material("Walnut", picture=kit.save_picture("walnut", kit.wood(rng, (0.16, 0.09, 0.05), (0.36, 0.22, 0.12),
                                                                             rings=20)), roughness=0.5)
painted = kit.material("PaintedWood", picture=kit.save_picture(
    "painted", kit.tint(kit.smooth_noise(rng, 512, 8), (0.70, 0.70, 0.68), (0.86, 0.86, 0.84))), roughness=0.6)
sheet = kit.material("Sheet", picture=kit.save_picture("sheet", kit.fabric(rng, (0.80, 0.82, 0.86))), roughness=0.9)
duvet = kit.material("Duvet", picture=kit.save_picture(
    "duvet", kit.plaid(rng, (0.20, 0.28, 0.48), (0.75, 0.62, 0.30), (0.12, 0.16, 0.30))), roughness=0.95)
pillowcase = kit.material("Pillowcase", picture=kit.save_picture("pillowcase", kit.fabric(rng, (0.62, 0.70, 0.82),
                                                                                         weave=96)), roughness=0.9)
knit = kit.material("Knit", picture=kit.save_picture("knit", kit.fabric(rng, (0.55, 0.18, 0.16), weave=48, depth=0.3)),
                    roughness=1.0)
denim = kit.material("Denim", picture=kit.save_picture("denim", kit.fabric(rng, (0.18, 0.26, 0.42), weave=160,
                                                                          depth=0.25)), roughness=0.95)
metal = kit.material("BrushedMetal", (0.55, 0.55, 0.56), roughness=0.35, metallic=1.0)
black = kit.material("BlackPlastic", (0.03, 0.03, 0.035), roughness=0.45)
ceramic = kit.material("Ceramic", (0.78, 0.74, 0.66), roughness=0.25)
paper = kit.material("Paper", (0.88, 0.87, 0.82), roughness=0.9)
leaf = kit.material("Leaf", (0.12, 0.32, 0.12), roughness=0.7)
terracotta = kit.material("Terracotta", (0.55, 0.27, 0.16), roughness=0.8)
BOOK_COLOURS = [(0.55, 0.12, 0.10), (0.12, 0.25, 0.45), (0.15, 0.35, 0.20), (0.70, 0.58, 0.28),
                (0.20, 0.20, 0.22), (0.80, 0.78, 0.70), (0.45, 0.22, 0.40)]
books = [kit.material(f"Book{i}", picture=kit.save_picture(f"book{i}", kit.fabric(rng, c, size=128, weave=16, depth=0.2,
                                                                                   blotch=0.3)), roughness=0.8)
         for i, c in enumerate(BOOK_COLOURS)]


def row_of_books(part, x0, x1, y, z, depth_max=0.22, height_max=0.28, lean_last=True):
    """Books standing from x0 toward x1 on a board at height y, spines toward +Z at z."""
    x = x0
    while True:
        w = rng.uniform(0.022, 0.05)
        if x + w > x1:
            break
        h = rng.uniform(0.6, 1.0) * height_max
        d = rng.uniform(0.7, 1.0) * depth_max
        part.box((x + w / 2, y + h / 2, z - d / 2), (w, h, d), rng.choice(books), tile=0.3)
        x += w + rng.uniform(0.0, 0.004)
    return x


def export(name):
    kit.export_prop(pipeline, name, inputs=[HERE / "bedroom_kit.py"])


# ---------------------------------------------------------------- bed
def bed():
    root = kit.empty("Bed")
    frame = kit.Part("Frame", root)
    W, L = 1.5, 2.1
    for sx in (-1, 1):
        frame.box((sx * (W / 2 - 0.03), 0.22, 0), (0.06, 0.22, L), pine)            # side rails
        for sz in (-1, 1):
            frame.box((sx * (W / 2 - 0.04), 0.2, sz * (L / 2 - 0.04)), (0.08, 0.4, 0.08), pine)  # legs
    frame.box((0, 0.22, L / 2 - 0.03), (W, 0.22, 0.06), pine)                        # foot rail
    frame.box((0, 0.2, 0), (W - 0.1, 0.03, L - 0.1), pine, skip=("bottom",))          # slats board
    frame.box((0, 0.58, -L / 2 + 0.04), (W + 0.04, 1.0, 0.06), pine)                  # headboard
    frame.box((0, 1.1, -L / 2 + 0.04), (W + 0.1, 0.05, 0.09), pine)                   # its cap
    for i in range(5):                                                                 # its slats
        frame.box((-0.5 + i * 0.25, 0.62, -L / 2 + 0.08), (0.09, 0.7, 0.02), pine)
    frame.box((0, 0.45, 0.02), (1.42, 0.2, 2.0), sheet, tile=0.6)                     # mattress
    frame.finish()

    top = 0.55
    pillows = kit.Part("Pillows", root)
    for px, tilt in ((-0.33, 0.05), (0.3, -0.03)):
        def puff(u, v, side, px=px, tilt=tilt):
            x, z = (u - 0.5) * 0.62, (v - 0.5) * 0.42
            bulge = (1 - (2 * u - 1) ** 4) * (1 - (2 * v - 1) ** 4)
            dent = 0.02 * math.exp(-((u - 0.5) ** 2 + (v - 0.45) ** 2) * 30)
            y = side * (0.07 * bulge - (dent if side > 0 else 0))
            return (px + x, top + 0.07 + y + tilt * (u - 0.5) * 0.3, -0.8 + z)
        pillows.grid(0.62, 0.42, 12, 8, lambda u, v: puff(u, v, 1), pillowcase, outward=(0, 1, 0), tile=0.4)
        pillows.grid(0.62, 0.42, 12, 8, lambda u, v: puff(u, v, -1), pillowcase, outward=(0, -1, 0), tile=0.4)
    pillows.finish(smooth=True)

    wrinkles = kit.smooth_noise(rng, 64, 5)

    def duvet_point(u, v):
        # Across: flat on the mattress, falling down both sides; along: from the fold to past the foot.
        x = (u - 0.5) * 1.9
        z = -0.5 + v * 1.58
        edge = max(0.0, abs(x) - 0.72)
        y = top + 0.04 - min(edge, 0.3) * 1.0
        xo = math.copysign(min(abs(x), 0.74 + 0.04 * min(edge / 0.3, 1)), x)
        if z > 1.02:   # over the foot of the mattress
            y -= (z - 1.02) * 1.0
            z = 1.03 + 0.02 * (z - 1.02)
        n = wrinkles[int(v * 63) % 64, int(u * 63) % 64] - 0.5
        bump = 0.05 * n + 0.025 * math.sin(u * 19 + v * 7) * math.sin(v * 13)
        hump = 0.09 * math.exp(-((x - 0.15) ** 2 * 6 + (z - 0.25) ** 2 * 3))   # the slept-in hollow
        return (xo + 0.02 * n, y + max(bump, -0.02) + hump * (edge == 0), z)
    cover = kit.Part("Duvet", root)
    cover.grid(1.9, 1.58, 30, 24, duvet_point, duvet, tile=0.5, double=True)

    def fold_point(u, v):   # the turned-back edge by the pillows
        x = (u - 0.5) * 1.5
        edge = max(0.0, abs(x) - 0.72)
        return (x * 0.99, top + 0.08 - edge * 0.8 + 0.03 * math.sin(u * 11), -0.52 - v * 0.18 + 0.05 * math.sin(u * 6))
    cover.grid(1.5, 0.18, 20, 3, fold_point, sheet, tile=0.5, double=True)
    cover.finish(smooth=True)
    export("bedroom_bed")


# ---------------------------------------------------------------- nightstand
def nightstand():
    root = kit.empty("Nightstand")
    body = kit.Part("Body", root)
    body.box((0, 0.33, 0), (0.5, 0.54, 0.43), pine)
    body.box((0, 0.605, 0), (0.52, 0.03, 0.45), pine)                     # top
    for sx in (-1, 1):
        for sz in (-1, 1):
            body.box((sx * 0.22, 0.03, sz * 0.18), (0.04, 0.06, 0.04), walnut)
    body.box((0, 0.44, 0.22), (0.44, 0.18, 0.02), painted)                # drawer fronts
    body.box((0, 0.2, 0.22), (0.44, 0.2, 0.02), painted)
    body.cylinder((0, 0.44, 0.24), 0.012, 0.02, metal, sides=8)
    body.cylinder((0, 0.2, 0.24), 0.012, 0.02, metal, sides=8)
    body.box((0.12, 0.625, -0.05), (0.1, 0.015, 0.14), paper)             # a paperback
    body.finish()
    export("bedroom_nightstand")


# ---------------------------------------------------------------- wardrobe
def wardrobe():
    root = kit.empty("Wardrobe")
    body = kit.Part("Body", root)
    W, H, D = 1.0, 2.0, 0.56
    body.box((0, H / 2 + 0.05, -0.01), (W, H - 0.1, D - 0.02), walnut)
    body.box((0, 0.04, 0), (W - 0.04, 0.08, D - 0.06), black)            # plinth
    body.box((0, H + 0.02, 0), (W + 0.04, 0.05, D + 0.02), walnut)       # cornice
    for sx in (-1, 1):
        cx = sx * W / 4
        body.box((cx, H / 2 + 0.05, D / 2 - 0.005), (W / 2 - 0.01, H - 0.14, 0.02), walnut)       # door
        for cy, h in ((1.45, 0.8), (0.55, 0.7)):
            body.box((cx, cy, D / 2 + 0.008), (W / 2 - 0.12, h, 0.006), pine, skip=("back",))     # panels
            body.box((cx, cy, D / 2 + 0.012), (W / 2 - 0.17, h - 0.05, 0.004), walnut, skip=("back",))
        body.cylinder((cx - sx * 0.2, 1.05, D / 2 + 0.03), 0.008, 0.16, metal, sides=8)          # handle
    body.finish()
    # A jacket hanging from the door handle.
    coat = kit.Part("Jacket", root)

    def drape(u, v):
        x = (u - 0.5) * 0.36
        y = 1.12 - v * 0.75
        z = 0.32 + 0.04 * math.sin(u * 9 + v * 3) + 0.05 * v * (1 - abs(2 * u - 1))
        return (0.16 + x * (0.6 + 0.4 * v), y, z)
    coat.grid(0.36, 0.75, 10, 10, drape, denim, outward=(0, 0, 1), double=True)
    coat.finish(smooth=True)
    export("bedroom_wardrobe")


# ---------------------------------------------------------------- desk
def desk():
    root = kit.empty("Desk")
    body = kit.Part("Body", root)
    W, D, H = 1.2, 0.6, 0.75
    body.box((0, H - 0.015, 0), (W, 0.03, D), pine)
    for sx in (-1, 1):
        body.box((sx * (W / 2 - 0.03), (H - 0.03) / 2, -D / 2 + 0.03), (0.04, H - 0.03, 0.04), walnut)
    body.box((-(W / 2 - 0.03), (H - 0.03) / 2, D / 2 - 0.03), (0.04, H - 0.03, 0.04), walnut)
    body.box((W / 2 - 0.21, (H - 0.03) / 2, 0), (0.4, H - 0.03, D - 0.02), painted)          # drawer unit
    for i in range(3):
        body.box((W / 2 - 0.21, 0.12 + i * 0.23, D / 2), (0.36, 0.2, 0.02), painted, skip=("back",))
        body.box((W / 2 - 0.21, 0.18 + i * 0.23, D / 2 + 0.015), (0.12, 0.015, 0.015), metal)
    # What lies on it: a laptop left open, a mug, papers, a pen pot.
    laptop = (-0.15, H, 0.02)
    body.box((laptop[0], H + 0.01, laptop[2] + 0.05), (0.34, 0.018, 0.23), metal, tile=0.3)
    body.box((laptop[0], H + 0.0195, laptop[2] + 0.07), (0.3, 0.001, 0.12), black, skip=("bottom",))  # keys
    lid = [(laptop[0] - 0.17, H + 0.02, laptop[2] - 0.065), (laptop[0] + 0.17, H + 0.02, laptop[2] - 0.065),
           (laptop[0] + 0.17, H + 0.23, laptop[2] - 0.11), (laptop[0] - 0.17, H + 0.23, laptop[2] - 0.11)]
    body.face(lid, metal, outward=(0, 0.2, -1))
    body.face(lid, black, outward=(0, -0.2, 1))
    body.cylinder((0.32, H + 0.05, 0.12), 0.04, 0.1, ceramic, sides=14)
    body.cylinder((0.32, H + 0.0995, 0.12), 0.034, 0.001, black, sides=14, caps=True)   # coffee
    for i in range(4):
        body.box((0.2 + 0.01 * i, H + 0.003 + i * 0.003, -0.12 + 0.012 * i), (0.21, 0.002, 0.297), paper)
    body.cylinder((-0.5, H + 0.06, -0.2), 0.035, 0.12, black, sides=10, caps=False)
    for i in range(4):
        a = i * 1.6
        body.box((-0.5 + 0.012 * math.cos(a), H + 0.15, -0.2 + 0.012 * math.sin(a)), (0.008, 0.14, 0.008),
                 books[i % len(books)])
    body.finish()
    # The desk lamp: a weighted base, an arm and a head whose inside glows.
    lamp = kit.Part("DeskLamp", root)
    lamp.cylinder((-0.45, H + 0.012, 0.05), 0.07, 0.024, black, sides=16)
    lamp.box((-0.45, H + 0.2, 0.02), (0.015, 0.36, 0.015), metal)
    lamp.box((-0.45, H + 0.38, 0.08), (0.015, 0.015, 0.14), metal)
    lamp.cylinder((-0.45, H + 0.35, 0.17), 0.035, 0.07, black, sides=14, top_radius=0.02, caps=False)
    lamp.finish()
    bulb = kit.Part("DeskLampGlow", root)
    bulb.cylinder((-0.45, H + 0.316, 0.17), 0.033, 0.002, kit.material("WarmBulb", (0, 0, 0), emission=(1.0, 0.8, 0.55),
                                                                       strength=6.0), sides=14)
    bulb.finish()
    export("bedroom_desk")


# ---------------------------------------------------------------- chair
def chair():
    root = kit.empty("Chair")
    body = kit.Part("Body", root)
    S, Y = 0.44, 0.46
    body.box((0, Y, 0), (S, 0.04, S), pine)
    for sx in (-1, 1):
        for sz in (-1, 1):
            body.box((sx * (S / 2 - 0.025), Y / 2, sz * (S / 2 - 0.025)), (0.035, Y, 0.035), walnut)
        body.box((sx * (S / 2 - 0.025), Y + 0.23, -S / 2 + 0.025), (0.035, 0.46, 0.035), walnut)   # back posts
    for y in (0.75, 0.88):
        body.box((0, y, -S / 2 + 0.025), (S, 0.06, 0.025), pine)
    body.finish()
    clothes = kit.Part("Clothes", root)
    folds = kit.smooth_noise(rng, 32, 4)

    def hoodie(u, v):
        # Up the front of the back rest, over its top, and down behind it.
        x = (u - 0.5) * 0.5
        n = folds[int(v * 31), int(u * 31)] - 0.5
        if v < 0.45:
            y, z = 0.62 + v / 0.45 * 0.3, -S / 2 + 0.05
        elif v < 0.55:
            a = (v - 0.45) / 0.1 * math.pi
            y, z = 0.92 + 0.02 * math.sin(a), -S / 2 + 0.05 - 0.06 * (1 - math.cos(a)) / 2
        else:
            y, z = 0.92 - (v - 0.55) / 0.45 * 0.5, -S / 2 - 0.01 - (v - 0.55) * 0.1
        return (x * (1 + 0.3 * (v > 0.55) * (v - 0.55)), y + 0.02 * n, z + 0.03 * n)
    clothes.grid(0.5, 0.8, 10, 20, hoodie, knit, outward=(0, 0, 1), tile=0.3, double=True)

    def jeans(u, v):
        x = (u - 0.5) * 0.34
        z = (v - 0.5) * 0.4
        n = folds[int(u * 31), int(v * 31)] - 0.5
        hang = max(0.0, z - 0.2) * 1.5
        return (x + 0.03, Y + 0.035 + 0.02 * n + 0.03 * math.sin(v * 9) ** 2 - hang, min(z, 0.22) + 0.02)
    clothes.grid(0.34, 0.5, 8, 12, jeans, denim, tile=0.3, double=True)
    clothes.finish(smooth=True)
    export("bedroom_chair")


# ---------------------------------------------------------------- bookcase
def bookcase():
    root = kit.empty("Bookcase")
    body = kit.Part("Body", root)
    W, H, D = 0.8, 1.8, 0.3
    for sx in (-1, 1):
        body.box((sx * (W / 2 - 0.01), H / 2, 0), (0.02, H, D), painted)
    body.box((0, H / 2, -D / 2 + 0.005), (W - 0.04, H, 0.01), painted)
    shelves = [0.04, 0.42, 0.8, 1.18, 1.5, H - 0.01]
    for y in shelves:
        body.box((0, y, 0), (W - 0.04, 0.02, D), painted)
    body.finish()
    things = kit.Part("Books", root)
    for i, y in enumerate(shelves[:-1]):
        end = row_of_books(things, -W / 2 + 0.03, rng.uniform(0.05, 0.3), y + 0.01, D / 2 - 0.02,
                           height_max=min(0.3, shelves[i + 1] - y - 0.04))
        if i == 1:   # a potted plant
            things.cylinder((end + 0.1, y + 0.07, 0), 0.06, 0.12, terracotta, sides=12, top_radius=0.07)
            for k in range(7):
                a = k * 2 * math.pi / 7
                tip = (end + 0.1 + 0.12 * math.cos(a), y + 0.28 + 0.05 * math.sin(3 * a), 0.12 * math.sin(a))
                base = (end + 0.1, y + 0.14, 0)
                side = (0.02 * -math.sin(a), 0, 0.02 * math.cos(a))
                pts = [tuple(np.add(base, side)), tip, tuple(np.subtract(base, side))]
                things.face(pts, leaf, outward=(math.cos(a), 0.5, math.sin(a)))
                things.face(pts, leaf, outward=(-math.cos(a), -0.5, -math.sin(a)))
        elif i == 3:  # a stack lying flat and a box
            for k in range(3):
                things.box((end + 0.12, y + 0.02 + k * 0.035, 0.0), (0.2 - k * 0.02, 0.033, 0.24 - k * 0.02),
                           books[(k + 2) % len(books)], tile=0.3)
            things.box((W / 2 - 0.1, y + 0.06, 0), (0.12, 0.1, 0.16), walnut)
        elif i == 0:
            things.box((W / 2 - 0.12, y + 0.12, 0.0), (0.14, 0.22, 0.2), black)   # a speaker
            things.cylinder((W / 2 - 0.12, y + 0.1, 0.1), 0.04, 0.004, metal, sides=14)
    things.finish()
    export("bedroom_bookcase")


# ---------------------------------------------------------------- wall shelf
def wall_shelf():
    root = kit.empty("WallShelf")
    body = kit.Part("Board", root)
    body.box((0, 0, 0), (1.0, 0.025, 0.2), pine)
    for sx in (-0.38, 0.38):
        body.box((sx, -0.07, -0.08), (0.02, 0.12, 0.03), black)
    end = row_of_books(body, -0.48, 0.05, 0.0125, 0.09, depth_max=0.18, height_max=0.24)
    body.box((end + 0.02, 0.1, 0.0), (0.018, 0.2, 0.16), black)                       # a bookend
    body.cylinder((0.28, 0.06, 0.0), 0.035, 0.1, ceramic, sides=12)                    # a jar
    body.cylinder((0.4, 0.0125 + 0.015, 0.02), 0.05, 0.03, walnut, sides=14)           # a figure's base
    body.cylinder((0.4, 0.1, 0.02), 0.018, 0.12, kit.material("Gold", (0.8, 0.62, 0.25), roughness=0.3,
                                                                 metallic=1.0), sides=10, top_radius=0.03)
    body.finish()
    export("bedroom_wall_shelf")


bed()
nightstand()
wardrobe()
desk()
chair()
bookcase()
wall_shelf()
