#!/usr/bin/env python3
"""Writes docs/levels.md and docs/levels-winrate.svg from a sim run of every
policy (its sim_policies.csv) and the level files.

    levels-doc.py SIM_POLICIES_CSV MATCHES_PER_LEVEL SEED

The level table comes from assets/: the scene's list of levels, each level's
templates, and the idea of each level from scripts/make-levels.py. Python's
standard library only: the chart is drawn here, as plain SVG.
"""
import csv
import json
import pathlib
import runpy
import sys
import types

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
DOCS = ROOT / "docs"
POLICIES = ["idle", "scripted", "eager", "cautious"]
STEERING = POLICIES[1:]
ENDINGS = ("enemy_cut_down", "enemy_fell_off", "player_cut_down", "player_fell_off")
COLOURS = {"idle": "#9a9a9a", "scripted": "#4a78c2", "eager": "#d0573c", "cautious": "#3c9a5f"}


def load_levels_script():
    """scripts/make-levels.py's table and helpers, without writing its files."""
    return types.SimpleNamespace(**runpy.run_path(str(ROOT / "scripts/make-levels.py"),
                                                  run_name="make_levels"))


def scene_levels():
    scene = json.loads((ASSETS / "scene.json").read_text())
    for o in scene["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "GameManager":
                return c["levels"]
    raise SystemExit("the scene has no game manager")


def template(rel):
    return json.loads((ASSETS / rel).read_text())


def walk(o, at=(0.0, 0.0)):
    p = o.get("position", [0, 0, 0])
    here = (at[0] + p[0], at[1] + p[1])
    yield o, here
    for child in o.get("children", []):
        yield from walk(child, here)


def attachments(sword):
    found = []
    for o, (x, y) in walk(sword):
        if o.get("tag") != "Attachments":
            continue
        kinds = [c["type"] for c in o.get("components", [])]
        kind = "cannon" if "Canon" in kinds else "spike"
        found.append(f"{kind} at ({x:g}, {y:g})")
    return ", ".join(found) or "none"


def enemy_blade(sword):
    joints = sum(1 for o, _ in walk(sword) if o.get("tag") == "Joint")
    kinds = [c["type"] for o, _ in walk(sword) if o.get("tag") == "Attachments"
             for c in o.get("components", []) if c["type"] in ("Spike", "Canon")]
    damage = {c.get("damage") for o, _ in walk(sword) for c in o.get("components", [])
              if c.get("type") == "DrawnJoint"}
    text = f"{joints} joints"
    for kind, word in (("Spike", "spike"), ("Canon", "cannon")):
        n = kinds.count(kind)
        if n:
            text += f", {n} {word}" + ("s" if n > 1 else "")
    if damage and damage != {4}:
        text += f", damage {'/'.join(str(d) for d in sorted(damage))}"
    return text


def ground_spans(ground):
    spans = [(-22.0, 22.0)]  # the scene's own middle ground
    for o, (x, y) in walk(ground):
        for c in o.get("components", []):
            if c.get("type") == "BoxCollider2D":
                w = c["size"][0] / 2
                spans.append((x - w, x + w))
            elif c.get("type") == "PolygonCollider2D":
                xs = [x + p[0] for p in c["points"]]
                spans.append((min(xs), max(xs)))
    spans.sort()
    merged = []
    for a, b in spans:
        if merged and a <= merged[-1][1] + 0.01:
            merged[-1] = (merged[-1][0], max(merged[-1][1], b))
        else:
            merged.append((a, b))
    return ", ".join(f"{a:g} to {b:g}" for a, b in merged)


def read_figures(path):
    figures = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            figures[(row["policy"], int(row["level"]))] = row
    return figures


def pct(n, row):
    m = int(row["matches"])
    return 100.0 * int(n) / m if m else 0.0


def targets(levels, figures):
    """The level targets, each with whether the figures meet it."""
    n = len(levels)
    have = lambda p, lv: (p, lv) in figures
    win = lambda p, lv: 100.0 * float(figures[(p, lv)]["win_rate"]) if have(p, lv) else None
    best = [max((win(p, lv) for p in POLICIES[1:] if have(p, lv)), default=None)
            for lv in range(1, n + 1)]
    lines = []
    idle = [(lv, win("idle", lv)) for lv in range(1, n + 1) if have("idle", lv)]
    lines.append(("idle wins at most 20 % from level 3 on, never more than 50 %",
                  all(w <= 20 for lv, w in idle if lv >= 3) and all(w <= 50 for _, w in idle)))
    lines.append(("the best other policy wins at least 80 % on level 1",
                  best[0] is not None and best[0] >= 80))
    lines.append(("the best other policy wins 25-45 % on the last level",
                  best[-1] is not None and 25 <= best[-1] <= 45))
    falls = sum(1 for a, b in zip(best, best[1:]) if a is not None and b is not None and b > a + 5)
    lines.append((f"the best other policy falls steadily (rises of more than 5 points: {falls})",
                  falls == 0))
    medians = [float(r["median_seconds"]) for r in figures.values()]
    lines.append(("median duel 8-40 s", all(8 <= m <= 40 for m in medians)))
    # The idle player cannot win but by chance, so one ending (its own
    # defeat) is bound to decide its matches: the test is on the players who steer.
    shares = {(p, lv, k): pct(r[k], r) for (p, lv), r in figures.items() if p in STEERING
              for k in ENDINGS}
    worst = max(shares, key=shares.get, default=None)
    over = sorted({(p, lv) for (p, lv, k), v in shares.items() if v > 60})
    text = "no way of ending decides more than 60 % of a steering policy's matches on a level"
    if worst:
        text += (f" (largest: {shares[worst]:.0f} %, {worst[2].replace('_', ' ')}, "
                 f"{worst[0]} on level {worst[1]}; over 60 %: {len(over)} of "
                 f"{len(shares) // len(ENDINGS)} level and policy pairs)")
    lines.append((text, not over))
    stalls = max((pct(r["stalls"], r) for r in figures.values()), default=0)
    lines.append((f"stalls at most 1 % (largest: {stalls:.1f} %)", stalls <= 1))
    return lines


def svg_chart(n, figures):
    left, top, plot_w, plot_h, bottom, right = 56, 40, max(40 * n, 320), 240, 48, 130
    width, height = left + plot_w + right, top + plot_h + bottom
    x = lambda lv: left + (lv - 0.5) * plot_w / n
    y = lambda rate: top + plot_h * (1 - rate)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="#ffffff"/>',
           f'<text x="{left}" y="22" font-size="15">Player win rate by level and policy</text>']
    for p in range(0, 101, 20):
        yy = y(p / 100)
        out.append(f'<line x1="{left}" y1="{yy:.1f}" x2="{left + plot_w}" y2="{yy:.1f}" '
                   f'stroke="#e2e2e2"/>')
        out.append(f'<text x="{left - 6}" y="{yy + 4:.1f}" text-anchor="end">{p}%</text>')
    for lv in range(1, n + 1):
        out.append(f'<text x="{x(lv):.1f}" y="{top + plot_h + 18}" '
                   f'text-anchor="middle">{lv}</text>')
    out.append(f'<text x="{left + plot_w / 2:.1f}" y="{height - 8}" '
               f'text-anchor="middle">level</text>')
    for i, policy in enumerate(POLICIES):
        points = [(lv, float(figures[(policy, lv)]["win_rate"]))
                  for lv in range(1, n + 1) if (policy, lv) in figures]
        if not points:
            continue
        colour = COLOURS[policy]
        path = " ".join(f"{x(lv):.1f},{y(rate):.1f}" for lv, rate in points)
        out.append(f'<polyline class="policy" fill="none" stroke="{colour}" stroke-width="2" '
                   f'points="{path}"><title>{policy}</title></polyline>')
        for lv, rate in points:
            out.append(f'<circle cx="{x(lv):.1f}" cy="{y(rate):.1f}" r="3" fill="{colour}">'
                       f'<title>{policy}, level {lv}: {100 * rate:.0f}%</title></circle>')
        ly = top + 10 + 20 * i
        out.append(f'<line x1="{left + plot_w + 16}" y1="{ly}" x2="{left + plot_w + 40}" '
                   f'y2="{ly}" stroke="{colour}" stroke-width="3"/>')
        out.append(f'<text x="{left + plot_w + 46}" y="{ly + 4}">{policy}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def markdown(levels, ideas, figures, matches, seed):
    md = ["# Levels", "",
          "Written by `make level-report` (scripts/level-report): the release build's "
          f"`inkblade sim --policy all`, {matches} matches per level and policy, seed {seed}. "
          "Do not edit by hand: change the levels in scripts/make-levels.py, run it, then "
          "`make level-report` (`MATCHES=N` for a quicker, rougher run).", "",
          "Policies: **idle** draws a straight stroke from the hilt and never steers; "
          "**scripted** walks in, slows when close and backs off after each hit taken; "
          "**eager** walks at the opponent and never backs off; **cautious** keeps its "
          "distance and lunges only when the opponent retreats. The made-up strokes are the "
          "sim's default (bent lines from the hilt).", "",
          "| Level | Idea | Player sword | Attachments | Enemy sword | Ground (x spans) |",
          "|---:|---|---|---|---|---|"]
    for i, rel in enumerate(levels, 1):
        cfg = json.loads((ASSETS / rel).read_text())
        player = template(cfg["playerSword"])
        enemy = template(cfg["enemySword"])
        ground = template(cfg["ground"])
        name = lambda path: pathlib.Path(path).stem
        md.append(f"| {i} | {ideas.get(pathlib.Path(rel).name, '')} | {name(cfg['playerSword'])} "
                  f"| {attachments(player)} | {name(cfg['enemySword'])} ({enemy_blade(enemy)}) "
                  f"| {name(cfg['ground'])} ({ground_spans(ground)}) |")
    md += ["", "![Win rate by level and policy](levels-winrate.svg)", "",
           "## Figures", "",
           "Win rate, median duel length (game seconds from the start, stalls counted at the "
           "120 s cap), how the matches ended as shares of all matches (the enemy or the player "
           "cut down or fallen off), and stalls.", "",
           "| Level | Policy | Win | Median s | Enemy cut | Enemy fell | Player cut | Player fell "
           "| Stalls |",
           "|---:|---|---:|---:|---:|---:|---:|---:|---:|"]
    for lv in range(1, len(levels) + 1):
        for p in POLICIES:
            r = figures.get((p, lv))
            if not r:
                continue
            md.append(f"| {lv} | {p} | {100 * float(r['win_rate']):.0f} % "
                      f"| {float(r['median_seconds']):.1f} "
                      f"| {pct(r['enemy_cut_down'], r):.0f} % | {pct(r['enemy_fell_off'], r):.0f} % "
                      f"| {pct(r['player_cut_down'], r):.0f} % "
                      f"| {pct(r['player_fell_off'], r):.0f} % | {r['stalls']} |")
    md += ["", "## Targets", ""]
    for text, met in targets(levels, figures):
        md.append(f"- [{'x' if met else ' '}] {text}")
    return "\n".join(md) + "\n"


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    figures = read_figures(sys.argv[1])
    levels = scene_levels()
    ideas = {name: idea for name, *_, idea in load_levels_script().LEVELS}
    DOCS.mkdir(exist_ok=True)
    (DOCS / "levels.md").write_text(markdown(levels, ideas, figures, sys.argv[2], sys.argv[3]))
    (DOCS / "levels-winrate.svg").write_text(svg_chart(len(levels), figures))
    print(f"wrote {DOCS / 'levels.md'} and {DOCS / 'levels-winrate.svg'}")


if __name__ == "__main__":
    main()
