"""Building blocks of the maze's and the street's set pieces: bevelled boxes, cylinders, materials and
pictures painted with numpy, shared by exit_door.py, keypad.py, maze_dressing.py and street.py.

Blender's front view looks along +Y, so a piece's face points to -Y here; the exporter turns Blender's
Z-up into glTF's Y-up, and the face then points to +Z, into the room, as the game's prefabs expect.
The game reads glTF's x mirrored (its space is left-handed): a piece that is not symmetric is
built mirrored in x here.
Run on its own it builds nothing.
"""
import math

import bmesh
import bpy
import numpy as np


def material(name, colour, roughness=0.6, metallic=0.0, emission=None, strength=1.0, image=None):
    """A Principled material; `image` (a bpy image) becomes its base colour map."""
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*colour, 1.0)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    if emission is not None:
        bsdf.inputs["Emission"].default_value = (*emission, 1.0)
        bsdf.inputs["Emission Strength"].default_value = strength
    if image is not None:
        tex = m.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = image
        m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
        if emission is not None:
            m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Emission"])
    return m


def picture(name, rgb):
    """A packed bpy image from an (height, width, 3) array of 0..1 values, row 0 at the top."""
    height, width, _ = rgb.shape
    image = bpy.data.images.new(name, width, height, alpha=False)
    rgba = np.ones((height, width, 4), dtype=np.float32)
    rgba[:, :, :3] = np.clip(rgb[::-1], 0.0, 1.0)  # Blender's rows run from the bottom
    image.pixels.foreach_set(rgba.ravel())
    image.file_format = "PNG"
    image.pack()
    return image


def noise(rng, height, width, cells):
    """Smooth value noise in 0..1 at `cells` cells across, tiling."""
    grid = np.array([[rng.random() for _ in range(cells)] for _ in range(cells)])
    ys = np.linspace(0, cells, height, endpoint=False)
    xs = np.linspace(0, cells, width, endpoint=False)
    y0, x0 = np.floor(ys).astype(int), np.floor(xs).astype(int)
    fy, fx = ys - y0, xs - x0
    fy, fx = fy * fy * (3 - 2 * fy), fx * fx * (3 - 2 * fx)
    a = grid[np.ix_(y0 % cells, x0 % cells)]
    b = grid[np.ix_(y0 % cells, (x0 + 1) % cells)]
    c = grid[np.ix_((y0 + 1) % cells, x0 % cells)]
    d = grid[np.ix_((y0 + 1) % cells, (x0 + 1) % cells)]
    top = a + (b - a) * fx[None, :]
    bottom = c + (d - c) * fx[None, :]
    return top + (bottom - top) * fy[:, None]


def scratches(rng, height, width, count, length):
    """A mask of thin straight scratches, mostly along one direction, 0 clear to 1 scratched."""
    mask = np.zeros((height, width))
    for _ in range(count):
        y, x = rng.random() * height, rng.random() * width
        angle = rng.gauss(0.0, 0.5)
        steps = int(length * (0.3 + rng.random()))
        for s in range(steps):
            px = int(x + math.cos(angle) * s) % width
            py = int(y + math.sin(angle) * s) % height
            mask[py, px] = max(mask[py, px], 0.5 + 0.5 * rng.random())
    return mask


def _finish(obj, name, material_, bevel):
    obj.name = name
    obj.data.name = name
    if material_ is not None:
        obj.data.materials.append(material_)
    if bevel > 0:
        mod = obj.modifiers.new("bevel", "BEVEL")
        mod.width = bevel
        mod.segments = 2
        mod.limit_method = "ANGLE"
    return obj


def box(name, centre, size, material_=None, bevel=0.0, parent=None):
    """A box of `size` (x, y, z) metres at `centre`, with UVs from the cube primitive."""
    bpy.ops.mesh.primitive_cube_add(size=1.0, location=centre)
    obj = bpy.context.active_object
    obj.scale = size
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    _finish(obj, name, material_, bevel)
    if parent is not None:
        obj.parent = parent
    return obj


def cylinder(name, centre, radius, depth, material_=None, axis="Z", vertices=16, bevel=0.0, parent=None):
    rotation = {"X": (0, math.pi / 2, 0), "Y": (math.pi / 2, 0, 0), "Z": (0, 0, 0)}[axis]
    bpy.ops.mesh.primitive_cylinder_add(vertices=vertices, radius=radius, depth=depth, location=centre,
                                        rotation=rotation)
    obj = bpy.context.active_object
    bpy.ops.object.transform_apply(location=False, rotation=True, scale=True)
    _finish(obj, name, material_, bevel)
    if parent is not None:
        obj.parent = parent
    return obj


def empty(name, location=(0, 0, 0), parent=None):
    obj = bpy.data.objects.new(name, None)
    obj.location = location
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
    return obj


def join(name, parts, material_=None):
    """Joins meshes into one object (modifiers applied), keeping each part's own material."""
    bpy.ops.object.select_all(action="DESELECT")
    for p in parts:
        p.select_set(True)
        bpy.context.view_layer.objects.active = p
        for mod in list(p.modifiers):
            bpy.ops.object.modifier_apply(modifier=mod.name)
    bpy.context.view_layer.objects.active = parts[0]
    bpy.ops.object.join()
    obj = bpy.context.active_object
    obj.name = name
    obj.data.name = name
    if material_ is not None and not obj.data.materials:
        obj.data.materials.append(material_)
    return obj


def box_uv_project(obj, scale=(1.0, 1.0), offset=(0.0, 0.0)):
    """UVs by cube projection, u = (across + offset) * scale: a picture keeps its size on long parts."""
    mesh = obj.data
    bm = bmesh.new()
    bm.from_mesh(mesh)
    uv = bm.loops.layers.uv.verify()
    for face in bm.faces:
        n = face.normal
        axis = max(range(3), key=lambda i: abs(n[i]))
        for loop in face.loops:
            co = loop.vert.co
            u, v = [(co.y, co.z), (co.x, co.z), (co.x, co.y)][axis]
            loop[uv].uv = ((u + offset[0]) * scale[0], (v + offset[1]) * scale[1])
    bm.to_mesh(mesh)
    bm.free()


def clear_selection():
    bpy.ops.object.select_all(action="DESELECT")
