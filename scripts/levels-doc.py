#!/usr/bin/env python3
"""Writes docs/levels.md and docs/levels-winrate.svg from sim runs of every
policy and stroke style (their sim_policies.csv files) and the level files.

    levels-doc.py MATCHES_PER_LEVEL SEED SIM_POLICIES_CSV...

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
POLICIES = ["idle", "scripted", "eager", "cautious", "hold"]
STEERING = ["scripted", "eager", "cautious"]
# The stroke of the main tables; the style table plays the others.
BENT = "bent"
STYLES = ["bent", "straight", "curved", "hooked", "attachments", "stub"]
STYLE_POLICIES = ["scripted", "hold"]
ENDINGS = ("enemy_cut_down", "enemy_fell_off", "player_cut_down", "player_fell_off")
COLOURS = {"idle": "#9a9a9a", "scripted": "#4a78c2", "eager": "#d0573c", "cautious": "#3c9a5f",
           "hold": "#8a5cc2"}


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


def read_figures(paths):
    """The bent-stroke rows by (policy, level), and every row by (policy, style, level)."""
    figures, styled = {}, {}
    for path in paths:
        with open(path, newline="") as f:
            for row in csv.DictReader(f):
                level = int(row["level"])
                styled[(row["policy"], row["stroke_style"], level)] = row
                if row["stroke_style"] == BENT:
                    figures[(row["policy"], level)] = row
    return figures, styled


def pct(n, row):
    m = int(row["matches"])
    return 100.0 * int(n) / m if m else 0.0


def targets(levels, figures, styled):
    """The level targets, each with whether the figures meet it."""
    n = len(levels)
    have = lambda p, lv: (p, lv) in figures
    win = lambda p, lv: 100.0 * float(figures[(p, lv)]["win_rate"]) if have(p, lv) else None
    best = [max((win(p, lv) for p in STEERING if have(p, lv)), default=None)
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
    lines += drawing_targets(n, figures, styled, best)
    faults = {k: sum(int(r[k]) for r in styled.values())
              for k in ("stalls", "runaway", "head_rises", "double_results")}
    lines.append(("no stalls, runaways, head rises or double results in any row ("
                  + ", ".join(f"{k.replace('_', ' ')}: {v}" for k, v in faults.items()) + ")",
                  not any(faults.values())))
    return lines


def drawing_targets(n, figures, styled, best):
    """The targets that say the drawing decides the duel, not a held drag."""
    swin = lambda p, s, lv: (100.0 * float(styled[(p, s, lv)]["win_rate"])
                             if (p, s, lv) in styled else None)
    lines = []
    stub = [(lv, swin("hold", "stub", lv)) for lv in range(3, n + 1)]
    worst_stub = max((w for _, w in stub if w is not None), default=None)
    lines.append((f"from level 3 on, hold with a stub wins at most 15 % (largest: "
                  f"{worst_stub if worst_stub is not None else float('nan'):.0f} %)",
                  worst_stub is not None and worst_stub <= 15))
    gaps = []
    for lv in range(1, n + 1):
        holds = [swin("hold", s, lv) for s in STYLES if swin("hold", s, lv) is not None]
        if holds and best[lv - 1] is not None:
            gaps.append((best[lv - 1] - max(holds), lv))
    gap, at = min(gaps, default=(float("nan"), 0))
    lines.append((f"hold with any stroke style wins at least 15 points less than the best "
                  f"steering policy (smallest gap: {gap:.0f} points, level {at})",
                  bool(gaps) and gap >= 15))
    cuts = []
    for lv in range(1, n + 1):
        wins = sum(int(figures[(p, lv)]["wins"]) for p in STEERING if (p, lv) in figures)
        cut = sum(int(figures[(p, lv)]["enemy_cut_down"]) for p in STEERING
                  if (p, lv) in figures)
        if wins:
            cuts.append((100.0 * cut / wins, lv))
    low, at = min(cuts, default=(float("nan"), 0))
    lines.append((f"at least 40 % of the steering policies' wins are the enemy cut down "
                  f"(lowest: {low:.0f} %, level {at})", bool(cuts) and low >= 40))
    spreads = []
    for lv in range(1, n + 1):
        wins = [swin("scripted", s, lv) for s in STYLES if swin("scripted", s, lv) is not None]
        if len(wins) > 1:
            spreads.append((max(wins) - min(wins), lv))
    low, at = min(spreads, default=(float("nan"), 0))
    lines.append((f"the scripted player's best stroke style wins at least 25 points more than "
                  f"its worst (smallest spread: {low:.0f} points, level {at})",
                  bool(spreads) and low >= 25))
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


def markdown(levels, ideas, figures, styled, matches, seed):
    md = ["# Levels", "",
          "Written by `make level-report` (scripts/level-report): the release build's "
          f"`inkblade sim --policy all` and `--policy scripted,hold --stroke-style ...`, "
          f"{matches} matches per level, policy and stroke style, seed {seed}. "
          "Do not edit by hand: change the levels in scripts/make-levels.py, run it, then "
          "`make level-report` (`MATCHES=N` for a quicker, rougher run).", "",
          "Policies: **idle** draws a straight stroke from the hilt and never steers; "
          "**scripted** walks in, slows when close and backs off after each hit taken; "
          "**eager** walks at the opponent and never backs off; **cautious** keeps its "
          "distance and lunges only when the opponent retreats; **hold** holds the drag "
          "forward from the start to the end. The main tables use the sim's default strokes "
          "(bent lines from the hilt); the stroke-style table plays the scripted and the hold "
          "player with straight, curved, hooked and stub strokes (at most 10 joints) and "
          "strokes through the level's attachments too.", "",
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
           "cut down or fallen off), the share of the wins that cut the enemy down, stalls, the "
           "share of duel time the living enemy stood still past its stage borders, and matches "
           "in which a living fighter's head rose more than 3 units above standing for over "
           "half a second.", "",
           "| Level | Policy | Win | Median s | Enemy cut | Enemy fell | Player cut | Player fell "
           "| Cut share | Stalls | Enemy idle | Head rises |",
           "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for lv in range(1, len(levels) + 1):
        for p in POLICIES:
            r = figures.get((p, lv))
            if not r:
                continue
            md.append(f"| {lv} | {p} | {100 * float(r['win_rate']):.0f} % "
                      f"| {float(r['median_seconds']):.1f} "
                      f"| {pct(r['enemy_cut_down'], r):.0f} % | {pct(r['enemy_fell_off'], r):.0f} % "
                      f"| {pct(r['player_cut_down'], r):.0f} % "
                      f"| {pct(r['player_fell_off'], r):.0f} % | {cut_share(r)} "
                      f"| {r['stalls']} | {100 * float(r['enemy_idle_share']):.1f} % "
                      f"| {r['head_rises']} |")
    md += style_table(len(levels), styled)
    md += ["", "## Targets", ""]
    for text, met in targets(levels, figures, styled):
        md.append(f"- [{'x' if met else ' '}] {text}")
    return "\n".join(md) + "\n"


def cut_share(r):
    wins = int(r["wins"])
    return f"{100 * int(r['enemy_cut_down']) / wins:.0f} %" if wins else "-"


def style_table(n, styled):
    md = ["", "## Stroke styles", "",
          "Win rate of the scripted and the hold player by the stroke they draw.", "",
          "| Level | Policy | " + " | ".join(STYLES) + " |",
          "|---:|---|" + "---:|" * len(STYLES)]
    for lv in range(1, n + 1):
        for p in STYLE_POLICIES:
            cells = [f"{100 * float(styled[(p, s, lv)]['win_rate']):.0f} %"
                     if (p, s, lv) in styled else "-" for s in STYLES]
            md.append(f"| {lv} | {p} | " + " | ".join(cells) + " |")
    return md


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    figures, styled = read_figures(sys.argv[3:])
    levels = scene_levels()
    ideas = {name: idea for name, *_, idea in load_levels_script().LEVELS}
    DOCS.mkdir(exist_ok=True)
    (DOCS / "levels.md").write_text(
        markdown(levels, ideas, figures, styled, sys.argv[1], sys.argv[2]))
    (DOCS / "levels-winrate.svg").write_text(svg_chart(len(levels), figures))
    print(f"wrote {DOCS / 'levels.md'} and {DOCS / 'levels-winrate.svg'}")


if __name__ == "__main__":
    main()
