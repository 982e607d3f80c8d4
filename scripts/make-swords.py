#!/usr/bin/env python3
"""Writes the sword templates, the drawn joint, the attachments and the
effects into assets/templates/.

A player's sword is a hilt (the base the drawing welds to) with the level's
loose attachments around it. An enemy's sword is a hilt with a blade of
enemy-side drawn joints welded in a chain, as if drawn outward from the hilt,
with their weld lists filled in. Run it after changing a sword; the JSON it
writes is committed, so the build never needs it.
"""
import json
import math
import os
import pathlib

# INKBLADE_ASSETS_OUT writes elsewhere, as scripts/check-generated does.
ASSETS = pathlib.Path(os.environ.get("INKBLADE_ASSETS_OUT")
                      or pathlib.Path(__file__).resolve().parent.parent / "assets")

JOINT_RADIUS = 0.22     # reaches the two joints before it on a stroke
JOINT_MASS = 0.04
SPACING = 0.2
INK = "#1c1b33"
ENEMY_INK = "#5a1420"


def r(v):
    return round(v, 4)


def write(rel, data):
    path = ASSETS / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1) + "\n")


def hilt(name, side, children):
    facing = 1 if side == "Player" else -1
    return {
        "name": name, "tag": "Sword", "layer": side + "Sword",
        "components": [
            {"type": "Rigidbody2D", "mass": 1.0, "gravityScale": 0},
            {"type": "BoxCollider2D", "size": [0.9, 0.9]},
            {"type": "FixedJoint2D"},
            {"type": "CrossGuard", "checkMark": name + "/CheckMark", "joint": name},
            {"type": "MeshRenderer", "color": "#6b4a2b", "order": 5},
        ],
        "children": [
            {"name": "Guard", "position": [r(0.45 * facing), 0, 0],
             "components": [{"type": "MeshRenderer", "shape": "Box", "size": [0.18, 1.5],
                             "color": "#d9b24a", "order": 6}]},
            {"name": "CheckMark", "active": False, "position": [0, 1.1, 0],
             "components": [{"type": "MeshRenderer", "shape": "Circle", "size": [0.5, 0.5],
                             "color": "#3ddc6a", "order": 10}]},
        ] + children,
    }


def marker(owner):
    return {"name": "CheckMarker", "active": False, "position": [0, 0.7, 0],
            "components": [{"type": "MeshRenderer", "shape": "Circle", "size": [0.35, 0.35],
                            "color": "#3ddc6a", "order": 10}]}


def spike(name, at, angle, side="Player", layer="Default", kinematic=True, extra=None):
    comps = [
        {"type": "Rigidbody2D", "isKinematic": kinematic, "mass": 0.3, "gravityScale": 1},
        {"type": "PolygonCollider2D", "points": [[-0.35, -0.25], [0.35, -0.25], [0, 0.75]]},
        {"type": "MeshRenderer", "shape": "FromCollider", "color": "#9aa3b5", "order": 3},
        {"type": "Spike", "checkMarker": name + "/CheckMarker", "isPlayers": side == "Player"},
    ]
    if extra:
        comps[3].update(extra)
    return {"name": name.split("/")[-1], "tag": "Attachments", "layer": layer,
            "position": [r(at[0]), r(at[1]), 0], "rotation": [0, 0, r(angle)],
            "components": comps, "children": [marker(name)]}


def cannon(name, at, angle):
    return {"name": name.split("/")[-1], "tag": "Attachments", "layer": "Default",
            "position": [r(at[0]), r(at[1]), 0], "rotation": [0, 0, r(angle)],
            "components": [
                {"type": "Rigidbody2D", "isKinematic": True, "mass": 0.5},
                {"type": "BoxCollider2D", "size": [0.9, 0.55]},
                {"type": "MeshRenderer", "shape": "FromCollider", "color": "#3b3f4a", "order": 3},
                {"type": "Canon", "checkMarker": name + "/CheckMarker",
                 "cannonball": "templates/cannonball.json"},
            ],
            "children": [
                {"name": "Muzzle", "position": [0.55, 0, 0],
                 "components": [{"type": "MeshRenderer", "shape": "Box", "size": [0.3, 0.4],
                                 "color": "#20232a", "order": 4}]},
                marker(name),
            ]}


def player_sword(name, attachments):
    return hilt(name, "Player", attachments)


def enemy_sword(name, count, bend=0.0, spikes=()):
    """A blade of `count` enemy joints drawn outward (toward -x) from the hilt,
    curving by `bend` degrees per joint; `spikes` are joint indices that carry
    a welded spike."""
    side = "Enemy"
    joints = []
    pos = [0.0, 0.0]
    heading = 180.0 - 12.0  # out of the hilt toward the player, a little raised
    for i in range(count):
        pos = [pos[0] + SPACING * math.cos(math.radians(heading)),
               pos[1] + SPACING * math.sin(math.radians(heading))]
        if i == 0:
            pos = [-0.35, 0.07]  # the first joint overlaps the hilt
        joints.append(list(pos))
        heading -= bend
    path = lambda i: f"{name}/J{i}"
    objects = []
    for i, p in enumerate(joints):
        comps = [
            {"type": "Rigidbody2D", "mass": JOINT_MASS, "gravityScale": 0, "angularDamping": 0.5},
            {"type": "CircleCollider2D", "radius": JOINT_RADIUS},
            {"type": "MeshRenderer", "color": ENEMY_INK, "order": 4},
        ]
        # Each joint is welded to the one before it (the first to the hilt).
        comps.append({"type": "FixedJoint2D", "connectedBody": path(i - 1) if i else name})
        neighbours = ([path(i - 1)] if i else []) + ([path(i + 1)] if i + 1 < count else [])
        joint = {"type": "DrawnJoint", "isPlayer": False, "attachmentLayer": 18, "damage": 4,
                 "pfxDestroy": "templates/pfx_break.json", "connectedToBase": i == 0,
                 "connections": neighbours,
                 "joints": [path(i + 1)] if i + 1 < count else []}
        objects.append({"name": f"J{i}", "tag": "Joint", "layer": "EnemySword",
                        "position": [r(p[0]), r(p[1]), 0], "components": comps + [joint]})
    for n, i in enumerate(spikes):
        sname = f"{name}/Spike{n}"
        p = joints[i]
        s = spike(sname, (p[0], p[1] + 0.5), 0, side="Enemy", layer="EnemyAttachment",
                  kinematic=False, extra={"connections": [path(i)]})
        s["components"].append({"type": "FixedJoint2D", "connectedBody": path(i)})
        objects.append(s)
        for o in objects:
            if o["name"] == f"J{i}":
                o["components"][-1]["attachments"] = [sname]
    return hilt(name, side, objects)


if __name__ == "__main__":
    write("templates/drawn_joint.json", {
        "name": "Drawn Joint", "tag": "Joint", "layer": "PlayerSword",
        "components": [
            {"type": "Rigidbody2D", "isKinematic": True, "mass": JOINT_MASS, "gravityScale": 0,
             "angularDamping": 0.5},
            {"type": "CircleCollider2D", "radius": JOINT_RADIUS},
            {"type": "MeshRenderer", "color": INK, "order": 4},
            {"type": "DrawnJoint", "isPlayer": True, "attachmentLayer": 17, "damage": 2,
             "detachGravityScale": 2, "pfxDestroy": "templates/pfx_break.json"},
        ]})
    write("templates/pfx_break.json", {"name": "Break Effect", "components": [
        {"type": "ParticleSystem", "count": 10, "lifetime": 0.5, "speed": 3.5, "size": 0.16},
        {"type": "AudioSource", "clip": "sounds/break.wav", "pitchSpread": 0.08}]})
    write("templates/cannonball.json", {
        "name": "Cannonball", "components": [
            {"type": "Rigidbody2D", "mass": 0.1, "gravityScale": 0.6, "bullet": True},
            {"type": "CircleCollider2D", "radius": 0.16},
            {"type": "MeshRenderer", "color": "#111111", "order": 6},
            {"type": "Cannonball"},
        ]})
    write("templates/sword_player_basic.json", player_sword("Player Sword", []))
    write("templates/sword_player_spikes.json", player_sword("Player Sword", [
        spike("Player Sword/SpikeHigh", (4.0, 1.1), 0),
        spike("Player Sword/SpikeFar", (8.5, 0.8), 0),
    ]))
    write("templates/sword_player_cannon.json", player_sword("Player Sword", [
        cannon("Player Sword/Cannon", (3.0, 0.9), 0),
    ]))
    write("templates/sword_enemy_basic.json", enemy_sword("Enemy Sword", 20))
    write("templates/sword_enemy_long.json", enemy_sword("Enemy Sword", 36, bend=0.4))
    write("templates/sword_enemy_spiked.json", enemy_sword("Enemy Sword", 28, spikes=(20,)))
    # The downward curves reach under the player's guard; the simulator puts
    # the player's chances at about one in two against the curved sword and
    # one in three against the hooked one (which beats it by its length).
    write("templates/sword_enemy_curved.json", enemy_sword("Enemy Sword", 30, bend=-0.5))
    write("templates/sword_enemy_hooked.json", enemy_sword("Enemy Sword", 40, bend=-0.5))
    write("templates/sword_enemy_double.json", enemy_sword("Enemy Sword", 40, bend=0.3, spikes=(16, 32)))
    write("templates/sword_player_both.json", player_sword("Player Sword", [
        spike("Player Sword/Spike", (6.5, 1.0), 0),
        cannon("Player Sword/Cannon", (3.0, -0.9), 0),
    ]))
