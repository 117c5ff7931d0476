"""The street the end scene walks out to, in the end scene's own coordinates (x across, z away from the
corridor's mouth at 24.5, y up): a row of building fronts across the road with lit and dark
windows, a shop with its shutter down and a lit doorway, the buildings either side of the mouth,
lane markings, puddles and a drain on the wet road, and the lamp post (its light is the scene's).
The scene keeps its own pavement, kerb and road slabs for their wet, glossy materials.
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "lib"))
sys.path.insert(0, str(HERE))
import bpy  # noqa: E402
import numpy as np  # noqa: E402
import pipeline  # noqa: E402
import sets_kit as kit  # noqa: E402

rng = pipeline.begin(seed=53)


def at(x, y, z):
    """Scene coordinates (y up, z away) to Blender's (z up); the exporter turns them back, and the
    game reads glTF's x mirrored, so x is mirrored here."""
    return (-x, -z, y)


def size(sx, sy, sz):
    return (sx, sz, sy)


def block(name, centre, extent, material_, bevel=0.0):
    return kit.box(name, at(*centre), size(*extent), material_, bevel=bevel)


def brick_picture(name, base, seed_rng):
    """Brick courses with dark mortar, each brick a little off in tone, soot streaks running down."""
    h, w = 256, 256
    rows, per_row = 16, 8
    rgb = np.zeros((h, w, 3))
    tone = kit.noise(seed_rng, h, w, 8)
    streak = np.repeat(np.array([[seed_rng.random() for _ in range(w)]]), h, axis=0)
    streak = np.clip((streak - 0.75) * 3.0, 0, 1) * np.linspace(1.0, 0.2, h)[:, None]
    for r in range(rows):
        shift = (r % 2) * (w // per_row // 2)
        for b in range(per_row + 1):
            x0 = b * (w // per_row) - shift
            f = 0.75 + 0.5 * seed_rng.random()
            ys, xs = slice(r * h // rows + 1, (r + 1) * h // rows - 1), slice(max(x0 + 1, 0), min(x0 + w // per_row - 1, w))
            for i in range(3):
                rgb[ys, xs, i] = base[i] * f
    for i in range(3):
        rgb[:, :, i] = np.where(rgb[:, :, i] == 0, 0.05, rgb[:, :, i]) * (0.8 + 0.4 * tone) * (1 - 0.6 * streak)
    return kit.picture(name, rgb)


def render_picture(name, base, seed_rng):
    """Painted render, stained and patchy, darker towards the pavement where the rain splashes."""
    h, w = 128, 128
    stains = kit.noise(seed_rng, h, w, 5) * 0.6 + kit.noise(seed_rng, h, w, 19) * 0.4
    rgb = np.empty((h, w, 3))
    for i in range(3):
        rgb[:, :, i] = base[i] * (0.7 + 0.5 * stains)
    return kit.picture(name, rgb)


trim = kit.material("Trim", (0.1, 0.1, 0.1), roughness=0.6)
frame_paint = kit.material("WindowFrame", (0.5, 0.48, 0.44), roughness=0.5)
dark_glass = kit.material("DarkGlass", (0.01, 0.012, 0.016), roughness=0.08, metallic=0.6)
lit_glass = [
    kit.material("WarmWindow", (0.3, 0.2, 0.1), emission=(1.0, 0.62, 0.28), strength=2.6),
    kit.material("CurtainWindow", (0.3, 0.1, 0.06), emission=(0.9, 0.3, 0.16), strength=2.2),
    kit.material("TvWindow", (0.05, 0.08, 0.12), emission=(0.45, 0.6, 1.0), strength=1.8),
]
shutter = kit.material("Shutter", (0.2, 0.21, 0.22), roughness=0.4, metallic=0.7)
paint_white = kit.material("RoadPaint", (0.7, 0.7, 0.66), roughness=0.3)
puddle = kit.material("Puddle", (0.01, 0.012, 0.015), roughness=0.02, metallic=0.5)
iron = kit.material("CastIron", (0.05, 0.05, 0.055), roughness=0.5, metallic=0.8)
lamp_glow = kit.material("LampGlow", (0.2, 0.25, 0.3), emission=(0.55, 0.7, 1.0), strength=4.0)

walls = [
    kit.material("BrickRed", (1, 1, 1), roughness=0.85, image=brick_picture("brick_red", (0.3, 0.1, 0.07), rng)),
    kit.material("BrickDark", (1, 1, 1), roughness=0.85, image=brick_picture("brick_dark", (0.17, 0.12, 0.1), rng)),
    kit.material("RenderGrey", (1, 1, 1), roughness=0.9, image=render_picture("render_grey", (0.3, 0.3, 0.31), rng)),
    kit.material("RenderOchre", (1, 1, 1), roughness=0.9, image=render_picture("render_ochre", (0.35, 0.28, 0.18), rng)),
]

parts = []


def window(x, y, z, facing, lit):
    """A window of 1.1 x 1.5 m with its frame, sill and lintel, set in a wall whose face is at z (or x)."""
    w, h = 1.1, 1.5
    glass = lit_glass[rng.randrange(len(lit_glass))] if lit else dark_glass
    if facing == "z":  # the front across the road, looking back towards the corridor
        parts.append(block("Frame", (x, y, z - 0.03), (w + 0.14, h + 0.14, 0.06), frame_paint))
        parts.append(block("Glass", (x, y, z - 0.065), (w, h, 0.02), glass))
        parts.append(block("Bar", (x, y, z - 0.08), (0.05, h, 0.02), frame_paint))
        parts.append(block("Sill", (x, y - h / 2 - 0.1, z - 0.1), (w + 0.3, 0.08, 0.2), trim))
        parts.append(block("Lintel", (x, y + h / 2 + 0.12, z - 0.03), (w + 0.3, 0.16, 0.06), trim))
    else:  # a side wall beside the mouth, its face towards +z (the street)
        parts.append(block("Frame", (x, y, z + 0.03), (w + 0.14, h + 0.14, 0.06), frame_paint))
        parts.append(block("Glass", (x, y, z + 0.065), (w, h, 0.02), glass))
        parts.append(block("Sill", (x, y - h / 2 - 0.1, z + 0.1), (w + 0.3, 0.08, 0.2), trim))


# Across the road: five fronts of different widths, heights and walls, their faces at z = 45.
x = -19.0
for index, (width, storeys) in enumerate([(7.0, 3), (6.0, 4), (8.0, 3), (5.5, 4), (7.5, 3)]):
    wall = walls[index % len(walls)]
    height = storeys * 3.0 + 0.6
    front = block("Front", (x + width / 2, height / 2, 45.5), (width, height, 1.0), wall)
    kit.box_uv_project(front, scale=(1 / 3.0, 1 / 3.0))
    parts.append(front)
    parts.append(block("Cornice", (x + width / 2, height - 0.15, 44.9), (width + 0.1, 0.3, 0.3), trim))
    columns = max(2, int(width // 2.2))
    for storey in range(storeys):
        for c in range(columns):
            wx = x + width * (c + 0.5) / columns
            if storey == 0 and index == 2 and c == columns // 2:
                continue  # the shop's doorway
            if storey == 0 and index == 2:
                continue  # the shop front below
            window(wx, 1.9 + storey * 3.0, 45.0, "z", rng.random() < 0.55)
    if index == 2:  # a corner shop, its shutter down, the flat's door beside it lit over the transom
        parts.append(block("Fascia", (x + width / 2, 3.1, 44.85), (width - 0.4, 0.6, 0.3), trim))
        parts.append(block("Shutter", (x + width / 2 - 1.0, 1.4, 44.95), (width - 3.0, 2.6, 0.1), shutter))
        parts.append(block("Door", (x + width - 1.1, 1.1, 44.96), (1.0, 2.2, 0.08), trim))
        parts.append(block("Transom", (x + width - 1.1, 2.45, 44.95), (1.0, 0.35, 0.06), lit_glass[0]))
    parts.append(block("DownPipe", (x + width - 0.15, height / 2, 44.9), (0.1, height, 0.1), iron))
    x += width

# Beside the corridor's mouth: the walls of the building the player comes out of, with windows.
for side in (-1, 1):
    face = block("Side", (side * 7.0, 4.5, 24.6), (12.0, 9.0, 0.3), walls[1])
    kit.box_uv_project(face, scale=(1 / 3.0, 1 / 3.0))
    parts.append(face)
    for wx in (side * 3.5, side * 6.5, side * 9.5):
        for wy in (4.4, 7.4):
            window(wx, wy, 24.75, "x", rng.random() < 0.4)
parts.append(block("Step", (0, 0.05, 24.9), (2.4, 0.1, 0.6), trim))

# The road: a dashed centre line, the give-way line at the kerb, a drain and puddles.
for i in range(9):
    parts.append(block("Dash", (-16 + i * 4.0, -0.095, 36.5), (2.0, 0.01, 0.14), paint_white))
parts.append(block("Drain", (2.3, -0.095, 29.95), (0.6, 0.01, 0.35), iron))
for i in range(7):
    px, pz = rng.uniform(-6, 6), rng.uniform(30.5, 43.0)
    sx, sz = rng.uniform(0.8, 2.6), rng.uniform(0.5, 1.6)
    parts.append(kit.cylinder("Puddle", at(px, -0.096, pz), 0.5, 0.004, puddle, vertices=20))
    parts[-1].scale = (sx, sz, 1.0)
    bpy.context.view_layer.objects.active = parts[-1]
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
street = kit.join("Street", parts)

# The lamp's light on the wet road: a soft streak running from under the head towards the corridor,
# the way a wet surface draws a light out into a long reflection.
h, w = 128, 32
ys, xs = np.mgrid[0:h, 0:w]
streak = np.exp(-((xs - w / 2) / (w * 0.28)) ** 2) * np.clip(ys / h, 0, 1) ** 0.7  # brightest under the lamp
streak *= np.clip((1 - ys / h) * 5, 0, 1)  # and soft where it starts, under the lamp
streak *= 0.75 + 0.25 * kit.noise(rng, h, w, 13)
image = bpy.data.images.new("lamp_reflection", w, h, alpha=True)
rgba = np.ones((h, w, 4), dtype=np.float32)
rgba[:, :, :3] = (0.5, 0.62, 0.9)  # the lamp's cold light: the exporter takes the emission from here
rgba[:, :, 3] = streak[::-1]
image.pixels.foreach_set(rgba.ravel())
image.file_format = "PNG"
image.pack()
shine = kit.material("LampShine", (0, 0, 0), roughness=0.1, emission=(0.5, 0.62, 0.9), strength=1.2, image=image)
links = shine.node_tree.links
tex = [n for n in shine.node_tree.nodes if n.type == "TEX_IMAGE"][0]
links.new(tex.outputs["Alpha"], shine.node_tree.nodes["Principled BSDF"].inputs["Alpha"])
for link in list(links):
    if link.to_socket.name == "Base Color":
        links.remove(link)
shine.blend_method = "BLEND"
bpy.ops.mesh.primitive_plane_add(size=1.0)
reflection = bpy.context.active_object
reflection.scale = (0.9, 9.0, 1.0)
reflection.location = at(0.15, -0.094, 36.0 - 4.5)
bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
reflection.name = "LampReflection"
reflection.data.materials.append(shine)

# The lamp post, standing where the scene's spot light hangs (pole at x -1.2, z 36, head 1.35 out).
post = [kit.cylinder("Pole", at(-1.2, 2.7, 36.0), 0.07, 5.4, iron, vertices=14),
        kit.cylinder("Base", at(-1.2, 0.4, 36.0), 0.13, 0.8, iron, vertices=14),
        block("Arm", (-0.5, 5.2, 36.0), (1.45, 0.07, 0.08), iron),
        block("Head", (0.15, 5.08, 36.0), (0.6, 0.12, 0.3), iron, bevel=0.02),
        block("Lens", (0.15, 5.01, 36.0), (0.5, 0.02, 0.22), lamp_glow)]
lamp = kit.join("LampPost", post)

pipeline.export("street", inputs=[HERE / "sets_kit.py"], animations=False)
