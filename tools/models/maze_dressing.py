"""What breaks up the maze's walls and carpet, placed by MazeBuilder cell by cell: a skirting board
for every wall face, a return-air vent, a power outlet and a thermostat, damp stains for the carpet
and water marks and scuffs for the wallpaper. Each is its own model; a wall piece's origin is at
the foot of the wall face (the face at z 0, the room towards +z), a carpet stain's at its middle on
the floor.
"""
import math
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "lib"))
sys.path.insert(0, str(HERE))
import bpy  # noqa: E402
import numpy as np  # noqa: E402
import pipeline  # noqa: E402
import sets_kit as kit  # noqa: E402

rng = pipeline.begin(seed=61)
CELL = 2.5  # the maze's cell, the length of one skirting board


def decal_material(name, rgb, alpha):
    """An alpha-blended picture (dark stain over whatever lies under it)."""
    h, w = alpha.shape
    image = bpy.data.images.new(name, w, h, alpha=True)
    rgba = np.ones((h, w, 4), dtype=np.float32)
    rgba[:, :, :3] = rgb[::-1]
    rgba[:, :, 3] = np.clip(alpha[::-1], 0, 1)
    image.pixels.foreach_set(rgba.ravel())
    image.file_format = "PNG"
    image.pack()
    m = kit.material(name, (1, 1, 1), roughness=0.9, image=image)
    tex = [n for n in m.node_tree.nodes if n.type == "TEX_IMAGE"][0]
    m.node_tree.links.new(tex.outputs["Alpha"], m.node_tree.nodes["Principled BSDF"].inputs["Alpha"])
    m.blend_method = "BLEND"
    return m


def blotch(h, w, lobes):
    """A ragged blotch of overlapping lobes, 0 outside, 1 at its heart, with a darker dried rim."""
    ys, xs = np.mgrid[0:h, 0:w]
    u, v = xs / w - 0.5, ys / h - 0.5
    field = np.zeros((h, w))
    for _ in range(lobes):
        cx, cy = rng.uniform(-0.18, 0.18), rng.uniform(-0.18, 0.18)
        r = rng.uniform(0.08, 0.2)
        field = np.maximum(field, 1 - np.hypot(u - cx, v - cy) / r)
    warp = kit.noise(rng, h, w, 9) - 0.5
    field = field + warp * 0.5
    inside = np.clip(field * 4, 0, 1)
    rim = np.clip(1 - abs(field - 0.06) * 14, 0, 1)
    fade = np.clip((0.5 - np.hypot(u, v)) * 8, 0, 1)  # nothing reaches the quad's edge
    return inside * fade, rim * fade


def quad(name, material_, width, height, floor, centre_up=0.0):
    """A decal quad: on the floor facing up, or on the wall face facing into the room, its middle at centre_up."""
    bpy.ops.mesh.primitive_plane_add(size=1.0)
    obj = bpy.context.active_object
    if floor:
        obj.scale = (width, height, 1)
        obj.location = (0, 0, 0.004)
    else:
        obj.rotation_euler = (math.pi / 2, 0, 0)
        obj.scale = (width, height, 1)
        obj.location = (0, -0.004, centre_up)
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    obj.name = name
    obj.data.materials.append(material_)
    return obj


def export(name, objects):
    kit.clear_selection()
    for o in objects:
        o.select_set(True)
    pipeline.export(name, inputs=[HERE / "sets_kit.py"], animations=False, selected_only=True)


# Carpet stains: brown damp with a dried rim, three shapes.
for i in range(3):
    inside, rim = blotch(256, 256, 4 + i * 2)
    tone = kit.noise(rng, 256, 256, 21)
    rgb = np.stack([0.16 + 0.06 * tone, 0.12 + 0.04 * tone, 0.05 + 0.02 * tone], axis=2)
    alpha = np.clip(inside * (0.45 + 0.2 * tone) + rim * 0.35, 0, 0.8)
    export(f"maze_stain_{i + 1}", [quad("Stain", decal_material(f"maze_stain_{i + 1}", rgb, alpha), 1.0, 1.0, True)])

# Wallpaper wear: water run down from the ceiling, and scuffs and grime along the foot.
h, w = 256, 128
ys, xs = np.mgrid[0:h, 0:w]
runs = np.zeros((h, w))
for _ in range(7):
    cx, width, length = rng.uniform(0.2, 0.8) * w, rng.uniform(3, 12), rng.uniform(0.3, 1.0) * h
    runs = np.maximum(runs, np.clip(1 - abs(xs - cx) / width, 0, 1) * np.clip(1 - ys / length, 0, 1))
tide = np.clip(1 - ys / (h * 0.25), 0, 1) * (0.5 + 0.5 * kit.noise(rng, h, w, 7))
edge = np.clip(np.minimum(xs, w - xs) / (w * 0.2), 0, 1)
water = np.clip((runs * 0.6 + tide * 0.7) * edge, 0, 0.75)
rgb = np.stack([np.full((h, w), 0.28), np.full((h, w), 0.2), np.full((h, w), 0.07)], axis=2)
export("maze_wallwear_1", [quad("Wear", decal_material("maze_wallwear_1", rgb, water), 1.2, 2.4, False, 2.8 - 1.2)])

h, w = 64, 256
grime = kit.noise(rng, h, w, 11) * np.clip(1 - np.mgrid[0:h, 0:w][0][::-1] / (h * 0.9), 0, 1)
scuffs = kit.scratches(rng, h, w, 30, 30)
edge = np.clip(np.minimum(np.arange(w), w - np.arange(w)) / (w * 0.15), 0, 1)[None, :]
alpha = np.clip((grime * 0.7 + scuffs * 0.5) * edge, 0, 0.7)
rgb = np.stack([np.full((h, w), 0.1), np.full((h, w), 0.08), np.full((h, w), 0.05)], axis=2)
export("maze_wallwear_2", [quad("Scuffs", decal_material("maze_wallwear_2", rgb, alpha), 1.6, 0.4, False, 0.34)])


# Wall pieces are modelled on the face with their height in place; the walls' scenery goes below.
def on_wall(name, centre_up, extent, material_, bevel=0.0):
    x, y = centre_up
    sx, sy, depth = extent
    return kit.box(name, (x, -depth / 2, y), (sx, depth, sy), material_, bevel=bevel)


skirting_paint = kit.material("SkirtingPaint", (0.42, 0.36, 0.22), roughness=0.5)
board = on_wall("Skirting", (0, 0.06), (CELL, 0.12, 0.02), skirting_paint, bevel=0.004)
kit.box_uv_project(board, scale=(0.5, 0.5))
export("maze_skirting", [board])

grille_paint = kit.material("GrillePaint", (0.55, 0.52, 0.42), roughness=0.55, metallic=0.3)
duct = kit.material("DuctDark", (0.02, 0.02, 0.018), roughness=0.9)
vent = [on_wall("Frame", (0, 2.35), (0.56, 0.3, 0.02), grille_paint, bevel=0.005),
        on_wall("Duct", (0, 2.35), (0.48, 0.22, 0.022), duct)]
for i in range(7):
    vent.append(on_wall("Slat", (0, 2.26 + i * 0.03), (0.48, 0.012, 0.03), grille_paint))
export("maze_vent", [kit.join("Vent", vent)])

plastic = kit.material("YellowedPlastic", (0.55, 0.5, 0.38), roughness=0.45)
socket = kit.material("Socket", (0.05, 0.04, 0.03), roughness=0.8)
outlet = [on_wall("Plate", (0, 0.32), (0.075, 0.12, 0.008), plastic, bevel=0.003)]
for y in (0.3, 0.345):
    outlet.append(on_wall("Slots", (0, y), (0.03, 0.018, 0.009), socket))
export("maze_outlet", [kit.join("Outlet", outlet)])

thermostat = [on_wall("Case", (0, 1.5), (0.1, 0.13, 0.03), plastic, bevel=0.01),
              on_wall("Dial", (0, 1.51), (0.06, 0.03, 0.032), socket)]
export("maze_thermostat", [kit.join("Thermostat", thermostat)])
