"""What made a model: the hash of its script and inputs, recorded inside the exported .glb.

Blender writes the file; this module (plain Python, no Blender) stamps it afterwards and checks
stamps later, so that a script changed without a rebuild is caught by the test suite.
"""
import hashlib
import json
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parents[3]
LIBRARY = pathlib.Path(__file__).resolve().parent
GLB_MAGIC, JSON_CHUNK = 0x46546C67, 0x4E4F534A


def source_hash(script, inputs):
    """Hash of the generator script, the shared library and every declared input, by content."""
    digest = hashlib.sha256()
    files = [pathlib.Path(script)] + sorted(LIBRARY.glob("*.py")) + [pathlib.Path(i) for i in inputs]
    for path in files:
        digest.update(path.resolve().relative_to(ROOT).as_posix().encode() + b"\0")
        digest.update(path.read_bytes())
    return digest.hexdigest()


def read_glb(path):
    data = pathlib.Path(path).read_bytes()
    if len(data) < 20:
        raise ValueError(f"{path}: not a binary glTF file")
    magic, _, length = struct.unpack_from("<III", data, 0)
    chunk_length, chunk_type = struct.unpack_from("<II", data, 12)
    if magic != GLB_MAGIC or chunk_type != JSON_CHUNK or length != len(data) or 20 + chunk_length > length:
        raise ValueError(f"{path}: not a binary glTF file")
    document = json.loads(data[20:20 + chunk_length])
    return document, data[20 + chunk_length:]


def write_glb(path, document, rest):
    text = json.dumps(document, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    header = struct.pack("<III", GLB_MAGIC, 2, 12 + 8 + len(text) + len(rest))
    pathlib.Path(path).write_bytes(header + struct.pack("<II", len(text), JSON_CHUNK) + text + rest)


def relative(path):
    return pathlib.Path(path).resolve().relative_to(ROOT).as_posix()


def stamp(glb, script, inputs=()):
    document, rest = read_glb(glb)
    document["asset"]["extras"] = {
        "generator": relative(script),
        "inputs": [relative(i) for i in inputs],
        "sourceHash": source_hash(script, inputs),
    }
    write_glb(glb, document, rest)


def problems(folder):
    """One line per model whose stamp is missing or no longer matches what would make it."""
    found = []
    for glb in sorted(pathlib.Path(folder).rglob("*.glb")):
        name = relative(glb)
        try:
            extras = read_glb(glb)[0]["asset"].get("extras", {})
            script = ROOT / extras["generator"]
            inputs = [ROOT / i for i in extras["inputs"]]
            current = source_hash(script, inputs)
        except (KeyError, ValueError, OSError) as error:
            found.append(f"{name}: no readable source stamp ({error}): rebuild it with tools/build-models")
            continue
        if current != extras["sourceHash"]:
            found.append(f"{name}: {extras['generator']} or its inputs changed since the model was "
                         f"built: run tools/build-models {pathlib.Path(extras['generator']).stem}")
    return found


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "--check":
        sys.exit("usage: stamp.py --check FOLDER")
    lines = problems(sys.argv[2])
    print("\n".join(lines) if lines else "every model is up to date with its script")
    sys.exit(1 if lines else 0)
