"""Shared making of a skinned figure in Blender: a skeleton table becomes an armature and a skin-modifier
body around it, the body is weighted to its bones, unwrapped and given baked textures, and poses
written as Python keys become actions (legs placed by IK, then baked to plain joint rotations).

A skeleton is a list of bones: (name, parent, head, tail, radii at head and tail, face) where the
radii are (across, front to back) in metres and face is where the bone's local +Z points (forward
unless the bone itself runs forward; the way a head looks). So a positive X turn swings every limb
and the spine forward, and the right side mirrors the left as (x, -y, -z). Coordinates are
Blender's: Z up, the figure facing -Y, its left at +X.
"""
import math
import pathlib

import bpy
import numpy as np
from mathutils import Euler, Matrix, Vector

FPS = 30


class Bone:
    def __init__(self, name, parent, head, tail, radii, face=(0, -1, 0), segments=1):
        self.name, self.parent, self.face = name, parent, face
        self.head, self.tail = Vector(head), Vector(tail)
        self.radii = radii  # ((across, depth) at the head, (across, depth) at the tail)
        self.segments = segments


def linear(srgb):
    """A colour as written (what the eye sees) in the linear values the bake works in; opaque unless
    it gives its own alpha."""
    return tuple(c ** 2.2 for c in srgb[:3]) + (tuple(srgb[3:]) or (1.0,))


def mask_channels(tree):
    """The body's "mask" colour attribute as the bake shaders read it: its Red, Green, Blue and Alpha
    outputs."""
    mask = tree.nodes.new("ShaderNodeAttribute")
    mask.attribute_name = "mask"
    split = tree.nodes.new("ShaderNodeSeparateColor")
    tree.links.new(mask.outputs["Color"], split.inputs["Color"])
    return {**{c: split.outputs[c] for c in ("Red", "Green", "Blue")}, "Alpha": mask.outputs["Alpha"]}


def mirrored(bones):
    """The left bones (names ending in L, at +X) and their right twins (R, at -X)."""
    out = []
    for b in bones:
        out.append(b)
        if b.name.endswith("L"):
            flip = lambda v: (-v[0], v[1], v[2])  # noqa: E731
            parent = b.parent[:-1] + "R" if b.parent and b.parent.endswith("L") else b.parent
            face = flip(b.face)
            out.append(Bone(b.name[:-1] + "R", parent, flip(b.head), flip(b.tail), b.radii, face, b.segments))
    return out


def make_armature(bones, name="Armature"):
    data = bpy.data.armatures.new(name)
    rig = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for b in bones:
        edit = data.edit_bones.new(b.name)
        edit.head, edit.tail = b.head, b.tail
        edit.align_roll(Vector(b.face))
        if b.parent:
            edit.parent = data.edit_bones[b.parent]
            edit.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    for pose_bone in rig.pose.bones:
        pose_bone.rotation_mode = "XYZ"
    return rig


def skin_body(bones, name, subdivisions):
    """A skin-modifier mesh along the bones: a vertex at each joint (and between, for long
    bones) with the bone's radii, applied and subdivided into a smooth closed body."""
    verts, radii, edges, at = [], [], [], {}

    def vertex(position, radius):
        key = tuple(round(c, 4) for c in position)
        if key not in at:
            at[key] = len(verts)
            verts.append(tuple(position))
            radii.append(radius)
        return at[key]

    points = {}  # bone name: its vertices
    for b in bones:
        fresh = tuple(round(c, 4) for c in b.head) not in at
        previous = vertex(b.head, b.radii[0])
        points[b.name] = [previous]
        # A bone that starts away from its parent is joined to the parent's nearest point.
        if fresh and b.parent in points:
            ends = points[b.parent]
            nearest = min(ends, key=lambda i: (Vector(verts[i]) - b.head).length)
            edges.append((nearest, previous))
        for s in range(1, b.segments + 1):
            f = s / b.segments
            r = tuple(b.radii[0][i] * (1 - f) + b.radii[1][i] * f for i in range(2))
            current = vertex(b.head.lerp(b.tail, f), r)
            points[b.name].append(current)
            edges.append((previous, current))
            previous = current
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(verts, edges, [])
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    skin = obj.modifiers.new("Skin", "SKIN")
    skin.use_smooth_shade = True
    skin.branch_smoothing = 0.6
    for vertex_skin, r in zip(mesh.skin_vertices[0].data, radii):
        vertex_skin.radius = r
    mesh.skin_vertices[0].data[0].use_root = True
    sub = obj.modifiers.new("Smooth", "SUBSURF")
    sub.levels = sub.render_levels = subdivisions
    apply_modifiers(obj)
    return obj


def apply_modifiers(obj):
    bpy.context.view_layer.objects.active = obj
    for modifier in list(obj.modifiers):
        bpy.ops.object.modifier_apply(modifier=modifier.name)


def positions(obj):
    co = np.zeros(len(obj.data.vertices) * 3)
    obj.data.vertices.foreach_get("co", co)
    return co.reshape(-1, 3)


def set_positions(obj, co):
    obj.data.vertices.foreach_set("co", co.reshape(-1))
    obj.data.update()


def segment_distances(points, bones):
    """Distance of every point to every bone's segment: (points, bones)."""
    heads = np.array([b.head for b in bones])
    tails = np.array([b.tail for b in bones])
    axis = tails - heads
    length2 = np.maximum((axis * axis).sum(1), 1e-9)
    rel = points[:, None, :] - heads[None, :, :]
    f = np.clip((rel * axis[None]).sum(2) / length2[None], 0, 1)
    nearest = heads[None] + f[..., None] * axis[None]
    return np.linalg.norm(points[:, None, :] - nearest, axis=2)


def weigh(obj, rig, bones, sharpness=8.0, influences=4):
    """Vertex groups from the distance to each bone (the nearest dominates, joints blend), four
    influences a vertex; the body is then parented to the armature."""
    d = segment_distances(positions(obj), bones)
    w = 1.0 / np.maximum(d, 1e-4) ** sharpness
    keep = np.argsort(-w, axis=1)[:, :influences]
    rows = np.arange(len(w))[:, None]
    top = w[rows, keep]
    top /= top.sum(1, keepdims=True)
    groups = [obj.vertex_groups.new(name=b.name) for b in bones]
    for v in range(len(w)):
        for k in range(influences):
            if top[v, k] > 0.01:
                groups[keep[v, k]].add([v], float(top[v, k]), "REPLACE")
    obj.parent = rig
    modifier = obj.modifiers.new("Armature", "ARMATURE")
    modifier.object = rig


def grow(rig, body, factor):
    """Scales the finished body and its skeleton about the ground (before any clip is made, so that
    the clips' steps are measured on the final legs)."""
    set_positions(body, positions(body) * factor)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for edit in rig.data.edit_bones:
        roll = edit.roll
        edit.head, edit.tail = edit.head * factor, edit.tail * factor
        edit.roll = roll
    bpy.ops.object.mode_set(mode="OBJECT")


def join(objects):
    bpy.ops.object.select_all(action="DESELECT")
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    bpy.ops.object.join()
    return objects[0]


def unwrap(obj, margin=0.004):
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.smart_project(angle_limit=math.radians(60), island_margin=margin)
    bpy.ops.object.mode_set(mode="OBJECT")


def set_colors(obj, name, rgba):
    """A per-vertex colour attribute (the bake shaders read masks from it)."""
    attribute = obj.data.color_attributes.new(name, "FLOAT_COLOR", "POINT")
    attribute.data.foreach_set("color", np.asarray(rgba, dtype=np.float32).reshape(-1))


def triangles(obj):
    obj.data.calc_loop_triangles()
    return len(obj.data.loop_triangles)


# --- baking -------------------------------------------------------------------------------------

def cycles(samples=1):
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = samples
    scene.cycles.use_denoising = False
    scene.render.bake.margin = 8


def image(name, size, non_color=False):
    img = bpy.data.images.new(name, size, size, alpha=False, float_buffer=False)
    if non_color:
        img.colorspace_settings.name = "Non-Color"
    return img


def bake(obj, kind, target, high=None, extrusion=0.02):
    """Bakes into `target` through an image node made active on every material of `obj`."""
    nodes = []
    for slot in obj.material_slots:
        tree = slot.material.node_tree
        node = tree.nodes.new("ShaderNodeTexImage")
        node.image = target
        tree.nodes.active = node
        nodes.append((tree, node))
    bpy.ops.object.select_all(action="DESELECT")
    if high:
        high.select_set(True)
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bake = bpy.context.scene.render.bake
    bake.use_selected_to_active = high is not None
    bake.cage_extrusion = extrusion
    bake.max_ray_distance = extrusion * 2
    if kind == "EMIT":
        bpy.ops.object.bake(type="EMIT")
    else:
        bpy.ops.object.bake(type="NORMAL", normal_space="TANGENT")
    for tree, node in nodes:
        tree.nodes.remove(node)
    return target


def as_jpeg(img, folder, quality=88):
    """Saves the picture as JPEG and reloads it from there, so the exporter embeds the JPEG bytes."""
    path = pathlib.Path(folder) / f"{img.name}.jpg"
    scene = bpy.context.scene
    scene.render.image_settings.file_format = "JPEG"
    scene.render.image_settings.quality = quality
    scene.render.image_settings.color_mode = "RGB"
    img.save_render(str(path), scene=scene)
    loaded = bpy.data.images.load(str(path))
    loaded.colorspace_settings.name = img.colorspace_settings.name
    loaded.pack()
    return loaded


def textured_material(name, base, normal, roughness):
    """The exported material: base colour, tangent-space normal and roughness pictures."""
    material = bpy.data.materials.new(name)
    material.use_nodes = True
    material.use_backface_culling = True  # closed bodies: one side drawn
    tree = material.node_tree
    bsdf = tree.nodes["Principled BSDF"]
    colour = tree.nodes.new("ShaderNodeTexImage")
    colour.image = base
    tree.links.new(colour.outputs["Color"], bsdf.inputs["Base Color"])
    rough = tree.nodes.new("ShaderNodeTexImage")
    rough.image = roughness
    split = tree.nodes.new("ShaderNodeSeparateColor")
    tree.links.new(rough.outputs["Color"], split.inputs["Color"])
    tree.links.new(split.outputs["Green"], bsdf.inputs["Roughness"])
    bsdf.inputs["Metallic"].default_value = 0.0
    bsdf.inputs["Specular"].default_value = 0.5
    bumps = tree.nodes.new("ShaderNodeTexImage")
    bumps.image = normal
    mapped = tree.nodes.new("ShaderNodeNormalMap")
    tree.links.new(bumps.outputs["Color"], mapped.inputs["Color"])
    tree.links.new(mapped.outputs["Normal"], bsdf.inputs["Normal"])
    return material


def emission_material(name, build):
    """A material whose emission is what `build(tree)` returns: the bake source of a picture."""
    material = bpy.data.materials.new(name)
    material.use_nodes = True
    tree = material.node_tree
    tree.nodes.clear()
    out = tree.nodes.new("ShaderNodeOutputMaterial")
    emit = tree.nodes.new("ShaderNodeEmission")
    tree.links.new(build(tree), emit.inputs["Color"])
    tree.links.new(emit.outputs["Emission"], out.inputs["Surface"])
    return material


def assign(obj, material):
    obj.data.materials.clear()
    obj.data.materials.append(material)


# --- animation ----------------------------------------------------------------------------------

def empty(name, location):
    obj = bpy.data.objects.new(name, None)
    obj.location = location
    bpy.context.scene.collection.objects.link(obj)
    return obj


def leg_ik(rig, side, shin, foot):
    """IK on the shin toward an ankle target (the knee bends the way its rest pose leans) and the
    foot's world turn from the same target. Returns the target, keyed by the clips and removed after
    baking; its rest turn is the foot's, so a clip's pitch tips the foot from there."""
    pose = rig.pose.bones
    ankle = rig.matrix_world @ rig.data.bones[shin].tail_local
    target = empty(f"Ankle{side}", ankle)
    target.rotation_mode = "XYZ"
    target.rotation_euler = (rig.matrix_world @ rig.data.bones[foot].matrix_local).to_euler()
    ik = pose[shin].constraints.new("IK")
    ik.target, ik.chain_count = target, 2
    turn = pose[foot].constraints.new("COPY_ROTATION")
    turn.target = target
    return target


class Clip:
    """Keys for one action: joint rotations in degrees (bone-local XYZ), joint offsets, and world
    places of the IK targets, at times in seconds. Start one, key it, then bake it."""

    def __init__(self, rig, name, length, targets):
        self.rig, self.name, self.length, self.targets = rig, name, length, targets
        rig.animation_data_create()
        rig.animation_data.action = bpy.data.actions.new(name + "Keys")
        for pose in rig.pose.bones:
            pose.rotation_euler = (0, 0, 0)
            pose.location = (0, 0, 0)
        for target, (location, turn) in targets.items():
            target.animation_data_clear()
            target.location, target.rotation_euler = location, turn

    def turn(self, bone, keys):
        pose = self.rig.pose.bones[bone]
        for t, degrees in keys:
            pose.rotation_euler = Euler([math.radians(a) for a in degrees], "XYZ")
            pose.keyframe_insert("rotation_euler", frame=t * FPS, group=bone)

    def move(self, bone, keys):
        pose = self.rig.pose.bones[bone]
        for t, offset in keys:
            pose.location = offset
            pose.keyframe_insert("location", frame=t * FPS, group=bone)

    def place(self, target, keys):
        """keys: (t, world location, the foot's pitch from its rest in degrees)."""
        rest = self.targets[target][1].to_matrix().to_4x4()
        for t, location, pitch in keys:
            target.location = location
            target.rotation_euler = (Matrix.Rotation(math.radians(pitch), 4, "X") @ rest).to_euler()
            target.keyframe_insert("location", frame=t * FPS)
            target.keyframe_insert("rotation_euler", frame=t * FPS)

    def bake(self):
        """The evaluated pose (IK included) of every frame, as an action of the clip's name."""
        scene = bpy.context.scene
        scene.render.fps = FPS
        frames = int(round(self.length * FPS))
        keys = self.rig.animation_data.action
        bpy.ops.object.select_all(action="DESELECT")
        self.rig.select_set(True)
        bpy.context.view_layer.objects.active = self.rig
        bpy.ops.object.mode_set(mode="POSE")
        bpy.ops.pose.select_all(action="SELECT")
        bpy.ops.nla.bake(frame_start=0, frame_end=frames, only_selected=True, visual_keying=True,
                         clear_constraints=False, use_current_action=False, bake_types={"POSE"})
        bpy.ops.object.mode_set(mode="OBJECT")
        action = self.rig.animation_data.action
        action.name = self.name
        bpy.data.actions.remove(keys)
        for target in self.targets:
            if target.animation_data and target.animation_data.action:
                bpy.data.actions.remove(target.animation_data.action)
        return action


def rest_of(targets):
    return {t: (t.location.copy(), t.rotation_euler.copy()) for t in targets}


def finish_clips(rig, actions, targets):
    """Each baked action on an NLA track of its own (the exporter writes one animation a track);
    the IK constraints and their targets go, the rest pose stays."""
    for pose in rig.pose.bones:
        for c in list(pose.constraints):
            pose.constraints.remove(c)
        pose.rotation_euler = (0, 0, 0)
        pose.location = (0, 0, 0)
    for target in targets:
        bpy.data.objects.remove(target)
    rig.animation_data.action = None
    for action in actions:
        track = rig.animation_data.nla_tracks.new()
        track.name = action.name
        track.strips.new(action.name, 0, action)
    bpy.context.scene.frame_set(0)


def frames(length):
    """Every frame's time of a clip, both ends included."""
    count = int(round(length * FPS))
    return [i / FPS for i in range(count + 1)]


def mirror(degrees):
    x, y, z = degrees
    return (x, -y, -z)


def both(clip, name, length, pose, shift=0.0):
    """Keys a left joint every frame with pose(phase) and its right twin mirrored, `shift` of a
    cycle later (0.5: in step opposite)."""
    clip.turn(name + "L", [(t, pose(t / length)) for t in frames(length)])
    clip.turn(name + "R", [(t, mirror(pose((t / length + shift) % 1.0))) for t in frames(length)])


def gait(clip, feet, hips, length, duty, speed, lift, drop, bob):
    """A walking or running cycle in place that the root's own motion at `speed` m/s turns into
    steps without sliding: each foot (left first, contact at phase 0) moves back at exactly that
    speed while down, and swings forward lifted by `lift` while up; the hips sink by `drop` and bob
    by `bob` twice a cycle. feet: {target: its rest place and turn}."""
    reach = speed * duty * length  # how far a foot travels back under the body while down
    for i, (target, (rest, _)) in enumerate(feet.items()):
        keys = []
        for t in frames(length):
            phase = (t / length + 0.5 * i) % 1.0
            if phase < duty:
                f = phase / duty
                y, z = -reach / 2 + reach * f, 0.0
                pitch = -10 * (1 - f / 0.15) if f < 0.15 else (20 * (f - 0.8) / 0.2 if f > 0.8 else 0.0)
                z += 0.04 * max(0.0, (f - 0.8) / 0.2)
            else:
                f = (phase - duty) / (1 - duty)
                ease = 0.5 - 0.5 * math.cos(math.pi * f)
                y = reach / 2 - reach * ease
                z = 0.04 * (1 - f) + lift * math.sin(math.pi * f)
                pitch = 20 * (1 - f) - 10 * f
            keys.append((t, (rest.x, rest.y + y, rest.z + z), pitch))
        clip.place(target, keys)
    clip.move(hips, [(t, (0, -drop + bob * math.cos(4 * math.pi * t / length), 0)) for t in frames(length)])
