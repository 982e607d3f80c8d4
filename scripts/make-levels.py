#!/usr/bin/env python3
"""Writes the authored levels: their enemy swords, player swords (the hilt
with the level's attachments), grounds, level files and the scene's list of
levels, from the table LEVELS below.

Each level has one idea that the drawing phase shows: what the enemy holds,
what lies around the player's hilt and how far the ground goes. The levels
are in order of difficulty as the simulator measures it (docs/levels.md,
`make level-report`). Run it after changing the table; the JSON it writes is
committed, so the build never needs it. Its templates go to
assets/templates/levels/, apart from those of scripts/make-swords.py.
"""
import importlib.util
import json
import os
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
# INKBLADE_ASSETS_OUT writes elsewhere, as scripts/check-generated does.
ASSETS = pathlib.Path(os.environ.get("INKBLADE_ASSETS_OUT") or ROOT / "assets")

_spec = importlib.util.spec_from_file_location("make_swords", ROOT / "scripts/make-swords.py")
swords = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(swords)

# The scene's own ground runs from -22 to 22 at height 0; a level's ground
# adds the slabs beside it. The ground's Stage gives the enemy its stage
# borders: it fights on the whole stage and holds its ground only this far
# short of where the ground under it ends (a gap, or the stage's end), about
# the way a retreat at full speed carries on once it stops.
MIDDLE = 22.0
BORDER_MARGIN = 6.0
SLAB_TOP = 0.0
SOIL = "#6b4f33"
GRASS = "#5fa83c"  # the middle ground's own


def slab(name, x0, x1, y=0.0):
    """A slab of ground from x0 to x1 whose top is at height y."""
    w = x1 - x0
    return {
        "name": name, "tag": "Ground", "layer": "Ground",
        "position": [swords.r((x0 + x1) / 2), swords.r(y - 0.5), 0],
        "components": [
            {"type": "BoxCollider2D", "size": [swords.r(w), 1], "friction": 0.6},
            {"type": "MeshRenderer", "shape": "Box", "size": [swords.r(w), 40],
             "offset": [0, -19.5], "color": SOIL, "order": -2, "depth": 4},
        ],
        "children": [
            {"name": "Grass", "position": [0, 0.35, 0],
             "components": [{"type": "MeshRenderer", "shape": "Box",
                             "size": [swords.r(w), 0.35], "color": GRASS, "order": -1,
                             "outline": False, "depth": 4.1}]},
        ],
    }


def ground(name, left, right):
    """A level's ground: `left` and `right` are lists of (x0, x1) slabs
    beside the scene's middle ground, at its height."""
    children = [slab(f"Left{i}", a, b) for i, (a, b) in enumerate(left)]
    children += [slab(f"Right{i}", a, b) for i, (a, b) in enumerate(right)]
    return {"name": name, "tag": "Ground", "layer": "Ground", "position": [0, 0, 0],
            "components": [{"type": "Stage", "stageBorders": stage_borders(right)}],
            "children": children}


def stage_borders(right):
    """How far right the enemy may go: short of the end of the ground that
    runs on unbroken from the middle."""
    end = MIDDLE
    for a, b in sorted(right):
        if a > end + 1e-6:
            break
        end = max(end, b)
    return swords.r(end - BORDER_MARGIN)


def enemy_cannon(name, joint, at, angle, force, interval):
    """A cannon welded to an enemy blade's joint, aimed back at the player
    `angle` degrees above the level, firing the enemy's heavier cannonballs."""
    c = swords.cannon(name, at, 180 - angle)
    c["layer"] = "EnemyAttachment"
    for comp in c["components"]:
        if comp["type"] == "Rigidbody2D":
            comp["isKinematic"] = False
            comp["gravityScale"] = 0
        if comp["type"] == "Canon":
            comp.update({"isPlayers": False, "connections": [joint], "shootForce": force,
                         "shootInterval": interval, "firstShotDelay": 1.0, "backFireForce": 0,
                         "cannonball": "templates/levels/cannonball_enemy.json"})
    c["components"].append({"type": "FixedJoint2D", "connectedBody": joint})
    return c


# Every enemy carries a small cannon by its hilt (joint, degrees up, force,
# seconds between shots), its shots landing about where the enemy likes to
# stand off: a player who never steers is worn down instead of waiting out
# the match, and one who closes in gets under them. The gunner fires faster.
# A shot that meets the player's ink breaks the joint it hits: a blade held
# still in the line of fire is whittled away instead of shielding the player
# for ever, and what lay past the break falls off.
PRESSURE = ((3, 20, 70, 1.3),)
GUNNER = ((3, 20, 70, 0.8),)
# A second cannon further up the blade, aimed higher: the shots come from two
# places at once, so no one stance of the player's blade covers both.
TWIN_GUNS = ((3, 20, 70, 0.7), (9, 35, 70, 0.9))
# A ball takes a ninth of a fighter's health: the enemy fights on the whole
# stage now, and a duel under fire lasts longer than one at its corner did.
ENEMY_BALL_DAMAGE = 20


def enemy_sword(name, count, bend=0.0, spikes=(), damage=4, cannons=PRESSURE):
    sword = swords.enemy_sword(name, count, bend=bend, spikes=spikes)
    for o in sword["children"]:
        for comp in o["components"]:
            if comp["type"] == "DrawnJoint":
                comp["damage"] = damage
    for n, (index, angle, force, interval) in enumerate(cannons):
        joint = f"{name}/J{index}"
        j = next(o for o in sword["children"] if o["name"] == f"J{index}")
        at = (j["position"][0], j["position"][1] + 0.6 + 0.5 * n)
        cname = f"{name}/Cannon{n}"
        sword["children"].append(enemy_cannon(cname, joint, at, angle, force, interval))
        dj = next(c for c in j["components"] if c["type"] == "DrawnJoint")
        dj["attachments"] = dj.get("attachments", []) + [cname]
    return sword


def player_sword(spikes=(), cannons=()):
    name = "Player Sword"
    parts = [swords.spike(f"{name}/Spike{i}", at, 0) for i, at in enumerate(spikes)]
    parts += [swords.cannon(f"{name}/Cannon{i}", at, 0) for i, at in enumerate(cannons)]
    return swords.player_sword(name, parts)


# Grounds: (left slabs, right slabs) beside the middle. A solid sword shoves
# hard, so every end lies well behind the enemy's corner at 40: pushing an
# enemy off takes long enough that cutting it down is as likely a way to win.
GROUNDS = {
    # The enemy's end far away: it can only be cut down.
    "ground_long": ([(-60, -MIDDLE)], [(MIDDLE, 130)]),
    # The enemy's end some way behind its corner: pushed hard, it falls.
    "ground_near_end": ([(-60, -MIDDLE)], [(MIDDLE, 90)]),
    # The first levels' end: near enough to push to, far enough that an enemy
    # is as often cut down on the way.
    "ground_open_end": ([(-60, -MIDDLE)], [(MIDDLE, 100)]),
    # A gap well behind the enemy's corner: an enemy driven over it drops.
    "ground_pit": ([(-60, -MIDDLE)], [(MIDDLE, 90), (95, 120)]),
    # Nothing behind the player: backing off too far is a fall.
    "ground_ledge": ([(-26, -MIDDLE)], [(MIDDLE, 130)]),
    # Ledge behind the player and a short end behind the enemy.
    "ground_bridge": ([(-26, -MIDDLE)], [(MIDDLE, 96)]),
}

# Player swords: the hilt and what lies around it, as offsets from the hilt.
PLAYER_SWORDS = {
    "sword_player_basic": {},
    "sword_player_spike_ahead": {"spikes": [(3.5, 1.4)]},
    "sword_player_spike_low": {"spikes": [(4.5, -1.2)]},
    # Below the hilt: above it the pair stood between the enemy's shots and
    # the player's head, and a player who never steered was never worn down.
    "sword_player_twin_spikes": {"spikes": [(3.0, -1.2), (7.0, -1.2)]},
    "sword_player_cannon_up": {"cannons": [(2.5, 1.8)]},
    "sword_player_armoury": {"spikes": [(6.0, 1.5)], "cannons": [(2.5, -1.4)]},
}

# Enemy swords: joints of the blade, bend per joint (negative: down toward
# the player's legs), joints carrying spikes, damage per joint, cannon.
ENEMY_SWORDS = {
    "sword_enemy_stub": dict(count=12),
    "sword_enemy_stub_slow": dict(count=12, cannons=((3, 20, 70, 1.6),)),
    "sword_enemy_basic": dict(count=20),
    "sword_enemy_long": dict(count=36, bend=0.4),
    "sword_enemy_reach": dict(count=46, bend=0.2),
    "sword_enemy_curved": dict(count=24, bend=-0.6),
    "sword_enemy_hooked": dict(count=31, bend=-0.5),
    "sword_enemy_double": dict(count=40, bend=0.3, spikes=(16, 32)),
    "sword_enemy_heavy": dict(count=30),
    "sword_enemy_gunner": dict(count=24, cannons=GUNNER),
    "sword_enemy_curved_twin_guns": dict(count=24, bend=-0.6, cannons=TWIN_GUNS),
    "sword_enemy_hooked_twin_guns": dict(count=31, bend=-0.5, cannons=TWIN_GUNS),
}

# The levels in order: file, player sword, enemy sword, ground, what each
# joint of the enemy's blade deals (a blade that cuts deeper wins faster,
# and the later levels ask more of the player), idea.
LEVELS = [
    ("level_01.json", "sword_player_spike_ahead", "sword_enemy_stub_slow", "ground_open_end", 1,
     "A spike floats just ahead of the hilt: draw through it and it hits harder than ink. The enemy holds a stub and fires rarely."),
    ("level_02.json", "sword_player_basic", "sword_enemy_stub", "ground_open_end", 3,
     "The enemy holds a stub and its ground ends not far behind it: any blade, pushed on, wins."),
    ("level_03.json", "sword_player_spike_low", "sword_enemy_basic", "ground_near_end", 2,
     "The spike lies low, under the enemy's blade: a stroke that dips through it reaches the legs."),
    ("level_04.json", "sword_player_basic", "sword_enemy_basic", "ground_pit", 5,
     "A pit behind the enemy's corner: drive it back over the gap."),
    ("level_05.json", "sword_player_armoury", "sword_enemy_long", "ground_ledge", 8,
     "A spike and a cannon, and no room behind you: carry both forward."),
    ("level_06.json", "sword_player_basic", "sword_enemy_long", "ground_near_end", 5,
     "A long enemy blade but a short stage behind it: get inside its reach and push."),
    ("level_07.json", "sword_player_basic", "sword_enemy_curved", "ground_ledge", 9,
     "Nothing at the hilt, nothing behind you, and a blade that curls under your guard."),
    ("level_08.json", "sword_player_cannon_up", "sword_enemy_basic", "ground_long", 5,
     "Only a cannon above the hilt and no edge to push to: keep it welded and wear the enemy down."),
    ("level_09.json", "sword_player_twin_spikes", "sword_enemy_double", "ground_bridge", 11,
     "A blade with two spikes on a short bridge: every step counts."),
    ("level_10.json", "sword_player_spike_ahead", "sword_enemy_heavy", "ground_pit", 8,
     "A heavy blade that cuts deep: strike first and drive it into the pit."),
    ("level_11.json", "sword_player_spike_low", "sword_enemy_hooked", "ground_long", 12,
     "A long hooked blade: only a long stroke of your own reaches past its tip."),
    ("level_12.json", "sword_player_armoury", "sword_enemy_reach", "ground_long", 26,
     "The longest straight blade yet: use every piece around the hilt."),
    ("level_13.json", "sword_player_cannon_up", "sword_enemy_gunner", "ground_long", 8,
     "A fast enemy cannon on a long stage: weld yours on above the hilt and close in."),
    ("level_14.json", "sword_player_spike_ahead", "sword_enemy_gunner", "ground_ledge", 6,
     "The enemy's cannon fires fast and there is nothing behind you: go in, do not wait."),
    ("level_15.json", "sword_player_twin_spikes", "sword_enemy_curved_twin_guns", "ground_long", 28,
     "A blade that curls low and two cannons: one long stroke through both spikes below the hilt meets it."),
    ("level_16.json", "sword_player_armoury", "sword_enemy_hooked_twin_guns", "ground_ledge", 15,
     "The last stand: a long hooked blade, two cannons and no retreat; use everything around the hilt."),
]


def enemy_blade_name(enemy, cut):
    """The template of an enemy blade that deals `cut` per joint."""
    return f"{enemy}_cut{cut}"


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
    for stale in (ASSETS / "templates/levels").glob("*.json"):
        stale.unlink()
    write("templates/levels/cannonball_enemy.json", {
        "name": "Enemy Cannonball", "components": [
            {"type": "Rigidbody2D", "mass": 0.1, "gravityScale": 0.6, "bullet": True},
            {"type": "CircleCollider2D", "radius": 0.18},
            {"type": "MeshRenderer", "color": "#5a1420", "order": 6},
            {"type": "Cannonball", "damage": ENEMY_BALL_DAMAGE,
             "dealsDamageToTheEnemyWeapon": True, "maxKill": 1},
        ]})
    used = {kind for _, p, _, g, _, _ in LEVELS for kind in (p, g)}
    for name, (left, right) in GROUNDS.items():
        if name in used:
            write(f"templates/levels/{name}.json", ground(name.replace("_", " ").title(), left, right))
    for name, parts in PLAYER_SWORDS.items():
        if name in used:
            write(f"templates/levels/{name}.json", player_sword(**parts))
    old = {p.name for p in (ASSETS / "levels").glob("level_*.json")}
    for file, player, enemy, grnd, cut, _ in LEVELS:
        blade = enemy_blade_name(enemy, cut)
        write(f"templates/levels/{blade}.json",
              enemy_sword("Enemy Sword", **{**ENEMY_SWORDS[enemy], "damage": cut}))
        write(f"levels/{file}", {"type": "LevelConfig",
                                 "playerSword": f"templates/levels/{player}.json",
                                 "enemySword": f"templates/levels/{blade}.json",
                                 "ground": f"templates/levels/{grnd}.json"})
    for stale in old - {f for f, *_ in LEVELS}:
        (ASSETS / "levels" / stale).unlink()
    set_scene_levels([f for f, *_ in LEVELS])


if __name__ == "__main__":
    main()
