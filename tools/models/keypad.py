"""The exit door's keypad: a worn stainless unit with a recessed display window, screws and a status
lamp (keypad_body, origin at the middle of its back), and one pale steel key cap (keypad_key, origin
at the middle of the cap) that every key shares; the game writes the legends and the display.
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

rng = pipeline.begin(seed=47)

W, H, D = 0.32, 0.5, 0.05  # the body, as the keypad prefab lays out its keys and display


def brushed(name, base, size, wear):
    """Brushed steel: fine horizontal streaks, fingerprints and grime where hands go, a few scratches."""
    h, w = size
    streaks = np.array([[rng.random()] for _ in range(h)]) * 0.6 + kit.noise(rng, h, w, 31) * 0.4
    grime = kit.noise(rng, h, w, 5) * kit.noise(rng, h, w, 13)
    scratch = kit.scratches(rng, h, w, 40, w * 0.25)
    rgb = np.empty((h, w, 3))
    for i in range(3):
        c = base[i] * (0.9 + 0.18 * streaks) * (1 - wear * grime) + scratch * 0.15
        rgb[:, :, i] = c
    return kit.picture(name, rgb)


body_steel = kit.material("KeypadSteel", (1, 1, 1), roughness=0.4, metallic=0.85,
                          image=brushed("keypad_steel", (0.42, 0.42, 0.4), (256, 160), 0.9))
bezel = kit.material("KeypadBezel", (0.03, 0.03, 0.03), roughness=0.6, metallic=0.2)
screw = kit.material("Screw", (0.3, 0.3, 0.28), roughness=0.35, metallic=1.0)
lamp = kit.material("StatusLamp", (0.1, 0.02, 0.01), roughness=0.2, emission=(1.0, 0.15, 0.05), strength=1.5)

body_root = kit.empty("Keypad")
plate = kit.box("Plate", (0, -D / 2, 0), (W, D, H), body_steel, bevel=0.012)
kit.box_uv_project(plate, scale=(1 / W, 1 / H), offset=(W / 2, H / 2))
parts = [plate]
# The display sits in a black bezel near the top, where the prefab puts its screen.
parts.append(kit.box("Bezel", (0, -D - 0.002, 0.17), (0.29, 0.004, 0.11), bezel, bevel=0.004))
# A shallow raised rim round the key field.
parts.append(kit.box("KeyField", (0, -D - 0.002, -0.045), (0.285, 0.004, 0.27), bezel, bevel=0.003))
for x in (-0.135, 0.135):
    for z in (-0.225, 0.225):
        parts.append(kit.cylinder("Screw", (x, -D - 0.002, z), 0.008, 0.006, screw, axis="Y", vertices=12))
parts.append(kit.cylinder("Lamp", (0.12, -D - 0.003, 0.23), 0.005, 0.006, lamp, axis="Y", vertices=12))
body = kit.join("KeypadBody", parts)
body.parent = body_root

# A pale steel cap with a softly domed face: dark legends on it read from across the corridor.
cap_steel = kit.material("KeyCap", (0.72, 0.71, 0.67), roughness=0.45, metallic=0.6)
key_root = kit.empty("Key")
cap = kit.box("Cap", (0, 0, 0), (0.07, 0.02, 0.055), cap_steel, bevel=0.005)
cap.parent = key_root

for root, name in ((body_root, "keypad_body"), (key_root, "keypad_key")):
    kit.clear_selection()
    root.select_set(True)
    for child in root.children_recursive:
        child.select_set(True)
    pipeline.export(name, inputs=[HERE / "sets_kit.py"], animations=False, selected_only=True)
