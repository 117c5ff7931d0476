"""Shared pieces of the bedroom's model scripts: procedural pictures, materials and simple solids.

Pictures are drawn with numpy from the script's seeded random source and stored in the model as
JPEG. Shapes are given in the game's own axes (X right, Y up, Z toward the viewer of the prop's
front) and turned into Blender's here, so every script reads like the scene file it serves.
"""
import math
import pathlib
import tempfile

import bmesh
import bpy
import numpy as np

_PICTURES = pathlib.Path(tempfile.mkdtemp(prefix="nc-bedroom-"))


# ---------------------------------------------------------------- pictures

def smooth_noise(rng, size, cells, octaves=4):
    """Tileable value noise in 0..1, size x size, starting at `cells` cells a side."""
    out = np.zeros((size, size))
    amp, total = 1.0, 0.0
    for o in range(octaves):
        n = cells * (2 ** o)
        grid = np.array([[rng.random() for _ in range(n)] for _ in range(n)])
        t = np.arange(size) * n / size
        i0 = np.floor(t).astype(int) % n
        i1 = (i0 + 1) % n
        f = t - np.floor(t)
        f = f * f * (3 - 2 * f)
        rows = grid[i0][:, i0] * (1 - f)[None, :] + grid[i0][:, i1] * f[None, :]
        rows1 = grid[i1][:, i0] * (1 - f)[None, :] + grid[i1][:, i1] * f[None, :]
        out += amp * (rows * (1 - f)[:, None] + rows1 * f[:, None])
        total += amp
        amp *= 0.5
    return out / total


def tint(value, dark, light):
    """Maps a 0..1 field between two sRGB colours (0..1 each) to an RGB picture."""
    v = np.clip(value, 0, 1)[..., None]
    return np.array(dark)[None, None, :] * (1 - v) + np.array(light)[None, None, :] * v


def wood(rng, dark, light, size=512, rings=14):
    n = smooth_noise(rng, size, 4)
    y = np.linspace(0, 1, size, endpoint=False)[:, None]
    grain = 0.5 + 0.5 * np.sin((y * rings + n * 3.0) * 2 * math.pi)
    fibre = smooth_noise(rng, size, 32, 2)
    return tint(0.55 * grain + 0.3 * fibre + 0.15 * n, dark, light)


def fabric(rng, base, size=512, weave=128, depth=0.12, blotch=0.15):
    x = np.arange(size)
    w = 0.5 + 0.25 * (np.sin(x * 2 * math.pi * weave / size)[None, :] +
                      np.sin(x * 2 * math.pi * weave / size)[:, None])
    n = smooth_noise(rng, size, 6)
    shade = 1 - depth + depth * w - blotch * (n - 0.5)
    return np.clip(np.array(base)[None, None, :] * shade[..., None], 0, 1)


def plaid(rng, a, b, stripe, size=512, bands=6):
    x = np.arange(size) * bands / size
    sx = ((x % 1) < 0.28)[None, :]
    sy = ((x % 1) < 0.28)[:, None]
    pic = np.where((sx & sy)[..., None], np.array(stripe) * 0.8, np.where((sx | sy)[..., None],
                   (np.array(a) + np.array(stripe)) / 2, np.array(a)))
    thin = (((x + 0.5) % 1) < 0.04)
    pic = np.where((thin[None, :] | thin[:, None])[..., None], np.array(b), pic)
    return fabric(rng, [1, 1, 1], size, depth=0.18, blotch=0.1) * pic


def save_picture(name, rgb, quality=88):
    """Stores an RGB picture (rows from the top, 0..1 sRGB) as a packed JPEG image."""
    h, w, _ = rgb.shape
    img = bpy.data.images.new(name, w, h, alpha=False)
    rgba = np.ones((h, w, 4), dtype=np.float32)
    rgba[..., :3] = np.clip(rgb[::-1], 0, 1)
    img.pixels.foreach_set(rgba.ravel())
    path = _PICTURES / f"{name}.jpg"
    bpy.context.scene.render.image_settings.quality = quality
    img.file_format = "JPEG"
    img.save_render(str(path))
    bpy.data.images.remove(img)
    loaded = bpy.data.images.load(str(path))
    loaded.name = name
    loaded.pack()
    return loaded


def disc(canvas, cx, cy, r, colour, soft=1.5):
    """Paints a soft-edged disc of radius r pixels on an RGB canvas."""
    h, w, _ = canvas.shape
    y, x = np.mgrid[0:h, 0:w]
    a = np.clip((r - np.hypot(x - cx, y - cy)) / soft + 0.5, 0, 1)[..., None]
    canvas[:] = canvas * (1 - a) + np.array(colour) * a


def rect(canvas, x0, y0, x1, y1, colour, alpha=1.0):
    canvas[int(y0):int(y1), int(x0):int(x1)] = (canvas[int(y0):int(y1), int(x0):int(x1)] * (1 - alpha) +
                                               np.array(colour) * alpha)


# ---------------------------------------------------------------- materials

def material(name, colour=(1, 1, 1), picture=None, roughness=0.7, metallic=0.0, emission=None,
             emission_picture=None, strength=1.0):
    """A principled material the glTF exporter writes as base colour, roughness and emission. A picture
    replaces the colour (the exporter keeps no factor beside a picture), so tint the picture itself."""
    m = bpy.data.materials.new(name)
    m.use_backface_culling = True  # one-sided in the file; sheets seen from both sides have two
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*colour, 1)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    if picture is not None:
        tex = m.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = picture
        m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    if emission is not None or emission_picture is not None:
        bsdf.inputs["Emission"].default_value = (*(emission or (1, 1, 1)), 1)
        bsdf.inputs["Emission Strength"].default_value = strength
        if emission_picture is not None:
            tex = m.node_tree.nodes.new("ShaderNodeTexImage")
            tex.image = emission_picture
            m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Emission"])
    return m


# ---------------------------------------------------------------- shapes

def to_blender(p):
    """Game axes (X right, Y up, Z toward the front's viewer) to Blender's, as the exporter undoes."""
    x, y, z = p
    return (-x, -z, y)


class Part:
    """One mesh object being built: faces added in game axes, UVs laid on in metres."""

    def __init__(self, name, parent=None):
        self.name = name
        self.bm = bmesh.new()
        self.uv = self.bm.loops.layers.uv.new("UVMap")
        self.slots = []
        self.parent = parent

    def slot(self, mat):
        if mat not in self.slots:
            self.slots.append(mat)
        return self.slots.index(mat)

    def face(self, points, mat, outward, uvs=None, tile=0.5):
        """A face whose front looks along `outward` (game axes), whatever order the points come in."""
        if uvs is None:
            uvs = planar_uvs(points, tile)
        b = np.array([to_blender(p) for p in points])
        normal = sum(np.cross(b[i], b[(i + 1) % len(b)]) for i in range(len(b)))
        if np.dot(normal, to_blender(outward)) < 0:
            points, uvs = list(reversed(points)), list(reversed(uvs))
        verts = [self.bm.verts.new(to_blender(p)) for p in points]
        f = self.bm.faces.new(verts)
        f.material_index = self.slot(mat)
        f.smooth = False
        for loop, uv in zip(f.loops, uvs):
            loop[self.uv].uv = uv
        return f

    def box(self, centre, size, mat, tile=0.5, skip=(), turn=None):
        """A box; `skip` names faces left out ('bottom', 'back', ...), `turn` (a 3x3 matrix) turns it
        about its centre."""
        hx, hy, hz = (s / 2 for s in size)
        m = np.eye(3) if turn is None else np.asarray(turn)
        c = [tuple(np.asarray(centre) + m @ (sx * hx, sy * hy, sz * hz))
             for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        quads = {"left": (0, 1, 3, 2), "right": (4, 5, 7, 6), "bottom": (0, 1, 5, 4),
                 "top": (2, 3, 7, 6), "back": (0, 2, 6, 4), "front": (1, 3, 7, 5)}
        for side, q in quads.items():
            if side not in skip:
                pts = [c[i] for i in q]
                mid = np.mean(pts, axis=0)
                self.face(pts, mat, outward=tuple(mid - np.array(centre)), tile=tile)

    def cylinder(self, centre, radius, height, mat, sides=16, tile=0.5, caps=True, top_radius=None):
        cx, cy, cz = centre
        top_radius = radius if top_radius is None else top_radius
        ring = [(math.cos(2 * math.pi * i / sides), math.sin(2 * math.pi * i / sides)) for i in range(sides)]
        lo = [(cx + radius * a, cy - height / 2, cz + radius * b) for a, b in ring]
        hi = [(cx + top_radius * a, cy + height / 2, cz + top_radius * b) for a, b in ring]
        circumference = 2 * math.pi * max(radius, top_radius)
        for i in range(sides):
            j = (i + 1) % sides
            u0, u1 = i / sides * circumference / tile, (i + 1) / sides * circumference / tile
            a, b = ring[i]
            self.face([lo[i], hi[i], hi[j], lo[j]], mat, outward=(a, 0, b),
                      uvs=[(u0, 0), (u0, height / tile), (u1, height / tile), (u1, 0)])
        if caps:
            self.face(hi, mat, outward=(0, 1, 0), tile=tile)
            self.face(lo, mat, outward=(0, -1, 0), tile=tile)

    def grid(self, width, depth, nx, nz, point_at, mat, outward=(0, 1, 0), tile=0.5, double=False):
        """A sheet of nx x nz quads: point_at(u, v) -> (x, y, z) for u, v in 0..1; its front looks along
        `outward`, and a double sheet has a back of its own."""
        pts = [[point_at(i / nx, k / nz) for i in range(nx + 1)] for k in range(nz + 1)]
        for k in range(nz):
            for i in range(nx):
                q = [pts[k][i], pts[k + 1][i], pts[k + 1][i + 1], pts[k][i + 1]]
                u0, u1 = i / nx * width / tile, (i + 1) / nx * width / tile
                v0, v1 = k / nz * depth / tile, (k + 1) / nz * depth / tile
                uv = [(u0, v0), (u0, v1), (u1, v1), (u1, v0)]
                self.face(q, mat, outward=outward, uvs=uv)
                if double:  # a back a few millimetres behind, so the two never share points
                    back = [tuple(np.array(p) - 0.003 * np.array(outward)) for p in q]
                    self.face(back, mat, outward=tuple(-o for o in outward), uvs=uv)

    def finish(self, smooth=False):
        mesh = bpy.data.meshes.new(self.name)
        bmesh.ops.remove_doubles(self.bm, verts=self.bm.verts, dist=1e-5)
        self.bm.to_mesh(mesh)
        self.bm.free()
        for m in self.slots:
            mesh.materials.append(m)
        if smooth:
            for p in mesh.polygons:
                p.use_smooth = True
        obj = bpy.data.objects.new(self.name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        if self.parent is not None:
            obj.parent = self.parent
        return obj


def turn(axis, degrees):
    """The rotation matrix about a game axis ('x', 'y' or 'z'), for Part.box."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return {"x": [[1, 0, 0], [0, c, -s], [0, s, c]], "y": [[c, 0, s], [0, 1, 0], [-s, 0, c]],
            "z": [[c, -s, 0], [s, c, 0], [0, 0, 1]]}[axis]


def planar_uvs(points, tile):
    """Projects a face onto the plane its normal faces most, in metres per repeat."""
    p = np.array(points, dtype=float)
    n = np.cross(p[1] - p[0], p[2] - p[0])
    if np.linalg.norm(n) < 1e-12 and len(p) > 3:
        n = np.cross(p[2] - p[0], p[3] - p[0])
    axis = int(np.argmax(np.abs(n)))
    keep = [a for a in range(3) if a != axis]
    return [(q[keep[0]] / tile, q[keep[1]] / tile) for q in p]


def empty(name, parent=None):
    obj = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(obj)
    obj.parent = parent
    return obj


def export_prop(pipeline, name, inputs):
    """Writes the scene (one prop) as content/models/NAME.glb, then clears it, so that the next prop's
    parts get their own names back (Blender keeps object names unique across the whole file)."""
    pipeline.export(name, inputs=inputs, animations=False)
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o)
    for m in list(bpy.data.meshes):
        bpy.data.meshes.remove(m)
