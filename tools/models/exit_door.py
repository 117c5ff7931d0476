"""The maze's exit: a steel fire door in its frame, with a push bar, kick plate, hinges and closer, and
the lit sign box above it. Three models, so that the door logic's hinge can swing the leaf alone:
exit_door_frame (origin on the floor at the middle of the opening), exit_door_leaf (origin at the
hinge edge, on the floor) and exit_sign (origin at the middle of the box).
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

rng = pipeline.begin(seed=31)

LEAF_W, LEAF_H, LEAF_T = 1.02, 2.12, 0.05


def painted_steel(name, base, size, seed_rng):
    """Worn gloss paint on steel: mottled tone, scuffs low down and round the bar, bare-metal scratches."""
    h, w = size
    tone = kit.noise(seed_rng, h, w, 6) * 0.5 + kit.noise(seed_rng, h, w, 23) * 0.5
    rows = np.linspace(1.0, 0.0, h)[:, None]  # 1 at the top of the picture
    grime = np.clip((0.22 - rows) / 0.22, 0, 1) * (0.6 + 0.4 * kit.noise(seed_rng, h, w, 17))
    hand = np.exp(-((rows - 0.47) / 0.06) ** 2) * np.linspace(0.3, 1.0, w)[None, :]
    scratch = kit.scratches(seed_rng, h, w, 28, w * 0.12) * 0.45
    rgb = np.empty((h, w, 3))
    for i in range(3):
        c = base[i] * (0.86 + 0.22 * tone)
        c = c * (1 - 0.55 * grime) + 0.03 * grime
        c = c * (1 - 0.25 * hand * kit.noise(seed_rng, h, w, 40))
        rgb[:, :, i] = c * (1 - scratch) + scratch * (0.42 + 0.1 * i / 2)
    return kit.picture(name, rgb)


# Leaf: steel in a worn grey-green gloss, 0.05 thick, hinge edge at x = 0 and the leaf towards -x:
# the game reads glTF's x mirrored, so in the game it runs from the hinge towards +x.
leaf_picture = painted_steel("exit_leaf_paint", (0.2, 0.27, 0.25), (512, 256), rng)
leaf_paint = kit.material("ExitLeafPaint", (1, 1, 1), roughness=0.45, metallic=0.3, image=leaf_picture)
steel = kit.material("BrushedSteel", (0.36, 0.36, 0.35), roughness=0.35, metallic=0.9)
dark_steel = kit.material("DarkSteel", (0.09, 0.09, 0.09), roughness=0.5, metallic=0.8)
bar_red = kit.material("PushBarRed", (0.45, 0.04, 0.03), roughness=0.4)
wired_glass = kit.material("WiredGlass", (0.03, 0.04, 0.04), roughness=0.1, metallic=0.2)

leaf_root = kit.empty("Leaf")
slab = kit.box("Slab", (-LEAF_W / 2, 0, LEAF_H / 2), (LEAF_W, LEAF_T, LEAF_H), leaf_paint, bevel=0.006)
kit.box_uv_project(slab, scale=(1 / LEAF_W, 1 / LEAF_H), offset=(LEAF_W / 2, LEAF_H / 2))
# The face is framed by a pressed panel, as a real steel leaf is.
panel = kit.box("Panel", (-LEAF_W / 2, -LEAF_T / 2 - 0.004, 1.2), (0.78, 0.008, 1.55), leaf_paint, bevel=0.003)
kit.box_uv_project(panel, scale=(1 / LEAF_W, 1 / LEAF_H), offset=(LEAF_W / 2, 1.2))
kick = kit.box("KickPlate", (-LEAF_W / 2, -LEAF_T / 2 - 0.002, 0.14), (LEAF_W - 0.04, 0.004, 0.26), steel)
window = kit.box("VisionPanel", (-LEAF_W / 2, -LEAF_T / 2 - 0.006, 1.62), (0.22, 0.012, 0.52), dark_steel,
                 bevel=0.004)
glass = kit.box("Glass", (-LEAF_W / 2, -LEAF_T / 2 - 0.0125, 1.62), (0.17, 0.002, 0.46), wired_glass)
leaf_parts = [slab, panel, kick, window, glass]
# Push bar: two end housings and the bar between, at hand height, red touch strip on the bar.
for x in (-0.1, -0.94):
    leaf_parts.append(kit.box("Housing", (x, -LEAF_T / 2 - 0.04, 1.0), (0.09, 0.08, 0.13), steel, bevel=0.012))
leaf_parts.append(kit.cylinder("Bar", (-0.52, -LEAF_T / 2 - 0.065, 1.0), 0.022, 0.8, steel, axis="X",
                               vertices=20))
leaf_parts.append(kit.box("TouchStrip", (-0.52, -LEAF_T / 2 - 0.085, 1.0), (0.5, 0.012, 0.03), bar_red,
                          bevel=0.004))
# Hinges on the edge, and the closer's body at the top.
for z in (0.25, 1.05, 1.85):
    leaf_parts.append(kit.cylinder("Knuckle", (0.004, -LEAF_T / 2 + 0.005, z), 0.012, 0.12, steel))
leaf_parts.append(kit.box("Closer", (-0.3, -LEAF_T / 2 - 0.03, LEAF_H - 0.1), (0.3, 0.06, 0.07), dark_steel,
                          bevel=0.01))
leaf_parts.append(kit.box("CloserArm", (-0.58, -LEAF_T / 2 - 0.07, LEAF_H - 0.08), (0.34, 0.02, 0.02),
                          dark_steel))
leaf = kit.join("LeafBody", leaf_parts)
leaf.parent = leaf_root

# Frame: pressed-steel jambs and head round a 1.04 x 2.2 m opening, with a stop and a threshold.
frame_picture = painted_steel("exit_frame_paint", (0.13, 0.14, 0.13), (256, 128), rng)
frame_paint = kit.material("ExitFramePaint", (1, 1, 1), roughness=0.5, metallic=0.4, image=frame_picture)
frame_root = kit.empty("Frame")
parts = []
for side in (-1, 1):
    parts.append(kit.box("Jamb", (side * 0.59, -0.04, 1.13), (0.1, 0.1, 2.26), frame_paint, bevel=0.008))
    parts.append(kit.box("Stop", (side * 0.53, 0.02, 1.1), (0.03, 0.04, 2.2), frame_paint))
parts.append(kit.box("Head", (0, -0.04, 2.26), (1.28, 0.1, 0.12), frame_paint, bevel=0.008))
parts.append(kit.box("Threshold", (0, -0.05, 0.006), (1.1, 0.16, 0.012), steel, bevel=0.003))
for p in parts:
    kit.box_uv_project(p, scale=(0.5, 0.5))
frame = kit.join("FrameBody", parts)
frame.parent = frame_root

# Sign: a steel box with a glowing red face; the game writes the word on it in the player's language.
sign_root = kit.empty("Sign")
glow = kit.material("SignGlow", (0.3, 0.02, 0.01), roughness=0.3, emission=(1.0, 0.06, 0.03), strength=2.2)
housing = kit.box("Housing", (0, 0.0, 0), (0.5, 0.06, 0.2), dark_steel, bevel=0.01)
face = kit.box("Face", (0, -0.031, 0), (0.46, 0.004, 0.16), glow)
bracket = kit.box("Bracket", (0, 0.03, 0.11), (0.06, 0.04, 0.04), dark_steel)
sign = kit.join("SignBox", [housing, face, bracket])
sign.parent = sign_root


def export(root, name):
    kit.clear_selection()
    root.select_set(True)
    for child in root.children_recursive:
        child.select_set(True)
    pipeline.export(name, inputs=[HERE / "sets_kit.py"], animations=False, selected_only=True)


export(frame_root, "exit_door_frame")
export(leaf_root, "exit_door_leaf")
export(sign_root, "exit_sign")
