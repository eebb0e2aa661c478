#!/usr/bin/env python3
"""Pictures of the levels for review: a shot of every level at its start and at its goal, and a top-down map
of the whole jungle with each level's spawn point, the way through its goals, and the goals themselves.

    python3 tools/level_shots.py [--game build/burrowtide] [--out docs/levels] [--jobs 3] [--levels 0,3,15]
    python3 tools/level_shots.py --map-only

The shots come from the game itself in an offscreen window (SDL_VIDEODRIVER=offscreen) at 640 x 360, played by
its test bot (--autoplay) from a fresh data folder whose store holds the level: the start shot a moment after
the bot confirms the info panel, the goal shot the last frame, when the level is won. Level 15 is free play.
The map is drawn from the scene tools' own layout (jungle_world's ground, the scene's objects).
"""
import argparse
import concurrent.futures
import json
import math
import os
import sqlite3
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "scenes"))
from btgen import png  # noqa: E402
import jungle_world as jw  # noqa: E402
from map_ground import ground_colour  # noqa: E402

START_SECONDS = 7.8  # the opening flight is 7 s; the bot confirms the panel at once
FREE_START_SECONDS = 10.5  # free play: the intro camera over the jungle


def store(dir, level):
    db = sqlite3.connect(os.path.join(dir, "prefs.sqlite3"))
    db.execute("create table if not exists prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")
    values = {"Level": level} if level < 15 else {"Level": 15, "mode": 1, "modelock": 1}
    db.executemany("insert or replace into prefs values(?, ?)", values.items())
    db.commit()
    db.close()


GOAL_LEAD = 4.5  # seconds before the win is stored: the success camera looks at the rabbit at its goal


def win_seconds(game, level):
    """Seconds of frames the bot takes to win the level, from a headless run (fixed 1/60 s frames)."""
    with tempfile.TemporaryDirectory(prefix="bt-shots-") as dir:
        store(dir, level)
        trace = os.path.join(dir, "trace.jsonl")
        subprocess.run([game, "--headless", "--autoplay", "--offline", "--scene", "MainScene", "--data-dir", dir,
                        "--trace", trace], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
        with open(trace) as f:
            lines = sum(1 for _ in f)
        return lines * 15 / 60.0  # a trace line every 15th frame


def shoot(game, level, out, seconds):
    if seconds is None:
        seconds = max(START_SECONDS, win_seconds(game, level) - GOAL_LEAD)
    with tempfile.TemporaryDirectory(prefix="bt-shots-") as dir:
        store(dir, level)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        cmd = [game, "--scene", "MainScene", "--window", "640x360", "--autoplay", "--offline", "--data-dir", dir,
               "--seconds", str(seconds), "--screenshot", out]
        r = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=900)
        return level, os.path.basename(out), r.returncode


# ---------------------------------------------------------------- the map

SCENE = os.path.join(ROOT, "assets", "scenes", "MainScene.json")
MAP_PX = 640
MAP_METRES = 340.0  # the walkable jungle and a little of the hills round it
LEVEL_COLOURS = [(255, 236, 120), (255, 120, 90), (120, 200, 255), (255, 160, 220), (250, 250, 250),
                 (255, 190, 80), (200, 120, 255), (140, 255, 140), (255, 90, 160), (255, 80, 80),
                 (90, 230, 210), (255, 220, 40), (230, 170, 110), (170, 210, 90), (255, 110, 40), (110, 140, 255)]
# A 3 x 5 font for the level numbers.
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]


def to_px(x, z):
    # North (+z) up, east (+x) right.
    return ((x / MAP_METRES + 0.5) * MAP_PX, (0.5 - z / MAP_METRES) * MAP_PX)


def to_world(px, py):
    return ((px / MAP_PX - 0.5) * MAP_METRES, (0.5 - py / MAP_PX) * MAP_METRES)


def world_positions(objects, offset=(0.0, 0.0, 0.0), path=()):
    for o in objects:
        p = o.get("position", [0, 0, 0])
        at = (offset[0] + p[0], offset[1] + p[1], offset[2] + p[2])
        yield o, at, path
        yield from world_positions(o.get("children", []), at, path + (o.get("name", ""),))


def level_goals(scene):
    """Per level: the spawn and the goals in the order a player meets them."""
    objs = scene["objects"]
    spawns, goals = {}, {i: [] for i in range(16)}
    for o, at, path in world_positions(objs):
        name = o.get("name", "")
        if name.startswith("Spawn") and name[5:].isdigit():
            spawns[int(name[5:])] = (at[0], at[2])
        if len(path) >= 2 and path[0] == "Levels":
            root = path[1]
            level = 15 if root == "FreeLevel" else int(root[5:]) if root[5:].isdigit() else None
            if level is None:
                continue
            kind = None
            if o.get("tag") == "Checkpoint":
                kind = "home" if name == "HomeGoal" else "water" if name.startswith("Water") else "food"
            elif "scorpion" in o.get("prefab", ""):
                kind = "enemy"
            elif "chicken" in o.get("prefab", ""):
                kind = "chicken"
            elif name.startswith("FreeFood"):
                kind = "food"
            if kind:
                goals[level].append((kind, at[0], at[2]))
    return spawns, goals


def draw_map(out):
    with open(SCENE) as f:
        scene = json.load(f)
    spawns, goals = level_goals(scene)
    spawns[15] = (scene_player_start(scene))
    px = bytearray(MAP_PX * MAP_PX * 4)
    step = 2  # the ground at half resolution, doubled: the map is a guide, not a photograph
    for y in range(0, MAP_PX, step):
        for x in range(0, MAP_PX, step):
            c = ground_colour(*to_world(x + 0.5 * step, y + 0.5 * step))
            for dy in range(step):
                for dx in range(step):
                    i = ((y + dy) * MAP_PX + x + dx) * 4
                    px[i:i + 4] = bytes((c[0], c[1], c[2], 255))

    def dot(cx, cy, r, c, ring=None):
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            for x in range(int(cx - r - 2), int(cx + r + 3)):
                if 0 <= x < MAP_PX and 0 <= y < MAP_PX:
                    d = math.hypot(x - cx, y - cy)
                    if d <= r:
                        px[(y * MAP_PX + x) * 4:(y * MAP_PX + x) * 4 + 3] = bytes(c)
                    elif ring and d <= r + 1.5:
                        px[(y * MAP_PX + x) * 4:(y * MAP_PX + x) * 4 + 3] = bytes(ring)

    def line(a, b, c):
        n = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]))) + 1
        for k in range(0, n, 2):  # dashed
            x = int(a[0] + (b[0] - a[0]) * k / n)
            y = int(a[1] + (b[1] - a[1]) * k / n)
            if 0 <= x < MAP_PX and 0 <= y < MAP_PX:
                px[(y * MAP_PX + x) * 4:(y * MAP_PX + x) * 4 + 3] = bytes(c)

    def number(n, cx, cy, c):
        s = str(n)
        scale = 2
        width = len(s) * 4 * scale
        x0, y0 = int(cx - width / 2), int(cy - 5 * scale / 2)
        for k, ch in enumerate(s):
            bits = DIGITS[int(ch)]
            for r in range(5):
                for col in range(3):
                    if bits[r * 3 + col] == "1":
                        for dy in range(scale):
                            for dx in range(scale):
                                x = x0 + (k * 4 + col) * scale + dx
                                y = y0 + r * scale + dy
                                if 0 <= x < MAP_PX and 0 <= y < MAP_PX:
                                    px[(y * MAP_PX + x) * 4:(y * MAP_PX + x) * 4 + 3] = bytes(c)

    kinds = {"food": (255, 210, 60), "water": (80, 170, 255), "home": (255, 140, 0), "enemy": (220, 40, 40),
             "chicken": (255, 255, 255)}
    for level in range(16):
        colour = LEVEL_COLOURS[level]
        way = [to_px(*spawns[level])] + [to_px(x, z) for kind, x, z in goals[level] if kind in ("food", "water", "home")]
        for a, b in zip(way, way[1:]):
            line(a, b, colour)
        for kind, x, z in goals[level]:
            dot(*to_px(x, z), 3, kinds[kind], ring=(0, 0, 0))
    for name, (x, z) in [("big tree", jw.BIG_TREE), ("arch", jw.ARCH), ("cave", jw.CAVE), ("home", jw.HOME)]:
        dot(*to_px(x, z), 5, (40, 40, 40), ring=(255, 255, 255))
    for level in range(16):
        cx, cy = to_px(*spawns[level])
        dot(cx, cy, 8, (20, 20, 20), ring=LEVEL_COLOURS[level])
        number(level, cx, cy, LEVEL_COLOURS[level])
    png.write_rgba(out, MAP_PX, MAP_PX, px)


def scene_player_start(scene):
    for o in scene["objects"]:
        if o.get("id") == "player":
            return (o["position"][0], o["position"][2])
    return (0.0, 0.0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "burrowtide"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "levels"))
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--levels", default=",".join(str(i) for i in range(16)))
    ap.add_argument("--map-only", action="store_true")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    draw_map(os.path.join(a.out, "map.png"))
    print("map.png")
    if a.map_only:
        return 0
    levels = [int(s) for s in a.levels.split(",") if s]
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for level in levels:
            first = FREE_START_SECONDS if level == 15 else START_SECONDS
            jobs.append(pool.submit(shoot, a.game, level, os.path.join(a.out, f"level{level:02d}_start.png"), first))
            jobs.append(pool.submit(shoot, a.game, level, os.path.join(a.out, f"level{level:02d}_goal.png"), None))
        failed = 0
        for j in concurrent.futures.as_completed(jobs):
            level, name, rc = j.result()
            # The bot's run stops before the level is decided, which it reports; the picture is what counts.
            ok = os.path.exists(os.path.join(a.out, name))
            print(f"{name}: {'ok' if ok else 'missing (exit ' + str(rc) + ')'}")
            failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
