#!/usr/bin/env python3
"""Writes the authored levels: their enemy swords, player swords (the hilt
with the level's attachments), grounds, level files and the scene's list of
levels, from the table LEVELS below.

Each level has one idea that the drawing phase shows: what the enemy holds,
what lies around the player's hilt and how far the ground goes. The levels
are in order of difficulty as the simulator measures it (docs/levels.md,
`make level-report`). Run it after changing the table; the JSON it writes is
committed, so the build never needs it.
"""
import importlib.util
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"

_spec = importlib.util.spec_from_file_location("make_swords", ROOT / "scripts/make-swords.py")
swords = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(swords)

# The scene's own ground runs from -22 to 22 at height 0; a level's ground
# adds the slabs beside it. The enemy stands still once it is past x = 40,
# so where the right-hand ground ends says how near a cornered enemy is to
# falling off.
MIDDLE = 22.0
SLAB_TOP = 0.0
SOIL = "#6b4f33"
GRASS = "#4f8a3a"


def slab(name, x0, x1, y=0.0):
    """A slab of ground from x0 to x1 whose top is at height y."""
    w = x1 - x0
    return {
        "name": name, "tag": "Ground", "layer": "Ground",
        "position": [swords.r((x0 + x1) / 2), swords.r(y - 0.5), 0],
        "components": [
            {"type": "BoxCollider2D", "size": [swords.r(w), 1], "friction": 0.6},
            {"type": "MeshRenderer", "shape": "Box", "size": [swords.r(w), 40],
             "offset": [0, -19.5], "color": SOIL, "order": -2},
        ],
        "children": [
            {"name": "Grass", "position": [0, 0.35, 0],
             "components": [{"type": "MeshRenderer", "shape": "Box",
                             "size": [swords.r(w), 0.35], "color": GRASS, "order": -1}]},
        ],
    }


def ground(name, left, right):
    """A level's ground: `left` and `right` are lists of (x0, x1) slabs
    beside the scene's middle ground, at its height."""
    children = [slab(f"Left{i}", a, b) for i, (a, b) in enumerate(left)]
    children += [slab(f"Right{i}", a, b) for i, (a, b) in enumerate(right)]
    return {"name": name, "tag": "Ground", "layer": "Ground", "position": [0, 0, 0],
            "children": children}


def enemy_cannon(name, joint, at, force):
    """A cannon welded to an enemy blade's joint, aimed back at the player
    and a little up."""
    c = swords.cannon(name, at, 160)
    c["layer"] = "EnemyAttachment"
    for comp in c["components"]:
        if comp["type"] == "Rigidbody2D":
            comp["isKinematic"] = False
            comp["gravityScale"] = 0
        if comp["type"] == "Canon":
            comp.update({"isPlayers": False, "connections": [joint], "shootForce": force,
                         "shootInterval": 1.2, "firstShotDelay": 1.0, "backFireForce": 0})
    c["components"].append({"type": "FixedJoint2D", "connectedBody": joint})
    return c


def enemy_sword(name, count, bend=0.0, spikes=(), damage=4, cannon=None):
    sword = swords.enemy_sword(name, count, bend=bend, spikes=spikes)
    for o in sword["children"]:
        for comp in o["components"]:
            if comp["type"] == "DrawnJoint":
                comp["damage"] = damage
    if cannon is not None:
        index, force = cannon
        joint = f"{name}/J{index}"
        j = next(o for o in sword["children"] if o["name"] == f"J{index}")
        at = (j["position"][0], j["position"][1] + 0.6)
        sword["children"].append(enemy_cannon(f"{name}/Cannon", joint, at, force))
        dj = next(c for c in j["components"] if c["type"] == "DrawnJoint")
        dj["attachments"] = dj.get("attachments", []) + [f"{name}/Cannon"]
    return sword


def player_sword(spikes=(), cannons=()):
    name = "Player Sword"
    parts = [swords.spike(f"{name}/Spike{i}", at, 0) for i, at in enumerate(spikes)]
    parts += [swords.cannon(f"{name}/Cannon{i}", at, 0) for i, at in enumerate(cannons)]
    return swords.player_sword(name, parts)


# Grounds: (left slabs, right slabs) beside the middle.
GROUNDS = {
    # The enemy's end far away: it can only be cut down.
    "ground_long": ([(-60, -MIDDLE)], [(MIDDLE, 90)]),
    # The enemy's end close behind its corner: pushed there, it falls.
    "ground_short_end": ([(-60, -MIDDLE)], [(MIDDLE, 47)]),
    # A gap behind the enemy's corner: an enemy driven over it drops.
    "ground_pit": ([(-60, -MIDDLE)], [(MIDDLE, 44), (50, 90)]),
    # Nothing behind the player: backing off too far is a fall.
    "ground_ledge": ([(-26, -MIDDLE)], [(MIDDLE, 90)]),
    # Ledge behind the player and a short end behind the enemy.
    "ground_bridge": ([(-26, -MIDDLE)], [(MIDDLE, 50)]),
}

# Player swords: the hilt and what lies around it, as offsets from the hilt.
PLAYER_SWORDS = {
    "sword_player_basic": {},
    "sword_player_spike_ahead": {"spikes": [(3.5, 1.4)]},
    "sword_player_spike_low": {"spikes": [(4.5, -1.2)]},
    "sword_player_twin_spikes": {"spikes": [(3.0, 1.6), (7.0, 1.6)]},
    "sword_player_cannon_up": {"cannons": [(2.5, 1.8)]},
    "sword_player_armoury": {"spikes": [(6.0, 1.5)], "cannons": [(2.5, -1.4)]},
}

# Enemy swords: joints of the blade, bend per joint (negative: down toward
# the player's legs), joints carrying spikes, damage per joint, cannon.
ENEMY_SWORDS = {
    "sword_enemy_stub": dict(count=12),
    "sword_enemy_basic": dict(count=20),
    "sword_enemy_long": dict(count=36, bend=0.4),
    "sword_enemy_reach": dict(count=46, bend=0.2),
    "sword_enemy_curved": dict(count=30, bend=-0.5),
    "sword_enemy_hooked": dict(count=40, bend=-0.5),
    "sword_enemy_spiked": dict(count=28, spikes=(20,)),
    "sword_enemy_double": dict(count=40, bend=0.3, spikes=(16, 32)),
    "sword_enemy_heavy": dict(count=30, damage=7),
    "sword_enemy_gunner": dict(count=24, cannon=(8, 70)),
    "sword_enemy_lance": dict(count=50, bend=-0.3, spikes=(40,), damage=5),
}

# The levels in order: file, player sword, enemy sword, ground, idea.
LEVELS = [
    ("level_01.json", "sword_player_basic", "sword_enemy_stub", "ground_short_end",
     "The enemy holds a stub and its ground ends close behind it: any blade, pushed on, wins."),
    ("level_02.json", "sword_player_spike_ahead", "sword_enemy_stub", "ground_long",
     "A spike floats just ahead of the hilt: draw through it and it hits harder than ink."),
    ("level_03.json", "sword_player_basic", "sword_enemy_basic", "ground_pit",
     "A pit behind the enemy's corner: drive it back over the gap."),
    ("level_04.json", "sword_player_spike_low", "sword_enemy_basic", "ground_long",
     "The spike lies low: a blade that dips under the enemy's reaches its legs."),
    ("level_05.json", "sword_player_cannon_up", "sword_enemy_basic", "ground_long",
     "A cannon above the hilt: weld it on and it fires while you close in."),
    ("level_06.json", "sword_player_basic", "sword_enemy_long", "ground_short_end",
     "A long enemy blade but a short stage behind it: get inside its reach and push."),
    ("level_07.json", "sword_player_twin_spikes", "sword_enemy_spiked", "ground_long",
     "Two spikes in a row above the hilt against a spiked blade: one long stroke takes both."),
    ("level_08.json", "sword_player_basic", "sword_enemy_curved", "ground_ledge",
     "Nothing behind you and a blade that curls low: hold your ground."),
    ("level_09.json", "sword_player_cannon_up", "sword_enemy_gunner", "ground_long",
     "The enemy has a cannon too: close the distance before it wears you down."),
    ("level_10.json", "sword_player_spike_ahead", "sword_enemy_heavy", "ground_pit",
     "A heavy blade that cuts deep: strike first and drive it into the pit."),
    ("level_11.json", "sword_player_armoury", "sword_enemy_long", "ground_ledge",
     "A spike and a cannon, and no room behind you: carry both forward."),
    ("level_12.json", "sword_player_spike_low", "sword_enemy_hooked", "ground_long",
     "A long hooked blade: only a long stroke of your own reaches past its tip."),
    ("level_13.json", "sword_player_twin_spikes", "sword_enemy_double", "ground_bridge",
     "A blade with two spikes on a short bridge: every step counts."),
    ("level_14.json", "sword_player_armoury", "sword_enemy_reach", "ground_long",
     "The longest straight blade yet: use every piece around the hilt."),
    ("level_15.json", "sword_player_spike_ahead", "sword_enemy_gunner", "ground_ledge",
     "A gunner and nothing behind you: you cannot back away from its shots."),
    ("level_16.json", "sword_player_armoury", "sword_enemy_lance", "ground_ledge",
     "The lance: long, low, spiked and cutting deep; everything you have, and no retreat."),
]


def write(rel, data):
    path = ASSETS / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1) + "\n")


def set_scene_levels(files):
    path = ASSETS / "scene.json"
    scene = json.loads(path.read_text())
    for o in scene["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "GameManager":
                c["levels"] = [f"levels/{f}" for f in files]
    path.write_text(json.dumps(scene, indent=1) + "\n")


def main():
    used = {kind for _, p, e, g, _ in LEVELS for kind in (p, e, g)}
    for name, (left, right) in GROUNDS.items():
        if name in used:
            write(f"templates/{name}.json", ground(name.replace("_", " ").title(), left, right))
    for name, parts in PLAYER_SWORDS.items():
        if name in used:
            write(f"templates/{name}.json", player_sword(**parts))
    for name, blade in ENEMY_SWORDS.items():
        if name in used:
            write(f"templates/{name}.json", enemy_sword("Enemy Sword", **blade))
    old = {p.name for p in (ASSETS / "levels").glob("level_*.json")}
    for file, player, enemy, grnd, _ in LEVELS:
        write(f"levels/{file}", {"type": "LevelConfig",
                                 "playerSword": f"templates/{player}.json",
                                 "enemySword": f"templates/{enemy}.json",
                                 "ground": f"templates/{grnd}.json"})
    for stale in old - {f for f, *_ in LEVELS}:
        (ASSETS / "levels" / stale).unlink()
    set_scene_levels([f for f, *_ in LEVELS])


if __name__ == "__main__":
    main()
