#!/usr/bin/env python3
"""Writes the maze creature: its prefab (primitives under a joint hierarchy), its idle, walk and
sprint clips and its animator controller, into the content folder given (default: content/)."""
import json
import os
import sys

SKIN = {"shader": "lit", "_Color": [0.27, 0.25, 0.22]}
DARK = {"shader": "lit", "_Color": [0.09, 0.08, 0.07]}
EYE = {"shader": "unlit", "_Color": [0.01, 0.01, 0.01]}

# Rest rotations of the joints (Euler degrees): a stoop, a craned and tilted neck, and arms that
# hang a little apart. Clip keys are written as offsets from these.
REST = {
    "Hips": (0, 0, 0), "Hips/Spine": (12, 0, 0), "Hips/Spine/Chest": (18, 0, 0),
    "Hips/Spine/Chest/Neck": (-22, 0, 14), "Hips/Spine/Chest/Neck/Head": (-12, 0, 8),
    "Hips/Spine/Chest/ShoulderL": (-6, 0, -7), "Hips/Spine/Chest/ShoulderR": (-6, 0, 9),
    "Hips/Spine/Chest/ShoulderL/ElbowL": (-12, 0, 0), "Hips/Spine/Chest/ShoulderR/ElbowR": (-16, 0, 0),
    "Hips/HipL": (0, 0, 0), "Hips/HipR": (0, 0, 0),
    "Hips/HipL/KneeL": (4, 0, 0), "Hips/HipR/KneeR": (4, 0, 0),
    "Hips/HipL/KneeL/FootL": (0, 0, 0), "Hips/HipR/KneeR/FootR": (0, 0, 0),
}
HIPS_HEIGHT = 1.32


def part(name, mesh, position, scale, material=SKIN, rotation=None):
    o = {"name": name, "position": position, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [material]}]}
    if rotation:
        o["rotation"] = rotation
    return o


def joint(path, position, children):
    return {"name": path.split("/")[-1], "position": position, "rotation": list(REST[path]), "children": children}


def arm(side):
    s = -1 if side == "L" else 1
    base = "Hips/Spine/Chest/Shoulder" + side
    fingers = [part("Finger%s%d" % (side, i), "capsule", [s * (0.03 * i - 0.03), -0.27, 0.0],
                    [0.016, 0.13 + 0.02 * i, 0.016], DARK) for i in range(3)]
    hand = {"name": "Hand" + side, "position": [0, -0.72, 0],
            "children": [part("Palm" + side, "box", [0, -0.08, 0], [0.08, 0.16, 0.035])] + fingers}
    elbow = joint(base + "/Elbow" + side, [0, -0.74, 0],
                  [part("Forearm" + side, "capsule", [0, -0.36, 0], [0.06, 0.36, 0.06]), hand])
    return joint(base, [s * 0.25, 0.3, 0],
                 [part("UpperArm" + side, "capsule", [0, -0.37, 0], [0.075, 0.37, 0.075]), elbow])


def leg(side):
    s = -1 if side == "L" else 1
    base = "Hips/Hip" + side
    foot = joint(base + "/Knee" + side + "/Foot" + side, [0, -0.62, 0],
                 [part("Sole" + side, "box", [0, -0.015, 0.07], [0.09, 0.04, 0.24], DARK)])
    knee = joint(base + "/Knee" + side, [0, -0.66, 0],
                 [part("Shin" + side, "capsule", [0, -0.31, 0], [0.075, 0.31, 0.075]), foot])
    return joint(base, [s * 0.12, -0.04, 0], [part("Thigh" + side, "capsule", [0, -0.33, 0], [0.1, 0.33, 0.1]), knee])


def source(name, position, clip=None, group="SFX", spatial=True, **settings):
    s = {"type": "SoundSource", "outputAudioMixerGroup": group, "spatial": spatial}
    if clip:
        s["clip"] = clip
    s.update(settings)
    return {"name": name, "position": position, "components": [s]}


HEAD = "#~/Hips/Spine/Chest/Neck/Head"
ARM = "#~/Hips/Spine/Chest/ShoulderL"


def rigs():
    # The head turns toward the player (the level sets the aim target); the left arm reaches for
    # ArmTarget, which carries the caught player up.
    head_aim = {"name": "HeadAim", "components": [
        {"type": "Rig", "weight": 0.0},
        {"type": "AimConstraint", "constrainedObject": HEAD, "minLimit": -70.0, "maxLimit": 70.0}]}
    arm_reach = {"name": "ArmReach", "components": [
        {"type": "Rig", "weight": 0.0},
        {"type": "TwoBoneIK", "root": ARM, "mid": ARM + "/ElbowL", "tip": ARM + "/ElbowL/HandL",
         "target": "#~/ArmTarget"}]}
    return {"name": "Rigs", "children": [head_aim, arm_reach]}


# The body, its rigs and its sound sources: engine types only, since the engine's own tests and
# benchmarks load this prefab without the game. The maze's Creature entry lists the root's
# components itself (this Animator, the agent, the reach and the game's creature components).
def extras():
    # Non-diegetic sounds of the hunt, and the player's own voice that the creature drives in the
    # maze: heard as they are, wherever the creature is. (The player's breathing is the player's.)
    score = {"name": "Score", "children": [
        source("Feedback", [0, 0, 0], spatial=False),
        source("ChaseMusic", [0, 0, 0], group="Music", spatial=False, loop=True, volume=0.8),
        source("PlayerVoice", [0, 0, 0], spatial=False)]}
    return [{"name": "ArmTarget", "position": [-0.3, 1.45, 0.6]}, rigs(),
            source("Feet", [0, 0.1, 0], minDistance=1.5, maxDistance=25.0), score]


def prefab():
    head = joint("Hips/Spine/Chest/Neck/Head", [0, 0.3, 0], [
        part("Skull", "sphere", [0, 0.14, 0.02], [0.2, 0.32, 0.23]),
        part("Jaw", "sphere", [0, -0.01, 0.06], [0.13, 0.1, 0.15]),
        part("EyeL", "sphere", [-0.048, 0.17, 0.115], [0.04, 0.022, 0.02], EYE),
        part("EyeR", "sphere", [0.05, 0.145, 0.112], [0.028, 0.036, 0.02], EYE),
        source("Voice", [0, 0.05, 0.12], minDistance=2.0, maxDistance=40.0),
        source("CreatureBreath", [0, 0.05, 0.12], minDistance=1.0, maxDistance=14.0),
    ])
    neck = joint("Hips/Spine/Chest/Neck", [0, 0.32, 0.02],
                 [part("Throat", "cylinder", [0, 0.15, 0], [0.065, 0.15, 0.065]), head])
    chest = joint("Hips/Spine/Chest", [0, 0.48, 0],
                  [part("Ribs", "capsule", [0, 0.16, 0], [0.4, 0.2, 0.22]), neck, arm("L"), arm("R")])
    spine = joint("Hips/Spine", [0, 0.1, 0], [part("Belly", "capsule", [0, 0.24, 0], [0.24, 0.26, 0.19]), chest])
    hips = joint("Hips", [0, HIPS_HEIGHT, 0],
                 [part("Pelvis", "sphere", [0, 0.0, 0], [0.34, 0.2, 0.22]), spine, leg("L"), leg("R")])
    return {"name": "Creature", "tag": "Untagged",
            "components": [{"type": "Animator", "controller": "anim/creature.json"}],
            "children": [hips] + extras()}


def rotation_track(path, keys, ease="smooth"):
    rest = REST[path]
    return {"path": path, "property": "rotation",
            "keys": [{"t": t, "v": [rest[0] + v[0], rest[1] + v[1], rest[2] + v[2]], "ease": ease} for t, v in keys]}


def hips_track(keys):
    return {"path": "Hips", "property": "position",
            "keys": [{"t": t, "v": [x, HIPS_HEIGHT + y, 0], "ease": "smooth"} for t, (x, y) in keys]}


def shifted(keys, by, length):
    """The same cycle `by` seconds later, for the other side."""
    out = sorted(((t + by) % length, v) for t, v in keys if t < length)
    if out[0][0] != 0.0:
        out.insert(0, (0.0, value_at(keys, length - by)))
    out.append((length, out[0][1]))
    return out


def value_at(keys, t):
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            f = (t - t0) / (t1 - t0) if t1 > t0 else 0.0
            return tuple(a + (b - a) * f for a, b in zip(v0, v1))
    return keys[-1][1]


def cycle(length, legs, knees, feet, arms, elbows, hips, extra, steps):
    half = length / 2
    tracks = []
    for side, shift in (("L", 0.0), ("R", half)):
        for path, keys in (("Hips/Hip" + side, legs), ("Hips/Hip%s/Knee%s" % (side, side), knees),
                           ("Hips/Hip%s/Knee%s/Foot%s" % (side, side, side), feet)):
            tracks.append(rotation_track(path, keys if shift == 0 else shifted(keys, shift, length)))
        # Arms swing against the leg of their side.
        for path, keys in (("Hips/Spine/Chest/Shoulder" + side, arms),
                           ("Hips/Spine/Chest/Shoulder%s/Elbow%s" % (side, side), elbows)):
            tracks.append(rotation_track(path, shifted(keys, half, length) if shift == 0 else keys))
    tracks.append(hips_track(hips))
    tracks += extra
    events = []
    for t in steps:
        events += [{"t": t, "op": "TriggerStep"}, {"t": t, "op": "ShakePlayerCam"}]
    return {"length": length, "loop": True, "tracks": tracks, "events": events}


def walk():
    L = 1.4
    return cycle(L,
                 legs=[(0.0, (-24, 0, 0)), (0.7, (22, 0, 0)), (1.4, (-24, 0, 0))],
                 knees=[(0.0, (6, 0, 0)), (0.7, (4, 0, 0)), (0.95, (48, 0, 0)), (1.2, (18, 0, 0)), (1.4, (6, 0, 0))],
                 feet=[(0.0, (-10, 0, 0)), (0.35, (0, 0, 0)), (0.7, (20, 0, 0)), (1.0, (8, 0, 0)), (1.4, (-10, 0, 0))],
                 arms=[(0.0, (-16, 0, 0)), (0.7, (18, 0, 0)), (1.4, (-16, 0, 0))],
                 elbows=[(0.0, (-4, 0, 0)), (0.7, (-14, 0, 0)), (1.4, (-4, 0, 0))],
                 hips=[(0.0, (0.02, -0.03)), (0.35, (0.0, 0.02)), (0.7, (-0.02, -0.03)), (1.05, (0.0, 0.02)),
                       (1.4, (0.02, -0.03))],
                 extra=[rotation_track("Hips/Spine/Chest/Neck", [(0.0, (0, 0, 0)), (0.5, (0, 0, 0)), (0.56, (4, 6, 12)),
                                                                 (0.9, (2, 3, 3)), (1.4, (0, 0, 0))]),
                        rotation_track("Hips", [(0.0, (0, 4, 3)), (0.7, (0, -4, -3)), (1.4, (0, 4, 3))])],
                 steps=[0.0, 0.7])


def sprint():
    L = 0.7
    return cycle(L,
                 legs=[(0.0, (-46, 0, 0)), (0.35, (38, 0, 0)), (0.7, (-46, 0, 0))],
                 knees=[(0.0, (12, 0, 0)), (0.35, (10, 0, 0)), (0.48, (85, 0, 0)), (0.6, (40, 0, 0)), (0.7, (12, 0, 0))],
                 feet=[(0.0, (-14, 0, 0)), (0.35, (28, 0, 0)), (0.7, (-14, 0, 0))],
                 arms=[(0.0, (-50, 0, -6)), (0.35, (42, 0, -6)), (0.7, (-50, 0, -6))],
                 elbows=[(0.0, (-30, 0, 0)), (0.35, (-60, 0, 0)), (0.7, (-30, 0, 0))],
                 hips=[(0.0, (0.0, -0.06)), (0.175, (0.0, 0.03)), (0.35, (0.0, -0.06)), (0.525, (0.0, 0.03)),
                       (0.7, (0.0, -0.06))],
                 extra=[rotation_track("Hips/Spine", [(0.0, (22, 0, 0)), (0.35, (22, 0, 0)), (0.7, (22, 0, 0))]),
                        rotation_track("Hips/Spine/Chest/Neck", [(0.0, (-26, 0, -10)), (0.2, (-30, 8, -4)),
                                                                 (0.35, (-26, 0, -10)), (0.7, (-26, 0, -10))]),
                        rotation_track("Hips", [(0.0, (6, 7, 0)), (0.35, (6, -7, 0)), (0.7, (6, 7, 0))])],
                 steps=[0.0, 0.35])


def idle():
    return {"length": 3.2, "loop": True, "tracks": [
        rotation_track("Hips/Spine/Chest", [(0.0, (0, 0, 0)), (1.6, (4, 0, 0)), (3.2, (0, 0, 0))]),
        hips_track([(0.0, (0.0, 0.0)), (1.6, (0.0, -0.015)), (3.2, (0.0, 0.0))]),
        rotation_track("Hips/Spine/Chest/ShoulderL", [(0.0, (0, 0, 0)), (1.7, (3, 0, -3)), (3.2, (0, 0, 0))]),
        rotation_track("Hips/Spine/Chest/ShoulderR", [(0.0, (0, 0, 0)), (1.5, (-2, 0, 4)), (3.2, (0, 0, 0))]),
        # The head hangs still, then snaps sideways and slowly comes back: the wrong part of the idle.
        rotation_track("Hips/Spine/Chest/Neck", [(0.0, (0, 0, 0)), (1.9, (0, 0, 0)), (2.0, (6, 10, 18)),
                                                 (2.7, (4, 8, 14)), (3.2, (0, 0, 0))]),
        rotation_track("Hips/Spine/Chest/Neck/Head", [(0.0, (0, 0, 0)), (1.0, (0, -12, 0)), (2.2, (0, 6, 4)),
                                                      (3.2, (0, 0, 0))]),
    ]}


def controller():
    return {
        "parameters": {"IsWalk": {"type": "bool", "default": False}},
        "default": "Idle",
        "states": [{"name": "Idle", "clip": "creature_idle.json"}, {"name": "Walk", "clip": "creature_walk.json"},
                   # The creature sprints at playback speed 2: the sprint cycle keeps its own pace.
                   {"name": "Sprint", "clip": "creature_sprint.json", "speed": 0.5}],
        "transitions": [
            {"from": "Idle", "to": "Walk", "when": [{"param": "IsWalk", "is": True}], "blend": 0.3},
            {"from": "Walk", "to": "Sprint", "when": [{"param": "playbackSpeed", "greater": 1.5}], "blend": 0.2},
            {"from": "Sprint", "to": "Walk", "when": [{"param": "playbackSpeed", "less": 1.5}], "blend": 0.3},
            {"from": "any", "to": "Idle", "when": [{"param": "IsWalk", "is": False}], "blend": 0.4},
        ],
    }


def write(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print(relative, os.path.getsize(path))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "content"
    write(root, "prefabs/creature.json", prefab())
    write(root, "anim/creature.json", controller())
    write(root, "anim/creature_idle.json", idle())
    write(root, "anim/creature_walk.json", walk())
    write(root, "anim/creature_sprint.json", sprint())


if __name__ == "__main__":
    main()
