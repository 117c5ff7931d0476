"""Shared start and finish of every model script, run inside Blender without a window.

    import pipeline
    pipeline.begin(seed=7)
    ... build the model with bpy ...
    pipeline.export("creature", inputs=[...])   # content/models/creature.glb, stamped
"""
import pathlib
import random
import sys

import bpy

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import stamp  # noqa: E402  (beside this file)

MODELS = stamp.ROOT / "content" / "models"


def begin(seed):
    """An empty scene and a seeded random source, so that a script makes the same model each run."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    random.seed(seed)
    return random.Random(seed)


def script_path():
    return pathlib.Path(bpy.data.filepath or sys.argv[sys.argv.index("--python") + 1]).resolve()


def export(name, inputs=(), animations=True, selected_only=False):
    """Writes content/models/NAME.glb from the current scene and records what made it."""
    MODELS.mkdir(parents=True, exist_ok=True)
    target = MODELS / f"{name}.glb"
    bpy.ops.export_scene.gltf(
        filepath=str(target), export_format="GLB", use_selection=selected_only,
        export_apply=True, export_animations=animations, export_yup=True,
        export_extras=False, export_cameras=False, export_lights=False)
    stamp.stamp(target, script_path(), [pathlib.Path(i).resolve() for i in inputs])
    print(f"wrote {target.relative_to(stamp.ROOT)}")
    return target
