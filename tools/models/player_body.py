"""The player's own body, seen only in the bedroom mirror and hanging from the creature's hand at the
catch: a barefoot person in faded striped pyjamas. One skinned mesh, one material (1024 base colour,
normal with the cloth's folds, roughness), 21 joints, and the clips Idle and Run
(content/models/player_*.json).

Run: BLENDER_THREADS=4 tools/build-models player_body
"""
import math
import pathlib
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "lib"))
sys.path.insert(0, str(HERE / "figures"))
import bpy  # noqa: E402
import numpy as np  # noqa: E402
import figure  # noqa: E402
import pipeline  # noqa: E402
from figure import Bone  # noqa: E402

pipeline.begin(seed=8)
TEXTURE = 1024
UP = (0, 0, 1)
LEFT = [
    Bone("Hips", None, (0, 0.0, 0.95), (0, 0.0, 1.08), ((0.15, 0.1), (0.135, 0.09))),
    Bone("Spine", "Hips", (0, 0.0, 1.08), (0, 0.0, 1.25), ((0.135, 0.09), (0.15, 0.1)), segments=2),
    Bone("Chest", "Spine", (0, 0.0, 1.25), (0, 0.01, 1.46), ((0.16, 0.105), (0.14, 0.09)), segments=2),
    Bone("Neck", "Chest", (0, 0.01, 1.46), (0, 0.0, 1.56), ((0.05, 0.05), (0.05, 0.05))),
    Bone("Head", "Neck", (0, 0.0, 1.56), (0, -0.01, 1.76), ((0.075, 0.085), (0.085, 0.095)), segments=2),
    Bone("ClavicleL", "Chest", (0.0, 0.01, 1.43), (0.17, 0.02, 1.43), ((0.05, 0.05), (0.055, 0.05))),
    Bone("ShoulderL", "ClavicleL", (0.17, 0.02, 1.43), (0.22, 0.03, 1.15), ((0.05, 0.05), (0.042, 0.042)),
         segments=2),
    Bone("ElbowL", "ShoulderL", (0.22, 0.03, 1.15), (0.25, 0.0, 0.9), ((0.04, 0.04), (0.032, 0.03)), segments=2),
    Bone("HandL", "ElbowL", (0.25, 0.0, 0.9), (0.26, -0.01, 0.74), ((0.03, 0.015), (0.025, 0.012))),
    Bone("HipL", "Hips", (0.09, 0.0, 0.93), (0.1, -0.01, 0.5), ((0.075, 0.075), (0.055, 0.055)), segments=2),
    Bone("KneeL", "HipL", (0.1, -0.01, 0.5), (0.1, 0.02, 0.08), ((0.052, 0.052), (0.04, 0.04)), segments=2),
    Bone("FootL", "KneeL", (0.1, 0.02, 0.08), (0.11, -0.1, 0.03), ((0.035, 0.035), (0.04, 0.018)), face=UP),
    Bone("ToeL", "FootL", (0.11, -0.1, 0.03), (0.115, -0.16, 0.02), ((0.04, 0.016), (0.03, 0.012)), face=UP),
]
BONES = figure.mirrored(LEFT)


def regions(obj):
    """Masks the bake shaders read: R bare skin (head, neck, hands, feet), G hair, B the trousers."""
    p = figure.positions(obj)
    d = figure.segment_distances(p, BONES)
    nearest = [BONES[i].name for i in d.argmin(1)]
    skin = np.array([n.startswith(("Head", "Neck", "Hand", "Foot", "Toe")) for n in nearest], float)
    skin = np.maximum(skin, (p[:, 2] > 1.5).astype(float))
    head = np.array([0.0, -0.005, 1.67])
    rel = p - head
    hair = ((rel[:, 2] > 0.0) | (rel[:, 1] > 0.02)) & (p[:, 2] > 1.6)
    hair &= ~((rel[:, 1] < -0.04) & (rel[:, 2] < 0.07))
    trousers = np.array([n.startswith(("Hip", "Knee")) for n in nearest], float) * (1 - skin)
    figure.set_colors(obj, "mask", np.stack([skin, hair.astype(float), trousers, np.ones(len(p))], 1))


def folds(obj):
    """The detailed version: the cloth's soft folds at elbows, knees and waist, the hair's strands."""
    p = figure.positions(obj)
    n = np.zeros(len(p) * 3)
    obj.data.vertices.foreach_get("normal", n)
    n = n.reshape(-1, 3)
    bends = np.zeros(len(p))
    for joint in ("ElbowL", "ElbowR", "KneeL", "KneeR", "Spine"):
        b = next(b for b in BONES if b.name == joint)
        bends += np.exp(-(np.linalg.norm(p - np.array(b.head), axis=1) / 0.08) ** 2)
    around = np.arctan2(p[:, 1], p[:, 0])
    wrinkle = np.sin(p[:, 2] * 160 + np.sin(around * 3) * 2) * bends
    hair = (p[:, 2] > 1.62) * np.sin(around * 60) * 0.5
    figure.set_positions(obj, p + n * (0.004 * wrinkle + 0.002 * hair)[:, None])


def colour_shader(tree):
    """Faded blue-grey pyjamas with thin pale stripes, darker trousers, pale skin, brown hair."""
    nodes, links = tree.nodes, tree.links
    coords = nodes.new("ShaderNodeTexCoord")
    mask = figure.mask_channels(tree)
    stripes = nodes.new("ShaderNodeTexWave")
    stripes.wave_type, stripes.bands_direction = "BANDS", "X"
    stripes.inputs["Scale"].default_value = 9.0
    stripes.inputs["Distortion"].default_value = 0.6
    links.new(coords.outputs["Object"], stripes.inputs["Vector"])
    thin = nodes.new("ShaderNodeMapRange")
    thin.inputs["From Min"].default_value, thin.inputs["From Max"].default_value = 0.8, 0.95
    links.new(stripes.outputs["Fac"], thin.inputs["Value"])
    wear = nodes.new("ShaderNodeTexNoise")
    wear.inputs["Scale"].default_value = 12.0
    links.new(coords.outputs["Object"], wear.inputs["Vector"])

    def mix(a, b, fac):
        m = nodes.new("ShaderNodeMix")
        m.data_type = "RGBA"
        for socket, value in ((m.inputs[6], a), (m.inputs[7], b)):
            if isinstance(value, tuple):
                socket.default_value = figure.linear(value)
            else:
                links.new(value, socket)
        links.new(fac, m.inputs["Factor"])
        return m.outputs[2]

    cloth = mix((0.36, 0.42, 0.5), (0.3, 0.35, 0.42), wear.outputs["Fac"])
    cloth = mix(cloth, (0.7, 0.72, 0.72), thin.outputs["Result"])
    cloth = mix(cloth, (0.2, 0.23, 0.3), mask["Blue"])
    skin = mix((0.78, 0.6, 0.5), (0.7, 0.5, 0.43), wear.outputs["Fac"])
    body = mix(cloth, skin, mask["Red"])
    return mix(body, (0.18, 0.12, 0.08), mask["Green"])


def roughness_shader(tree):
    nodes, links = tree.nodes, tree.links
    mask = figure.mask_channels(tree)
    rough = nodes.new("ShaderNodeMapRange")
    rough.inputs["To Min"].default_value, rough.inputs["To Max"].default_value = 0.92, 0.6
    links.new(mask["Red"], rough.inputs["Value"])
    join = nodes.new("ShaderNodeCombineColor")
    links.new(rough.outputs["Result"], join.inputs["Green"])
    return join.outputs["Color"]


def wave(phase, low, high, shift=0.0):
    return low + (high - low) * (0.5 - 0.5 * math.cos(2 * math.pi * (phase + shift)))


def idle(feet):
    """Standing, breathing, weight shifting a little."""
    length = 4.0
    clip = figure.Clip(rig, "Idle", length, feet)
    for bone, pose in (("Chest", lambda p: (wave(p, -1, 2), 0, 0)), ("Neck", lambda p: (wave(p, 2, 0), 0, 0)),
                       ("Head", lambda p: (wave(p, 0, 3, 0.3), wave(p, -3, 3, 0.1), 0)),
                       ("Hips", lambda p: (0, 0, wave(p, -1.5, 1.5)))):
        clip.turn(bone, [(t, pose(t / length)) for t in figure.frames(length)])
    clip.move("Hips", [(t, (0, -0.01 + 0.005 * math.cos(2 * math.pi * t / length), 0)) for t in figure.frames(length)])
    figure.both(clip, "Shoulder", length, lambda p: (wave(p, -2, 2), 0, 4))
    figure.both(clip, "Elbow", length, lambda p: (wave(p, 8, 12), 0, 0))
    return clip


def run(feet):
    """Running flat out, arms pumping, leaning in."""
    length = 0.7
    clip = figure.Clip(rig, "Run", length, feet)
    figure.gait(clip, feet, "Hips", length, duty=0.36, speed=3.6, lift=0.2, drop=0.08, bob=0.03)
    for bone, pose in (("Spine", lambda p: (10, wave(p, -8, 8), 0)), ("Chest", lambda p: (6, wave(p, 6, -6), 0)),
                       ("Head", lambda p: (-10, wave(p, -4, 4), 0)), ("Hips", lambda p: (4, wave(p, 10, -10), 0))):
        clip.turn(bone, [(t, pose(t / length)) for t in figure.frames(length)])
    figure.both(clip, "Shoulder", length, lambda p: (-45 * math.cos(2 * math.pi * p), 0, 8), shift=0.5)
    figure.both(clip, "Elbow", length, lambda p: (wave(p, 60, 95), 0, 0), shift=0.5)
    return clip


rig = figure.make_armature(BONES)
body = figure.skin_body(BONES, "PlayerBody", subdivisions=2)
high = body.copy()
high.data = body.data.copy()
bpy.context.scene.collection.objects.link(high)
detail = high.modifiers.new("Detail", "SUBSURF")
detail.levels = 1
figure.apply_modifiers(high)
folds(high)
figure.unwrap(body)
regions(body)
figure.cycles()
work = pathlib.Path(tempfile.mkdtemp())
figure.assign(body, figure.emission_material("ColourBake", colour_shader))
base = figure.as_jpeg(figure.bake(body, "EMIT", figure.image("player_body_base", TEXTURE)), work)
figure.assign(body, figure.emission_material("RoughBake", roughness_shader))
rough = figure.as_jpeg(figure.bake(body, "EMIT", figure.image("player_body_roughness", TEXTURE, True)), work)
figure.assign(body, figure.emission_material("Plain", lambda tree: tree.nodes.new("ShaderNodeRGB").outputs[0]))
normal = figure.as_jpeg(figure.bake(body, "NORMAL", figure.image("player_body_normal", TEXTURE, True), high=high,
                                    extrusion=0.01), work)
bpy.data.objects.remove(high)
figure.assign(body, figure.textured_material("Pyjamas", base, normal, rough))
body.data.color_attributes.remove(body.data.color_attributes["mask"])
figure.weigh(body, rig, BONES)
print("triangles", figure.triangles(body))

feet = figure.rest_of([figure.leg_ik(rig, side, "Knee" + side, "Foot" + side) for side in "LR"])
figure.finish_clips(rig, [make(feet).bake() for make in (idle, run)], list(feet))
pipeline.export("player_body", inputs=[HERE / "figures" / "figure.py"])
