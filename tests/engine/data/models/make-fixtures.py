#!/usr/bin/env python3
"""Writes the small glTF models the engine tests load: rig.gltf (with rig.bin and rig.png beside it)
and rig.glb, the same model in one binary file. Deterministic: running it again gives the same bytes.

The model: an armature Armature/Hips/Spine/Head whose Head draws a small textured cube, and a Body
cube skinned to Hips, Spine and Head, beside the armature at the top of the scene.
Run: python3 tests/engine/data/models/make-fixtures.py
"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, rgba):
    """An 8-bit RGBA PNG of the given pixels (rows top to bottom)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def cube(size, center):
    """24 vertices (4 a face, so each face has its own normal) and 36 indices, counter-clockwise
    seen from outside as glTF has front faces."""
    positions, normals, uvs, indices = [], [], [], []
    h = size / 2
    for axis in range(3):
        for sign in (1, -1):
            n = [0.0, 0.0, 0.0]
            n[axis] = float(sign)
            u = [0.0, 0.0, 0.0]
            v = [0.0, 0.0, 0.0]
            u[(axis + 1) % 3] = 1.0
            v[(axis + 2) % 3] = 1.0
            if sign < 0:
                u, v = v, u
            first = len(positions)
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                positions.append([center[i] + h * (n[i] + du * u[i] + dv * v[i]) for i in range(3)])
                normals.append(n)
                uvs.append([(du + 1) / 2, (1 - dv) / 2])
            indices += [first, first + 1, first + 2, first, first + 2, first + 3]
    return positions, normals, uvs, indices


class Buffer:
    """One binary buffer with its views and accessors, each view 4-byte aligned."""
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, rows, kind, component, target=None, minmax=False):
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        for row in rows:
            self.data += struct.pack("<" + fmt * len(row), *row)
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.data) - start}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": len(rows),
                    "type": kind}
        if minmax:
            accessor["min"] = [min(r[i] for r in rows) for i in range(len(rows[0]))]
            accessor["max"] = [max(r[i] for r in rows) for i in range(len(rows[0]))]
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def raw(self, data):
        while len(self.data) % 4:
            self.data.append(0)
        self.views.append({"buffer": 0, "byteOffset": len(self.data), "byteLength": len(data)})
        self.data += data
        return len(self.views) - 1


FLOAT, USHORT, UBYTE = 5126, 5123, 5121
ARRAY, ELEMENTS = 34962, 34963


def mesh(buf, positions, normals, uvs, indices, material, skin=None):
    attributes = {
        "POSITION": buf.add("f", positions, "VEC3", FLOAT, ARRAY, minmax=True),
        "NORMAL": buf.add("f", normals, "VEC3", FLOAT, ARRAY),
        "TEXCOORD_0": buf.add("f", uvs, "VEC2", FLOAT, ARRAY),
    }
    if skin:
        joints, weights = skin
        attributes["JOINTS_0"] = buf.add("B", joints, "VEC4", UBYTE, ARRAY)
        attributes["WEIGHTS_0"] = buf.add("f", weights, "VEC4", FLOAT, ARRAY)
    return {"primitives": [{"attributes": attributes, "material": material,
                            "indices": buf.add("H", [[i] for i in indices], "SCALAR", USHORT, ELEMENTS)}]}


def matmul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def translation(x, y, z):
    return [[1, 0, 0, x], [0, 1, 0, y], [0, 0, 1, z], [0, 0, 0, 1]]


def inverse(m):
    """Inverse of a rigid transform (rotation and translation)."""
    r = [[m[c][r] for c in range(3)] for r in range(3)]
    t = [-sum(r[i][k] * m[k][3] for k in range(3)) for i in range(3)]
    return [r[0] + [t[0]], r[1] + [t[1]], r[2] + [t[2]], [0, 0, 0, 1]]


def column_major(m):
    return [m[r][c] for c in range(4) for r in range(4)]


def joint_worlds():
    """Hips, Spine and Head in the model's space at rest, as the nodes below place them."""
    quarter_turn_y = [[0, 0, 1, 0], [0, 1, 0, 0], [-1, 0, 0, 0], [0, 0, 0, 1]]
    hips = translation(0, 1, 0)
    spine = matmul(matmul(hips, translation(0, 0.5, 0)), quarter_turn_y)
    head = matmul(spine, translation(0.25, 0.5, 0))
    return [hips, spine, head]


def model(embedded_image):
    buf = Buffer()
    head = mesh(buf, *cube(0.3, (0, 0.15, 0)), material=0)
    # The body spans the armature's height; each vertex follows the joint at its height.
    positions, normals, uvs, indices = cube(0.4, (0, 1.2, 0))
    joints = [[0, 1, 0, 0] if p[1] < 1.2 else [1, 2, 0, 0] for p in positions]
    weights = [[0.75, 0.25, 0, 0] for _ in positions]
    body = mesh(buf, positions, normals, uvs, indices, material=1, skin=(joints, weights))
    # The bind pose is the rest pose of the armature below: each inverse bind undoes its joint's
    # transform in the model's space, so that the body at rest is drawn as it is stored.
    binds = [column_major(inverse(world)) for world in joint_worlds()]
    inverse_binds = buf.add("f", binds, "MAT4", FLOAT)

    # "Nod": the Head tips a quarter turn about X (straight), the Hips jump aside at 0.5 s (held),
    # the Spine grows to twice its size (a cubic spline with flat tangents).
    times = buf.add("f", [[0.0], [1.0]], "SCALAR", FLOAT, minmax=True)
    step_times = buf.add("f", [[0.0], [0.5]], "SCALAR", FLOAT, minmax=True)
    turn = buf.add("f", [[0, 0, 0, 1], [0.70710678, 0, 0, 0.70710678]], "VEC4", FLOAT)
    jump = buf.add("f", [[0, 1, 0], [0.5, 1, 0]], "VEC3", FLOAT)
    flat = [0.0, 0.0, 0.0]
    grow = buf.add("f", [flat, [1, 1, 1], flat, flat, [2, 2, 2], flat], "VEC3", FLOAT)
    nod = {"name": "Nod",
           "samplers": [{"input": times, "output": turn, "interpolation": "LINEAR"},
                        {"input": step_times, "output": jump, "interpolation": "STEP"},
                        {"input": times, "output": grow, "interpolation": "CUBICSPLINE"}],
           "channels": [{"sampler": 0, "target": {"node": 3, "path": "rotation"}},
                        {"sampler": 1, "target": {"node": 1, "path": "translation"}},
                        {"sampler": 2, "target": {"node": 2, "path": "scale"}}]}

    pixels = [255, 255, 255, 255, 40, 40, 40, 255, 40, 40, 40, 255, 255, 255, 255, 255]
    image = png(2, 2, pixels)
    doc = {
        "asset": {"version": "2.0", "generator": "Nightcall make-fixtures.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 4]}],
        "nodes": [
            {"name": "Armature", "children": [1]},
            {"name": "Hips", "translation": [0, 1, 0], "children": [2]},
            # A quarter turn about glTF's Y: the engine sees it mirrored, as a quarter turn the other way.
            {"name": "Spine", "translation": [0, 0.5, 0], "rotation": [0, 0.70710678, 0, 0.70710678],
             "children": [3]},
            {"name": "Head", "translation": [0.25, 0.5, 0], "mesh": 0},
            {"name": "Body", "mesh": 1, "skin": 0},
        ],
        "meshes": [head, body],
        "animations": [nod],
        "skins": [{"joints": [1, 2, 3], "inverseBindMatrices": inverse_binds, "skeleton": 1}],
        "materials": [
            {"name": "Checker", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0},
                                                         "metallicFactor": 0.0},
             "alphaMode": "MASK", "alphaCutoff": 0.4, "doubleSided": True},
            {"name": "Skin", "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.6, 0.5, 1.0],
                                                      "metallicFactor": 0.0, "roughnessFactor": 0.7},
             "emissiveFactor": [1.0, 0.5, 0.0],
             "extensions": {"KHR_materials_emissive_strength": {"emissiveStrength": 2.0}}},
        ],
        "extensionsUsed": ["KHR_materials_emissive_strength"],
        "samplers": [{"magFilter": 9728, "minFilter": 9728, "wrapS": 33071, "wrapT": 33071}],
        "textures": [{"sampler": 0, "source": 0}],
    }
    if embedded_image:
        doc["images"] = [{"bufferView": buf.raw(image), "mimeType": "image/png"}]
    else:
        doc["images"] = [{"uri": "rig.png"}]
    doc["bufferViews"] = buf.views
    doc["accessors"] = buf.accessors
    return doc, bytes(buf.data), image


def write_gltf():
    doc, data, image = model(embedded_image=False)
    doc["buffers"] = [{"uri": "rig.bin", "byteLength": len(data)}]
    with open(os.path.join(HERE, "rig.gltf"), "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(os.path.join(HERE, "rig.bin"), "wb") as f:
        f.write(data)
    with open(os.path.join(HERE, "rig.png"), "wb") as f:
        f.write(image)


def write_glb():
    doc, data, _ = model(embedded_image=True)
    data += b"\0" * (-len(data) % 4)
    doc["buffers"] = [{"byteLength": len(data)}]
    text = json.dumps(doc, sort_keys=True, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    chunks = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(data), 0x004E4942) + data
    with open(os.path.join(HERE, "rig.glb"), "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, 12 + len(chunks)) + chunks)


if __name__ == "__main__":
    write_gltf()
    write_glb()
