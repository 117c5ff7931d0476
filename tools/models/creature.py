"""The maze's creature: far too tall and thin, limbs too long, a head that hangs forward of a hunched
chest, pale grey skin drawn tight over ribs, spine, knuckles and skull. One skinned mesh, one
material (2048 base colour, normal baked from a detailed version, roughness), 38 joints, and the
clips Idle, Walk, Sprint, LookAround and Catch (content/models/creature_*.json add their events).

Run: BLENDER_THREADS=4 tools/build-models creature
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
from mathutils import Vector  # noqa: E402

rng = pipeline.begin(seed=30)
TEXTURE = 2048
HEIGHT = 1.12  # the body below is drawn at a man's scale, then made this much taller
WALK_SPEED, CHASE_SPEED = 2.2, 4.4  # the maze's tuning (NpcAI walkSpeed and twice it)

# Bones: name, parent, head, tail, radii ((across, depth) at head, at tail), face.
FORWARD_DOWN, UP = (0, -0.55, -0.83), (0, 0, 1)
LEFT = [
    Bone("Hips", None, (0, 0.02, 1.38), (0, 0.03, 1.52), ((0.13, 0.09), (0.11, 0.075))),
    Bone("Spine", "Hips", (0, 0.03, 1.52), (0, 0.0, 1.74), ((0.075, 0.06), (0.12, 0.085)), segments=2),
    Bone("Chest", "Spine", (0, 0.0, 1.74), (0, -0.13, 2.08), ((0.15, 0.105), (0.12, 0.08)), segments=3),
    Bone("Neck", "Chest", (0, -0.13, 2.08), (0, -0.42, 2.04), ((0.04, 0.04), (0.035, 0.035)), segments=3,
         face=UP),
    Bone("Head", "Neck", (0, -0.42, 2.04), (0, -0.68, 2.15), ((0.08, 0.085), (0.095, 0.09)), face=FORWARD_DOWN,
         segments=2),
    Bone("Jaw", "Head", (0, -0.42, 2.04), (0, -0.55, 1.97), ((0.06, 0.05), (0.042, 0.03)), face=(0, 0.47, -0.88)),
    Bone("ClavicleL", "Chest", (0.0, -0.13, 2.08), (0.2, -0.08, 2.02), ((0.035, 0.035), (0.04, 0.04))),
    Bone("ShoulderL", "ClavicleL", (0.2, -0.08, 2.02), (0.29, -0.05, 1.24), ((0.042, 0.042), (0.03, 0.03)),
         segments=3),
    Bone("ElbowL", "ShoulderL", (0.29, -0.05, 1.24), (0.33, -0.14, 0.5), ((0.032, 0.03), (0.022, 0.018)),
         segments=3),
    Bone("HandL", "ElbowL", (0.33, -0.14, 0.5), (0.34, -0.16, 0.38), ((0.024, 0.014), (0.03, 0.012))),
    Bone("HipL", "Hips", (0.11, 0.02, 1.36), (0.13, -0.03, 0.72), ((0.072, 0.07), (0.04, 0.042)), segments=3),
    Bone("KneeL", "HipL", (0.13, -0.03, 0.72), (0.14, 0.04, 0.09), ((0.042, 0.045), (0.026, 0.028)), segments=3),
    Bone("FootL", "KneeL", (0.14, 0.04, 0.09), (0.15, -0.15, 0.03), ((0.028, 0.03), (0.032, 0.015)), face=UP),
    Bone("ToeL", "FootL", (0.15, -0.15, 0.03), (0.155, -0.27, 0.015), ((0.03, 0.013), (0.02, 0.008)), face=UP),
]
# Four long fingers a hand (two joints each), splayed, reaching below the knees.
for i, spread in enumerate((-0.028, -0.009, 0.01, 0.027)):
    base = (0.34 + spread * 0.6, -0.16 + spread, 0.38)
    length = (0.15, 0.17, 0.165, 0.13)[i]
    mid = (base[0] + spread * 0.7, base[1] - 0.015, base[2] - length)
    tip = (mid[0] + spread * 0.4, mid[1] - 0.04, mid[2] - length * 0.85)
    LEFT.append(Bone(f"Finger{i}AL", "HandL", base, mid, ((0.008, 0.008), (0.007, 0.007)), segments=2))
    LEFT.append(Bone(f"Finger{i}BL", f"Finger{i}AL", mid, tip, ((0.0065, 0.0065), (0.004, 0.004)), segments=2))
BONES = figure.mirrored(LEFT)



def bone_mask(points, names, reach):
    """1 on the named bones, fading to 0 at `reach` metres from them."""
    chosen = [b for b in BONES if b.name in names]
    d = figure.segment_distances(points, chosen).min(1)
    return np.clip(1 - d / reach, 0, 1)


def ribs(p):
    """Crests of ribs round the chest (curving down toward the front) and the spine's knobs."""
    chest = bone_mask(p, {"Chest"}, 0.16)
    band = np.clip((p[:, 2] - 1.78) / 0.05, 0, 1) * np.clip((2.04 - p[:, 2]) / 0.05, 0, 1)
    crest = np.sin(2 * math.pi * (p[:, 2] + 0.35 * np.abs(p[:, 0])) / 0.043) ** 4
    spine = np.exp(-(p[:, 0] / 0.014) ** 2) * (p[:, 1] > 0.02) * bone_mask(p, {"Spine", "Chest", "Hips"}, 0.2)
    knobs = np.sin(2 * math.pi * p[:, 2] / 0.034) ** 6
    return chest * band * crest, spine * knobs


def noise3(p, scale, seed):
    """Smooth value noise in space (seeded lattice, trilinear with smoothstep)."""
    lattice = np.random.default_rng(seed).random((64, 64, 64))
    q = p * scale
    i = np.floor(q).astype(int)
    f = q - i
    f = f * f * (3 - 2 * f)
    out = np.zeros(len(p))
    for dx in (0, 1):
        for dy in (0, 1):
            for dz in (0, 1):
                w = (f[:, 0] if dx else 1 - f[:, 0]) * (f[:, 1] if dy else 1 - f[:, 1]) * (f[:, 2] if dz else 1 - f[:, 2])
                out += w * lattice[(i[:, 0] + dx) % 64, (i[:, 1] + dy) % 64, (i[:, 2] + dz) % 64]
    return out


def normals(obj):
    n = np.zeros(len(obj.data.vertices) * 3)
    obj.data.vertices.foreach_get("normal", n)
    return n.reshape(-1, 3)


def sculpt(obj):
    """The detailed version the normal map is baked from: ribs, spine, tendons down the forearms and
    shins, knuckles, a sunken belly and fine wrinkles everywhere."""
    p = figure.positions(obj)
    n = normals(obj)
    rib, spine = ribs(p)
    arms = bone_mask(p, {"ElbowL", "ElbowR", "KneeL", "KneeR", "HandL", "HandR"}, 0.04)
    around = np.arctan2(p[:, 1], p[:, 0])
    tendons = arms * np.sin(around * 9 + p[:, 2] * 4) ** 10
    knuckles = bone_mask(p, {f"Finger{i}A{s}" for i in range(4) for s in "LR"}, 0.015) * \
        np.sin(2 * math.pi * p[:, 2] / 0.05) ** 8
    belly = bone_mask(p, {"Spine"}, 0.12) * (p[:, 1] < 0)
    wrinkles = noise3(p, 45, 1) * 0.6 + noise3(p, 110, 2) * 0.4
    lift = 0.011 * rib + 0.012 * spine + 0.006 * tendons + 0.005 * knuckles - 0.014 * belly + 0.004 * (wrinkles - 0.5)
    figure.set_positions(obj, p + n * lift[:, None])


def face_frame():
    """The head's middle, where the face looks (forward and down) and the skull's long axis."""
    head = next(b for b in BONES if b.name == "Head")
    axis = (head.tail - head.head).normalized()
    face = Vector(FORWARD_DOWN).normalized()
    return head.head.lerp(head.tail, 0.5), face, axis


def eye_centres():
    middle, face, axis = face_frame()
    return [middle + face * 0.07 + axis * 0.035 + Vector((side * 0.034, 0, 0)) for side in (-1, 1)]


def features():
    """Eyes sunk into the face and a row of thin teeth at the mouth: small closed pieces joined to the
    body, weighed to the head and jaw by where they sit."""
    middle, face, axis = face_frame()
    pieces = []
    for at in eye_centres():
        bpy.ops.mesh.primitive_uv_sphere_add(segments=12, ring_count=8, radius=0.014, location=at)
        pieces.append(bpy.context.object)
    for i in range(12):
        x = (i - 5.5) / 5.5
        at = middle + face * (0.07 - 0.012 * x * x) - axis * 0.045 + Vector((x * 0.032, 0, 0))
        tip = at + face * 0.01 - axis * (0.022 - 0.008 * abs(x)) * rng.uniform(0.7, 1.2)
        direction = (tip - at).normalized()
        bpy.ops.mesh.primitive_cone_add(vertices=5, radius1=0.0045, depth=(tip - at).length * 1.6,
                                        location=at.lerp(tip, 0.5))
        cone = bpy.context.object
        cone.rotation_mode = "QUATERNION"
        cone.rotation_quaternion = direction.to_track_quat("Z", "Y")
        pieces.append(cone)
    for piece in pieces:
        bpy.context.view_layer.objects.active = piece
        bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    return pieces


def masks(obj):
    """Per-vertex masks the bake shaders read: R darker hands and feet, G wet eyes and mouth,
    B bone showing through (ribs, spine, knuckles, skull), A the eyes themselves."""
    p = figure.positions(obj)
    middle, face, axis = face_frame()
    hands = bone_mask(p, {b.name for b in BONES if b.name.startswith(("Hand", "Finger", "Foot", "Toe"))}, 0.06)
    rel = p - np.array(middle)
    front = rel @ np.array(face)
    up = rel @ np.array(axis)
    across = rel[:, 0]
    mouth = np.clip(1 - np.hypot(across / 0.045, (up + 0.045) / 0.018), 0, 1) * (front > 0.04)
    to_eye = np.min([np.linalg.norm(p - np.array(centre), axis=1) for centre in eye_centres()], axis=0)
    eyes = (to_eye < 0.0145).astype(float)
    sockets = np.clip(1 - to_eye / 0.035, 0, 1)
    rib, spine = ribs(p)
    skull = np.clip(1 - np.abs(up - 0.05) / 0.06, 0, 1) * (front > 0.02) * 0.5
    bone = np.clip(rib + spine + skull, 0, 1)
    wet = np.clip(mouth * 1.5 + eyes + sockets * 0.4, 0, 1)
    figure.set_colors(obj, "mask", np.stack([np.maximum(hands, sockets * 0.8), wet, bone, eyes], 1))


def colour_shader(tree):
    """Mottled pale grey skin, bluish veins, dirt rising from the feet, dark hands, feet, sockets and
    mouth, bone showing yellow-white, and milky eyes."""
    nodes, links = tree.nodes, tree.links
    coords = nodes.new("ShaderNodeTexCoord")
    mask = figure.mask_channels(tree)

    def noise(scale, detail=6.0, roughness=0.55):
        n = nodes.new("ShaderNodeTexNoise")
        n.inputs["Scale"].default_value = scale
        n.inputs["Detail"].default_value = detail
        n.inputs["Roughness"].default_value = roughness
        links.new(coords.outputs["Object"], n.inputs["Vector"])
        return n.outputs["Fac"]

    def ramp(fac, stops):
        stops = [(at, figure.linear(c)) for at, c in stops]
        r = nodes.new("ShaderNodeValToRGB")
        r.color_ramp.elements[0].position, r.color_ramp.elements[0].color = stops[0]
        r.color_ramp.elements[1].position, r.color_ramp.elements[1].color = stops[-1]
        for position, colour in stops[1:-1]:
            e = r.color_ramp.elements.new(position)
            e.color = colour
        links.new(fac, r.inputs["Fac"])
        return r.outputs["Color"]

    def mix(a, b, fac):
        a, b = (figure.linear(v) if isinstance(v, tuple) else v for v in (a, b))
        m = nodes.new("ShaderNodeMix")
        m.data_type = "RGBA"
        links.new(fac, m.inputs["Factor"])
        for socket, value in ((m.inputs[6], a), (m.inputs[7], b)):
            if isinstance(value, tuple):
                socket.default_value = value
            else:
                links.new(value, socket)
        return m.outputs[2]

    def scaled(value, lo, hi):
        r = nodes.new("ShaderNodeMapRange")
        r.inputs["From Min"].default_value, r.inputs["From Max"].default_value = lo, hi
        links.new(value, r.inputs["Value"])
        return r.outputs["Result"]

    skin = ramp(noise(5.0), [(0.35, (0.5, 0.5, 0.5, 1)), (0.5, (0.6, 0.58, 0.54, 1)), (0.68, (0.66, 0.63, 0.6, 1))])
    blotches = scaled(noise(18.0, 4.0), 0.52, 0.7)
    skin = mix(skin, (0.42, 0.36, 0.38, 1), blotches)
    veins = nodes.new("ShaderNodeTexVoronoi")
    veins.feature = "DISTANCE_TO_EDGE"
    veins.inputs["Scale"].default_value = 11.0
    warp = nodes.new("ShaderNodeMix")
    warp.data_type = "VECTOR"
    warp.inputs["Factor"].default_value = 0.12
    links.new(coords.outputs["Object"], warp.inputs[4])
    colour_noise = nodes.new("ShaderNodeTexNoise")
    colour_noise.inputs["Scale"].default_value = 9.0
    links.new(coords.outputs["Object"], colour_noise.inputs["Vector"])
    links.new(colour_noise.outputs["Color"], warp.inputs[5])
    links.new(warp.outputs[1], veins.inputs["Vector"])
    vein_line = scaled(veins.outputs["Distance"], 0.03, 0.0)
    vein_where = scaled(noise(3.0, 2.0), 0.45, 0.65)
    both = nodes.new("ShaderNodeMath")
    both.operation = "MULTIPLY"
    links.new(vein_line, both.inputs[0])
    links.new(vein_where, both.inputs[1])
    skin = mix(skin, (0.27, 0.3, 0.42, 1), both.outputs[0])
    height = nodes.new("ShaderNodeSeparateXYZ")
    links.new(coords.outputs["Object"], height.inputs["Vector"])
    low = scaled(height.outputs["Z"], 0.9, 0.0)
    grime = nodes.new("ShaderNodeMath")
    grime.operation = "MULTIPLY"
    links.new(low, grime.inputs[0])
    links.new(scaled(noise(7.0, 8.0), 0.35, 0.75), grime.inputs[1])
    skin = mix(skin, (0.2, 0.16, 0.12, 1), grime.outputs[0])
    skin = mix(skin, (0.76, 0.72, 0.6, 1), scaled(mask["Blue"], 0.0, 1.6))
    skin = mix(skin, (0.16, 0.13, 0.13, 1), scaled(mask["Red"], 0.0, 1.1))
    skin = mix(skin, (0.13, 0.02, 0.03, 1), mask["Green"])
    return mix(skin, (0.72, 0.74, 0.66, 1), mask["Alpha"])


def roughness_shader(tree):
    """Roughness in green (as glTF keeps it): dry skin, rougher grime, wet eyes and mouth."""
    nodes, links = tree.nodes, tree.links
    coords = nodes.new("ShaderNodeTexCoord")
    n = nodes.new("ShaderNodeTexNoise")
    n.inputs["Scale"].default_value = 14.0
    links.new(coords.outputs["Object"], n.inputs["Vector"])
    mask = figure.mask_channels(tree)
    dry = nodes.new("ShaderNodeMapRange")
    dry.inputs["To Min"].default_value, dry.inputs["To Max"].default_value = 0.5, 0.8
    links.new(n.outputs["Fac"], dry.inputs["Value"])
    wet = nodes.new("ShaderNodeMapRange")
    links.new(mask["Green"], wet.inputs["Value"])
    wet.inputs["To Min"].default_value, wet.inputs["To Max"].default_value = 1.0, 0.12
    least = nodes.new("ShaderNodeMath")
    least.operation = "MULTIPLY"
    links.new(dry.outputs["Result"], least.inputs[0])
    links.new(wet.outputs["Result"], least.inputs[1])
    join = nodes.new("ShaderNodeCombineColor")
    links.new(least.outputs[0], join.inputs["Green"])
    return join.outputs["Color"]


rig = figure.make_armature(BONES)
body = figure.skin_body(BONES, "CreatureBody", subdivisions=2)
high = body.copy()
high.data = body.data.copy()
bpy.context.scene.collection.objects.link(high)
decimate = body.modifiers.new("Fewer", "DECIMATE")
decimate.ratio = 0.33  # about 15k triangles, the fewest it is made with: at 5 m each is drawn over a pixel or two
figure.apply_modifiers(body)
subdivide = high.modifiers.new("Detail", "SUBSURF")
subdivide.levels = 1
figure.apply_modifiers(high)
sculpt(high)
pieces = features()
for copy in (copies := [p.copy() for p in pieces]):
    copy.data = copy.data.copy()
    bpy.context.scene.collection.objects.link(copy)
high = figure.join([high] + copies)  # the eyes and teeth as they are: flat in the normal map
body = figure.join([body] + pieces)
figure.unwrap(body)
masks(body)
print("triangles", figure.triangles(body))

figure.cycles()
work = pathlib.Path(tempfile.mkdtemp())
figure.assign(body, figure.emission_material("ColourBake", colour_shader))
base = figure.as_jpeg(figure.bake(body, "EMIT", figure.image("creature_base", TEXTURE)), work)
figure.assign(body, figure.emission_material("RoughBake", roughness_shader))
rough = figure.as_jpeg(figure.bake(body, "EMIT", figure.image("creature_roughness", TEXTURE, True)), work)
figure.assign(body, bpy.data.materials.new("Plain"))
body.data.materials[0].use_nodes = True
normal = figure.as_jpeg(figure.bake(body, "NORMAL", figure.image("creature_normal", TEXTURE, True), high=high,
                                    extrusion=0.015), work)
bpy.data.objects.remove(high)
figure.assign(body, figure.textured_material("CreatureSkin", base, normal, rough))
body.data.color_attributes.remove(body.data.color_attributes["mask"])
figure.weigh(body, rig, BONES)
figure.grow(rig, body, HEIGHT)


# --- clips ---------------------------------------------------------------------------------------
def wave(phase, low, high, shift=0.0, times=1):
    """low..high and back once (or `times`) a cycle."""
    return low + (high - low) * (0.5 - 0.5 * math.cos(2 * math.pi * (phase * times + shift)))


def bump(t, at, width):
    """A quick twitch: 0, up to 1 around `at`, back to 0."""
    return math.exp(-((t - at) / width) ** 2)


def fingers(clip, length, curl):
    """curl(t, finger) in degrees for both hands' fingers, the far joint bending more."""
    for i in range(4):
        for side in "LR":
            keys_a, keys_b = [], []
            for t in figure.frames(length):
                c = curl(t, i if side == "L" else 3 - i)
                keys_a.append((t, (c * 0.6, 0, 0)))
                keys_b.append((t, (c, 0, 0)))
            clip.turn(f"Finger{i}A{side}", keys_a)
            clip.turn(f"Finger{i}B{side}", keys_b)


def spine(clip, length, pose):
    """pose(t) -> {bone: degrees} for the middle of the body."""
    for bone in ("Hips", "Spine", "Chest", "Neck", "Head", "Jaw"):
        clip.turn(bone, [(t, pose(t).get(bone, (0, 0, 0))) for t in figure.frames(length)])


def idle(feet):
    """Standing hunched and breathing slowly; a finger twitches now and then, the head jerks once."""
    length = 3.2
    clip = figure.Clip(rig, "Idle", length, feet)
    f = lambda t: t / length  # noqa: E731
    spine(clip, length, lambda t: {
        "Spine": (wave(f(t), 2, 4), 0, 0), "Chest": (wave(f(t), 4, 2), 0, 0),
        "Neck": (wave(f(t), 6, 9) - 9 * bump(t, 2.1, 0.06), 4 * bump(t, 2.1, 0.08), 0),
        "Head": (wave(f(t), 4, 8), 0, 10 + 14 * bump(t, 2.1, 0.09)), "Jaw": (wave(f(t), 3, 9), 0, 0)})
    clip.move("Hips", [(t, (0, -0.03 + 0.008 * math.cos(2 * math.pi * f(t)), 0)) for t in figure.frames(length)])
    figure.both(clip, "Clavicle", length, lambda p: (0, 0, wave(p, -2, 3)))
    figure.both(clip, "Shoulder", length, lambda p: (wave(p, 4, 6), 0, 4))
    figure.both(clip, "Elbow", length, lambda p: (wave(p, 10, 13), 0, 0))
    twitches = [(rng.uniform(0.2, 3.0), rng.randrange(4), rng.uniform(25, 50)) for _ in range(6)]
    fingers(clip, length, lambda t, i: 12 + sum(a * bump(t, at, 0.05) for at, n, a in twitches if n == i))
    return clip


def walk(feet):
    """The patrol: a long, sinking, deliberate stride with the head carried low and forward and the
    arms hanging loose, at the patrol's speed."""
    length = 0.9
    clip = figure.Clip(rig, "Walk", length, feet)
    figure.gait(clip, feet, "Hips", length, duty=0.6, speed=WALK_SPEED, lift=0.16, drop=0.2, bob=0.025)
    spine(clip, length, lambda t: {
        "Hips": (0, wave(t / length, -7, 7), wave(t / length, -4, 4)),
        "Spine": (12, wave(t / length, 5, -5), 0), "Chest": (10, wave(t / length, 4, -4), 0),
        "Neck": (wave(t / length, -8, -4, times=2), 0, 0), "Head": (-14, 0, wave(t / length, 6, 12)),
        "Jaw": (6, 0, 0)})
    figure.both(clip, "Shoulder", length, lambda p: (-22 * math.cos(2 * math.pi * p), 0, 5), shift=0.5)
    figure.both(clip, "Elbow", length, lambda p: (wave(p, 8, 28), 0, 0), shift=0.5)
    figure.both(clip, "Toe", length, lambda p: (0, 0, 0))
    fingers(clip, length, lambda t, i: 15 + 8 * math.sin(2 * math.pi * t / length + i))
    return clip


def sprint(feet):
    """The chase: a lunging run bent low, arms reaching out ahead, at the chase's speed."""
    length = 0.6
    clip = figure.Clip(rig, "Sprint", length, feet)
    figure.gait(clip, feet, "Hips", length, duty=0.38, speed=CHASE_SPEED, lift=0.3, drop=0.16, bob=0.05)
    spine(clip, length, lambda t: {
        "Hips": (8, wave(t / length, -9, 9), 0), "Spine": (20, wave(t / length, 6, -6), 0),
        "Chest": (16, 0, 0), "Neck": (wave(t / length, -10, -2, times=2), 0, 0),
        "Head": (-34, 0, wave(t / length, -6, 6)), "Jaw": (wave(t / length, 14, 26, times=2), 0, 0)})
    figure.both(clip, "Shoulder", length, lambda p: (wave(p, 55, 95), 0, 6), shift=0.5)
    figure.both(clip, "Elbow", length, lambda p: (wave(p, 5, 25), 0, 0), shift=0.5)
    fingers(clip, length, lambda t, i: 8 + 20 * bump(math.sin(2 * math.pi * t / length), 1, 0.5))
    return clip


def look_around(feet):
    """At a waypoint: the head whips round further than a neck should, one way, then the other."""
    length = 4.0
    clip = figure.Clip(rig, "LookAround", length, feet)

    def turn(t):
        # -1 (its right) .. 1 (its left), held between quick turns that overshoot
        stops = [(0.0, 0.0), (0.5, 0.0), (0.8, 1.1), (0.95, 1.0), (1.9, 1.0), (2.25, -1.15), (2.4, -1.0),
                 (3.4, -1.0), (3.8, 0.0), (4.0, 0.0)]
        for (a, va), (b, vb) in zip(stops, stops[1:]):
            if a <= t <= b:
                e = (t - a) / (b - a)
                return va + (vb - va) * (0.5 - 0.5 * math.cos(math.pi * e))
        return 0.0

    spine(clip, length, lambda t: {
        "Spine": (8, 10 * turn(t), 0), "Chest": (8, 14 * turn(t), 0), "Neck": (-12, 0, 50 * turn(t)),
        "Head": (-10, 70 * turn(t), 22 * turn(t) + 6 * bump(t, 1.4, 0.05)), "Jaw": (5 + 8 * bump(t, 2.9, 0.3), 0, 0)})
    clip.move("Hips", [(t, (0, -0.07, 0)) for t in figure.frames(length)])
    figure.both(clip, "Shoulder", length, lambda p: (6, 0, 4))
    figure.both(clip, "Elbow", length, lambda p: (14, 0, 0))
    fingers(clip, length, lambda t, i: 14 + 30 * bump(t, 1.0 + i * 0.08, 0.06))
    return clip


def catch(feet):
    """The catch: a lunge with both arms out (the left hand is then carried by the arm's IK to the
    player), a grab, and a slow lift while it straightens and the jaw falls open. The lift matches
    the arm target's rise, which starts 0.7 s after the catch."""
    length = 3.0
    clip = figure.Clip(rig, "Catch", length, feet)

    def ease(t, a, b):
        e = min(max((t - a) / (b - a), 0.0), 1.0)
        return 0.5 - 0.5 * math.cos(math.pi * e)

    lunge = lambda t: ease(t, 0.0, 0.35) - ease(t, 0.7, 2.6)  # noqa: E731
    spine(clip, length, lambda t: {
        "Hips": (6 * lunge(t), 0, 0), "Spine": (8 + 18 * lunge(t) - 6 * ease(t, 0.7, 2.6), 0, 0),
        "Chest": (8 + 12 * lunge(t) - 10 * ease(t, 0.7, 2.6), 0, 0),
        "Neck": (-6 + 22 * ease(t, 0.7, 2.4), 0, 0), "Head": (-20 - 25 * ease(t, 0.7, 2.4), 0, 16 * ease(t, 1.0, 1.6)),
        "Jaw": (6 + 34 * ease(t, 0.9, 1.5), 0, 0)})
    clip.move("Hips", [(t, (0, -0.06 - 0.1 * lunge(t) + 0.06 * ease(t, 0.7, 2.6), 0)) for t in figure.frames(length)])
    figure.both(clip, "Shoulder", length,
                lambda p: (75 * ease(p * length, 0.0, 0.35) + 40 * ease(p * length, 0.7, 2.6), 0, -8))
    figure.both(clip, "Elbow", length, lambda p: (35 - 20 * ease(p * length, 0.0, 0.35), 0, 0))
    fingers(clip, length, lambda t, i: 5 + 60 * ease(t, 0.35, 0.55))
    return clip


feet = figure.rest_of([figure.leg_ik(rig, side, "Knee" + side, "Foot" + side) for side in "LR"])
actions = [make(feet).bake() for make in (idle, walk, sprint, look_around, catch)]
figure.finish_clips(rig, actions, list(feet))
pipeline.export("creature", inputs=[HERE / "figures" / "figure.py"])
