#!/usr/bin/env python3
"""Writes the fighter templates, the hit effect and the physics layers into
assets/ (the swords come from make-swords.py).

The two fighters are one ragdoll, mirrored: the player's faces +x, the
enemy's -x. Bones are authored here in the player's facing, as world poses
relative to the fighter's feet; the script turns them into the object tree the
engine loads. Run it after changing a bone, a layer or a muscle; the JSON it
writes is committed, so the build never needs it.
"""
import json
import math
import os
import pathlib

# INKBLADE_ASSETS_OUT writes elsewhere, as scripts/check-generated does.
ASSETS = pathlib.Path(os.environ.get("INKBLADE_ASSETS_OUT")
                      or pathlib.Path(__file__).resolve().parent.parent / "assets")

# name, parent, joint position (x, y), angle in degrees (0: the bone hangs
# down along -y), length, width, mass, hinge limits relative to the rest pose,
# walk swing, walk phase, bends one way only, victory pose angle. The list
# order is the muscle order: legs 1-6, hands 11 and 13, head 14.
BONES = [
    ("Pelvis", None, (0.0, 3.0), 180, 0.7, 0.95, 5.0, None, 0, 0, False, 0),
    ("LeftThigh", "Pelvis", (0.12, 2.95), 0, 1.45, 0.42, 3.0, (-70, 100), 26, 0.0, False, 0),
    ("LeftShin", "LeftThigh", (0.12, 1.5), 0, 1.3, 0.36, 2.0, (-130, 0), -48, 0.3, True, 0),
    ("LeftFoot", "LeftShin", (0.12, 0.2), 90, 0.62, 0.2, 0.8, (-30, 30), 8, 0.2, False, 0),
    ("RightThigh", "Pelvis", (-0.12, 2.95), 0, 1.45, 0.42, 3.0, (-70, 100), 26, 0.5, False, 0),
    ("RightShin", "RightThigh", (-0.12, 1.5), 0, 1.3, 0.36, 2.0, (-130, 0), -48, 0.8, True, 0),
    ("RightFoot", "RightShin", (-0.12, 0.2), 90, 0.62, 0.2, 0.8, (-30, 30), 8, 0.7, False, 0),
    ("Spine", "Pelvis", (0.0, 3.2), 180, 1.0, 0.85, 4.0, (-20, 30), 3, 0.25, False, -6),
    ("Chest", "Spine", (0.0, 4.15), 180, 1.05, 1.05, 5.0, (-20, 30), 2, 0.75, False, -8),
    ("LeftUpperArm", "Chest", (0.18, 5.0), 60, 1.0, 0.3, 1.5, (-150, 110), 4, 0.5, False, 95),
    ("LeftForearm", "LeftUpperArm", None, 90, 0.9, 0.26, 1.2, (-30, 120), 0, 0, False, 25),
    ("LeftHand", "LeftForearm", None, 90, 0.32, 0.3, 0.5, (-40, 40), 0, 0, False, 0),
    ("RightUpperArm", "Chest", (-0.18, 5.0), 50, 1.0, 0.3, 1.5, (-150, 110), 4, 0.0, False, 110),
    ("RightHand", "RightForearm", None, 80, 0.32, 0.3, 0.5, (-40, 40), 0, 0, False, 0),
    ("Head", "Chest", (0.0, 5.25), 180, 0.95, 0.9, 2.5, (-40, 40), 2, 0.5, False, 14),
    ("RightForearm", "RightUpperArm", None, 80, 0.9, 0.26, 1.2, (-30, 120), 0, 0, False, 25),
]

# Tuning both fighters share: the health a duel wears down, the knock-back of
# each hit taken (per unit of the root's mass) and the top speed. A drawn sword
# is one solid body, so a hit already lands with the whole blade and the
# fighter behind it; a softer knock-back and a slower walk keep a shoved
# fighter on the stage for longer, and the health makes the duel last.
FIGHTER_TUNING = {"health": 180, "damageForce": 150, "maxVelocity": 7}

SIDES = {
    "player": {"name": "Player Fighter", "tag": "Player", "facing": 1, "prefix": "Player",
               "skin": "#f2c9a0", "cloth": "#2f6fd6", "dark": "#1d3f7a", "hair": "#4a2f1b",
               "controller": "PlayerController"},
    "enemy": {"name": "Enemy Fighter", "tag": "Enemy", "facing": -1, "prefix": "Enemy",
              "skin": "#e0b08a", "cloth": "#d23c3c", "dark": "#7a1d1d", "hair": "#1b1b1b",
              "controller": "EnemyController",
              # The close-range choices end where the sweet spot begins: with a gap
              # between the two, an enemy that had stopped to retreat waited there
              # for ever on a player who never came in. It walks a little slower
              # than the player: it backs off over the whole stage, and at the
              # same pace a player could only follow it, under its cannon, to
              # its far end.
              "tuning": {"outerDistanceBorder": [20.0, 40.0], "maxVelocity": 5.5}},
}

LAYERS = {
    0: "Default", 2: "Ignore Raycast", 8: "Ground",
    9: "PlayerRoot", 10: "EnemyRoot", 11: "PlayerReach", 12: "EnemyReach",
    13: "PlayerLimbs", 14: "EnemyLimbs", 15: "PlayerSword", 16: "EnemySword",
    17: "PlayerAttachment", 18: "EnemyAttachment", 19: "Cannonballs",
}

# What each side's layers meet; the other side's rules are the mirror image.
MEETS = {
    "Root": ["Ground", "{other}Root"],
    "Reach": ["{other}Limbs"],
    "Limbs": ["Ground", "{other}Limbs", "{other}Reach", "{other}Sword", "{other}Attachment",
              "Cannonballs"],
    # A blade in hand passes through the ground and what lies on it: welded to
    # its fighter, one drawn into the grass, or a spike run onto a cannon that
    # fell at the start, propped the fighter up like a stilt. Pieces that come
    # loose, and swords dropped at the end, go to Default, which meets the
    # ground. Attachments still meet the ground: a cannon's shots fly on its
    # layer, and the ground is what spends them.
    "Sword": ["{other}Limbs", "{other}Sword", "{other}Attachment", "Cannonballs"],
    "Attachment": ["Ground", "{other}Limbs", "{other}Sword", "{other}Attachment", "Cannonballs"],
}


def r(v):
    return round(v, 4)


def direction(angle):
    """Where a bone at `angle` points from its joint."""
    a = math.radians(angle)
    return (math.sin(a), -math.cos(a))


def world_poses():
    """Each bone's joint in the world; a bone without one hangs from its parent's end."""
    bones = {b[0]: b for b in BONES}
    poses = {}

    def pose(name):
        if name not in poses:
            _, parent, at, angle, length, *_ = bones[name]
            if at is None:
                p = pose(parent)
                d = direction(p["angle"])
                at = (p["pos"][0] + d[0] * p["length"], p["pos"][1] + d[1] * p["length"])
            poses[name] = {"pos": at, "angle": angle, "length": length, "parent": parent}
        return poses[name]

    for b in BONES:
        pose(b[0])
    return poses


def depth(name):
    parent = {b[0]: b[1] for b in BONES}[name]
    return 0 if parent is None else 1 + depth(parent)


def local(pose, parent, facing):
    """The pose relative to the parent object, mirrored for facing -1."""
    x, y = pose["pos"][0] * facing, pose["pos"][1]
    a = pose["angle"] * facing
    if parent is None:
        return (x, y), a
    px, py = parent["pos"][0] * facing, parent["pos"][1]
    pa = parent["angle"] * facing
    c, s = math.cos(math.radians(-pa)), math.sin(math.radians(-pa))
    dx, dy = x - px, y - py
    return (c * dx - s * dy, s * dx + c * dy), a - pa


def fighter(side):
    cfg = SIDES[side]
    facing, tag, prefix = cfg["facing"], cfg["tag"], cfg["prefix"]
    root = cfg["name"]
    poses = world_poses()
    objects = {}
    for name, parent, _, _, length, width, mass, limits, swing, phase, bend, win in sorted(
            BONES, key=lambda b: depth(b[0])):
        pose = poses[name]
        pos, angle = local(pose, poses[parent] if parent else None, facing)
        colour = cfg["skin"] if name in ("Head", "LeftHand", "RightHand") else (
            cfg["dark"] if "Shin" in name or "Foot" in name or name == "Pelvis" else cfg["cloth"])
        comps = [
            {"type": "Rigidbody2D", "mass": mass, "angularDamping": 2.0},
            {"type": "Rigidbody3D"},
            {"type": "Muscle", "swing": swing, "phase": phase, "bendOnly": bend, "winAngle": win},
        ]
        if parent:
            lo, hi = limits
            comps.append({"type": "HingeJoint2D", "connectedBody": None, "useLimits": True,
                          "lowerAngle": lo, "upperAngle": hi})
        limb = {"name": "Limb", "tag": tag, "layer": prefix + "Limbs",
                "position": [0, r(-length / 2), 0],
                "components": [
                    {"type": "CapsuleCollider2D", "size": [width, r(max(length, width))],
                     "friction": 0.6, "density": 1},
                    {"type": "MeshRenderer", "color": colour,
                     "order": 2 if name.startswith("Right") == (facing > 0) else 4},
                ]}
        children = [limb]
        if name == "Head":
            children.append({"name": "HealthBarHolder", "position": [0, r(-length - 1.1), 0]})
            # A face: the eye and the brow look where the fighter faces.
            children.append({"name": "Eye", "position": [r(0.22 * facing), r(-length * 0.55), 0],
                             "components": [{"type": "MeshRenderer", "shape": "Circle", "size": [0.16, 0.16],
                                             "color": "#1a1a1a", "outline": False, "order": 6}]})
            children.append({"name": "Hair", "position": [r(-0.08 * facing), r(-length * 0.92), 0],
                             "components": [{"type": "MeshRenderer", "shape": "Capsule", "size": [0.85, 0.3],
                                             "color": cfg["hair"], "outline": False, "order": 6}]})
        objects[name] = {"name": name, "tag": tag, "layer": prefix + "Limbs",
                         "position": [r(pos[0]), r(pos[1]), 0], "rotation": [0, 0, r(angle)],
                         "components": comps, "children": children, "parentName": parent}
    # Nest the bones and fill in the hinge partners' paths.
    paths = {}

    def path_of(name):
        if name in paths:
            return paths[name]
        parent = objects[name]["parentName"]
        paths[name] = (path_of(parent) if parent else root + "/Ragdoll") + "/" + name
        return paths[name]

    for name in objects:
        path_of(name)
    for name, obj in objects.items():
        parent = obj.pop("parentName")
        for c in obj["components"]:
            if c["type"] == "HingeJoint2D":
                c["connectedBody"] = paths[parent]
        if parent:
            objects[parent]["children"].append(obj)
    ragdoll = {
        "name": "Ragdoll",
        "components": [
            {"type": "Puppet", "muscles": [paths[b[0]] for b in BONES], "animator": root + "/Rig",
             # A dead body's drift over the ground dies away this fast (per second).
             "ground": ["Ground"], "deadGrip": 8},
            {"type": "RagdolController", "isPlayer": side == "player",
             "limbs": [paths[b[0]] + "/Limb" for b in BONES],
             "healthBarHolder": paths["Head"] + "/HealthBarHolder"},
        ],
        "children": [objects["Pelvis"]],
    }
    hand = poses["LeftHand"]
    d = direction(hand["angle"])
    grip = (hand["pos"][0] + d[0] * 0.2, hand["pos"][1] + d[1] * 0.2)
    other = "Enemy" if side == "player" else "Player"
    controller = {"type": cfg["controller"], "ground": ["Ground"], "pfxHit": "templates/pfx_hit.json",
                  "swordPosition": root + "/SwordPoint",
                  # Whatever holds the sword up (the other's blade or body, the
                  # ground under a cannon) pushes the fighter down as hard: a
                  # sword welded to the body must not climb the other's blade.
                  "ownBlade": [prefix + "Sword", prefix + "Attachment"],
                  "bladeSupport": ["Ground", other + "Sword", other + "Attachment", other + "Limbs"],
                  **FIGHTER_TUNING, **cfg.get("tuning", {})}
    return {
        "name": root, "tag": tag, "layer": prefix + "Root",
        "components": [
            {"type": "Rigidbody2D", "mass": 70, "fixedRotation": True},
            {"type": "CapsuleCollider2D", "size": [1.1, 5.9], "offset": [0, 2.95], "friction": 0.3},
            controller,
        ],
        "children": [
            {"name": "SwordPoint", "position": [r(grip[0] * facing), r(grip[1]), 0]},
            {"name": "Reach", "tag": tag, "layer": prefix + "Reach",
             "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [2.6, 6.0],
                             "offset": [r(0.5 * facing), 3.0]}]},
            {"name": "Rig", "rotation": [0, 90 * facing, 0], "components": [{"type": "Animator"}]},
            ragdoll,
        ],
    }


def physics():
    named = {v: k for k, v in LAYERS.items()}
    only = {}
    for side, other in (("Player", "Enemy"), ("Enemy", "Player")):
        for kind, meets in MEETS.items():
            layer = side + kind
            only[layer] = sorted({m.format(other=other) for m in meets} & set(named))
    return {
        "fixedDeltaTime": 0.02,
        "gravity": [0, -9.81],
        "velocityIterations": 8,
        "positionIterations": 3,
        # Two Box2D steps per physics step keep the ragdolls steady; welds project,
        # so a drawn sword keeps the shape it was drawn in.
        "subSteps": 2,
        "continuous": True,
        "weldProjection": True,
        # A drawn sword welded into one piece is one Box2D body: rigid, and cheap.
        "compoundBodies": True,
        # Far below the lowest ground: a body that fell off the stage is put to rest there.
        "killDepth": -50,
        "layers": {str(k): v for k, v in sorted(LAYERS.items())},
        "collidesOnlyWith": only,
    }


def write(rel, data):
    path = ASSETS / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1) + "\n")


if __name__ == "__main__":
    write("templates/fighter_player.json", fighter("player"))
    write("templates/fighter_enemy.json", fighter("enemy"))
    write("templates/pfx_hit.json", {"name": "Hit Effect", "components": [
        {"type": "ParticleSystem", "count": 14, "lifetime": 0.45, "speed": 5, "size": 0.2,
         "startColor": "#ffe27a"},
        {"type": "AudioSource", "clip": "sounds/hit.wav", "pitchSpread": 0.08}]})
    write("physics.json", physics())
