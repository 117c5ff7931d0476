#!/usr/bin/env python3
"""Screenshots of a skinned, animated model in a piece of the maze, at two moments of its clip, on
OpenGL 3.3 and OpenGL ES 3.0: the QA look at GPU skinning and its shadow.

The scene is a QA one, never shipped: a content folder in a temporary place links every folder of
content/ and adds scenes/qa_skin.json (build index 6) and models/figure.gltf, written here: a 1.8 m
figure (a tube of rings) skinned to a chain of four joints, whose looping "Sway" clip bends it to one
side and then the other, so the pictures at 0.3 s and 0.8 s show it bent each way, shadow and all.

Run: python3 tools/qa/skin-shots.py BUILD_DIR OUT_DIR   (e.g. build /work/shots/skin)
"""
import json
import math
import os
import runpy
import subprocess
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CONTENT = os.path.join(ROOT, "content")
FIXTURES = os.path.join(ROOT, "tests", "engine", "data", "models")
QA_INDEX = 6

SCENE = {
    "name": "qa_skin",
    "objects": [
        {"name": "RenderSettings", "components": [{"type": "RenderSettings",
                                                   "ambientLight": [0.07, 0.062, 0.035, 1], "fog": True,
                                                   "fogColor": [0.13, 0.115, 0.05, 1], "fogDensity": 0.09}]},
        {"name": "Maze", "components": [{
            "type": "MazeBuilder",
            "layout": ["#######", "#.....#", "#.....#", "#.....#", "#######"],
            "cellSize": 2.5, "wallHeight": 2.8, "flickeringPanels": 0,
            "wallMaterial": {"shader": "lit", "_MainTex": "textures/maze_wallpaper.png", "_WorldUvScale": 2.8,
                             "_Color": [0.95, 0.88, 0.55], "_Glossiness": 0.2, "_SpecColor": [0.04, 0.04, 0.03]},
            "floorMaterial": {"shader": "lit", "_MainTex": "textures/maze_carpet.png", "_WorldUvScale": 1.6,
                              "_Color": [0.78, 0.72, 0.45], "_Glossiness": 0.05, "_SpecColor": [0.01, 0.01, 0.005]},
            "ceilingMaterial": {"shader": "lit", "_MainTex": "textures/maze_ceiling.png", "_WorldUvScale": 1.2,
                                "_Color": [0.8, 0.78, 0.66], "_Glossiness": 0.1, "_SpecColor": [0.02, 0.02, 0.02]},
            "panelMaterial": {"shader": "lit", "_Color": [0.08, 0.08, 0.07], "_EmissionColor": [3.4, 3.2, 2.5],
                              "_EmissionMap": "textures/maze_lightpanel.png"}}]},
        # A key light high beside the model, casting its shadow across the carpet.
        {"name": "KeyLight", "position": [6.5, 2.7, 5.2], "rotation": [62, 35, 0],
         "components": [{"type": "Light", "lightType": "spot", "color": [1, 0.93, 0.75, 1], "intensity": 16,
                         "range": 9, "spotAngle": 80, "innerSpotAngle": 60, "shadows": True}]},
        {"prefab": "models/figure.gltf", "name": "Figure", "position": [8.75, 0, 6.25],
         "components": [{"type": "Animator", "controller": "models/figure_controller.json"}]},
        {"name": "Eye", "position": [8.75, 1.7, 2.4], "rotation": [12, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 60, "clearFlags": "color",
                         "backgroundColor": [0.13, 0.115, 0.05, 1]}]},
    ],
}


def load_fixture_helpers():
    # make-fixtures.py has a dash in its name, so it is run from its path, not imported.
    return types.SimpleNamespace(**runpy.run_path(os.path.join(FIXTURES, "make-fixtures.py")))


JOINT_STEP = 0.45  # metres between the joints of the chain
RINGS, SEGMENTS = 24, 16


def figure():
    """The figure's glTF document and its binary buffer."""
    fx = load_fixture_helpers()
    buf = fx.Buffer()
    positions, normals, uvs, joints, weights, indices = [], [], [], [], [], []
    for ring in range(RINGS):
        h = ring / (RINGS - 1)
        y = h * 1.8
        radius = 0.2 + (0.06 if h > 0.82 else 0.0)  # a head a little wider than the body
        along = min(y / JOINT_STEP, 3.0)
        below = min(int(along), 2)
        share = along - below
        for seg in range(SEGMENTS + 1):
            a = 2 * math.pi * seg / SEGMENTS
            n = [math.cos(a), 0.0, math.sin(a)]
            positions.append([n[0] * radius, y, n[2] * radius])
            normals.append(n)
            uvs.append([seg / SEGMENTS, 1 - h])
            joints.append([below, below + 1, 0, 0])
            weights.append([1 - share, share, 0.0, 0.0])
    for ring in range(RINGS - 1):
        for seg in range(SEGMENTS):
            a = ring * (SEGMENTS + 1) + seg
            b = a + SEGMENTS + 1
            indices += [a, b, a + 1, a + 1, b, b + 1]
    attributes = {
        "POSITION": buf.add("f", positions, "VEC3", fx.FLOAT, fx.ARRAY, minmax=True),
        "NORMAL": buf.add("f", normals, "VEC3", fx.FLOAT, fx.ARRAY),
        "TEXCOORD_0": buf.add("f", uvs, "VEC2", fx.FLOAT, fx.ARRAY),
        "JOINTS_0": buf.add("B", joints, "VEC4", fx.UBYTE, fx.ARRAY),
        "WEIGHTS_0": buf.add("f", weights, "VEC4", fx.FLOAT, fx.ARRAY),
    }
    mesh = {"primitives": [{"attributes": attributes, "material": 0,
                            "indices": buf.add("H", [[i] for i in indices], "SCALAR", fx.USHORT, fx.ELEMENTS)}]}
    binds = buf.add("f", [fx.column_major(fx.translation(0, -JOINT_STEP * j, 0)) for j in range(4)], "MAT4", fx.FLOAT)
    # Each joint above the first tips about Z: 0, 25 degrees one way, 0, 25 the other way, 0.
    times = buf.add("f", [[0.0], [0.25], [0.5], [0.75], [1.0]], "SCALAR", fx.FLOAT, minmax=True)
    s = math.sin(math.radians(12.5))
    c = math.cos(math.radians(12.5))
    sway = buf.add("f", [[0, 0, 0, 1], [0, 0, s, c], [0, 0, 0, 1], [0, 0, -s, c], [0, 0, 0, 1]], "VEC4", fx.FLOAT)
    nodes = [{"name": "Armature", "children": [1]}]
    for j in range(4):
        node = {"name": "Joint%d" % j, "translation": [0, JOINT_STEP if j else 0.0, 0]}
        if j < 3:
            node["children"] = [j + 2]
        nodes.append(node)
    nodes.append({"name": "Body", "mesh": 0, "skin": 0})
    doc = {
        "asset": {"version": "2.0", "generator": "Nightcall skin-shots.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 5]}],
        "nodes": nodes,
        "meshes": [mesh],
        "skins": [{"joints": [1, 2, 3, 4], "inverseBindMatrices": binds, "skeleton": 1}],
        "animations": [{"name": "Sway",
                        "samplers": [{"input": times, "output": sway, "interpolation": "LINEAR"}],
                        "channels": [{"sampler": 0, "target": {"node": n, "path": "rotation"}} for n in (2, 3, 4)]}],
        "materials": [{"name": "Cloth", "doubleSided": True,
                       "pbrMetallicRoughness": {"baseColorFactor": [0.55, 0.2, 0.18, 1.0], "metallicFactor": 0.0,
                                                "roughnessFactor": 0.6}}],
        "bufferViews": buf.views,
        "accessors": buf.accessors,
        "buffers": [{"uri": "figure.bin", "byteLength": len(buf.data)}],
    }
    return doc, bytes(buf.data)


def make_content(folder):
    for entry in os.listdir(CONTENT):
        if entry not in ("scenes", "models"):
            os.symlink(os.path.join(CONTENT, entry), os.path.join(folder, entry))
    scenes = os.path.join(folder, "scenes")
    os.mkdir(scenes)
    for entry in os.listdir(os.path.join(CONTENT, "scenes")):
        if entry != "catalogue.json":
            os.symlink(os.path.join(CONTENT, "scenes", entry), os.path.join(scenes, entry))
    with open(os.path.join(CONTENT, "scenes", "catalogue.json")) as f:
        catalogue = json.load(f)
    catalogue["scenes"].append({"index": QA_INDEX, "name": "qa_skin", "file": "scenes/qa_skin.json"})
    with open(os.path.join(scenes, "catalogue.json"), "w") as f:
        json.dump(catalogue, f, indent=1)
    with open(os.path.join(scenes, "qa_skin.json"), "w") as f:
        json.dump(SCENE, f, indent=1)
    models = os.path.join(folder, "models")
    os.mkdir(models)
    doc, data = figure()
    with open(os.path.join(models, "figure.gltf"), "w") as f:
        json.dump(doc, f)
    with open(os.path.join(models, "figure.bin"), "wb") as f:
        f.write(data)
    with open(os.path.join(models, "figure_sway.json"), "w") as f:
        json.dump({"animation": "figure.gltf#Sway", "loop": True, "length": 1.0}, f)
    with open(os.path.join(models, "figure_controller.json"), "w") as f:
        json.dump({"states": [{"name": "Sway", "clip": "figure_sway.json"}]}, f)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    game = os.path.join(os.path.abspath(sys.argv[1]), "app", "nightcall")
    out = os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        content = os.path.join(folder, "content")
        os.mkdir(content)
        make_content(content)
        for api, flags in (("gl33", []), ("gles30", ["--gles"])):
            shots = []
            for t in ("0.3", "0.8"):
                shots += ["--screenshot", t + ":" + os.path.join(out, "skin-" + api + "-t" + t + ".png")]
            subprocess.run([game, "--offscreen", "--size", "1280x720", "--content", content, "--prefs",
                            os.path.join(folder, "prefs-" + api), "--scene", str(QA_INDEX), "--seconds", "1.0"] +
                           flags + shots, check=True)
    print("screenshots in " + out)


if __name__ == "__main__":
    main()
