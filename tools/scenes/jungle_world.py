#!/usr/bin/env python3
"""The jungle world shared by the game scene: terrain, regions, vegetation, pond and stream, home, cave.

The jungle is 440 m on a side; the ground rises into a ring of hills past about 150 m from the
centre. Its regions, each told apart by its ground and what grows there:

- the burrow clearing in the middle, with the family's burrow;
- the meadow to the west: open grass and flowers, no trees;
- the pond to the north-east, fed by a stream from the northern hills;
- the rocky hills to the south-east, three terraces of rock with the cave at the foot of the second;
- the dense forest to the north-west;
- the farm edge to the south-west: a fenced yard with nests, where the chickens live.

The rim is the world's edge: a ring of wall colliders along its crest (RIM_WALL metres from the centre
on every side) keeps everything inside, with a line of rocks and bushes on it so the edge reads as one.

Dirt paths lead from the clearing to each region. Two landmarks stand out over the trees: the big
tree north of the clearing, on the way to the forest, and the rock arch that the path to the hills
passes under.

world_objects() gives the scene objects; height(x, z) gives the ground height the game's terrain
makes, so the scene tools can stand things on it. Run as a script it writes the showcase scene
assets/scenes/Jungle.json (the world seen from a fixed camera), which the render benchmark and
screenshots use. Deterministic: the layout is fixed here, the scatter is seeded in the game.
"""
import json
import math
import os

SIZE = 440.0
CELLS = 220
SEED = 11
HILL_HEIGHT = 4.0
HILL_SCALE = 40.0
EDGE_RISE = 16.0
# Where the rim's wall stands: high on the rim, far enough in from the grid's border that the ground
# still rises beyond it (the view from the wall is of a hilltop, not of the world's end).
RIM_WALL = 204.0
RIM_WALL_SEGMENT = 8.0
RIM_WALL_THICKNESS = 2.0
RIM_WALL_CLEARANCE = 6.0  # above the highest ground under a segment: no jump clears it

CLEARING = (0.0, 0.0)
HOME = (-8.0, -7.0)
SPAWN = (0.0, 0.0)
MEADOW = (-78.0, 22.0)
POND = (72.0, 48.0)
POND_RADIUS = 12.0
HILLS = (108.0, -98.0)
FOREST = (-92.0, 100.0)
FARM = (-92.0, -92.0)
BIG_TREE = (-18.0, 52.0)
GLADE = (-58.0, 64.0)  # at the forest's edge: the clearing scorpions come out of
ARCH = (52.0, -44.0)

# The terraces of the rocky hills (centre, radius, height), lowest first: each sits on the one before.
TERRACES = [((104.0, -94.0), 40.0, 3.0), ((114.0, -104.0), 24.0, 6.0), ((124.0, -114.0), 12.0, 9.0)]
# The cave stands on the first terrace at the foot of the second, its mouth towards the clearing.
_t2 = TERRACES[1]
_away = math.atan2(CLEARING[0] - _t2[0][0], CLEARING[1] - _t2[0][1])
CAVE = (_t2[0][0] + math.sin(_away) * (_t2[1] + 6.5), _t2[0][1] + math.cos(_away) * (_t2[1] + 6.5))
CAVE_YAW = math.degrees(_away)
CAVE_SCALE = 2.2
CAVE_FRONT = (CAVE[0] + math.sin(_away) * 9.0, CAVE[1] + math.cos(_away) * 9.0)  # the flat ground before the mouth
CAVE_MOUTH = (CAVE[0] + math.sin(_away) * 3.2, CAVE[1] + math.cos(_away) * 3.2)
CAVE_INSIDE = (CAVE[0] - math.sin(_away) * 1.0, CAVE[1] - math.cos(_away) * 1.0)  # under the roof, at the back
CAVE_OUTSIDE = (CAVE[0] + math.sin(_away) * 7.0, CAVE[1] + math.cos(_away) * 7.0)

# The stream comes down from the northern hills into the pond.
STREAM = [(40.0, 150.0), (46.0, 126.0), (56.0, 100.0), (64.0, 76.0), (69.0, 58.0)]

FARM_RADIUS = 20.0


def _flats():
    flats = [{"center": list(c), "radius": r, "height": h} for c, r, h in TERRACES]
    flats += [
        {"center": list(CLEARING), "radius": 12, "height": 0},
        {"center": list(HOME), "radius": 5, "height": 0.4},
        {"center": list(FARM), "radius": FARM_RADIUS, "height": 0.3},
        {"center": list(BIG_TREE), "radius": 6, "height": 0.8},
        {"center": list(MEADOW), "radius": 5, "height": 0.3},
        {"center": list(GLADE), "radius": 7, "height": 0.3},
        {"center": [-96.0, 96.0], "radius": 6, "height": 0.2},  # a glade deep in the forest
    ]
    # The stream bed: a chain of small hollows.
    for (ax, az), (bx, bz) in zip(STREAM, STREAM[1:]):
        n = max(1, int(math.hypot(bx - ax, bz - az) / 5.0))
        for i in range(n):
            t = i / n
            flats.append({"center": [ax + (bx - ax) * t, az + (bz - az) * t], "radius": 1.6, "height": -0.5})
    return flats


PATHS = [
    # to the meadow, and on to the farm
    ([CLEARING, (-26.0, 8.0), (-52.0, 18.0), MEADOW], 3.0),
    ([MEADOW, (-88.0, -20.0), (-92.0, -52.0), (-92.0, -72.0)], 2.5),
    # past the big tree into the forest
    ([CLEARING, (-8.0, 28.0), BIG_TREE, (-48.0, 76.0), (-96.0, 96.0)], 3.0),
    # to the pond
    ([CLEARING, (24.0, 18.0), (52.0, 34.0), (60.0, 40.0)], 3.0),
    # under the arch to the hills and the cave
    ([CLEARING, (26.0, -20.0), ARCH, (74.0, -58.0), CAVE_FRONT], 3.0),
    # to the farm
    ([CLEARING, (-30.0, -34.0), (-62.0, -66.0), (-78.0, -80.0)], 3.0),
    # round from the pond past the big tree
    ([(60.0, 40.0), (34.0, 66.0), (4.0, 62.0), BIG_TREE], 2.5),
]


def terrain_fields():
    return {
        "size": SIZE, "cells": CELLS, "seed": SEED, "hillHeight": HILL_HEIGHT, "hillScale": HILL_SCALE,
        "edgeRise": EDGE_RISE, "flats": _flats(),
        "paths": [{"points": [list(p) for p in pts], "width": w} for pts, w in PATHS],
        "pondCenter": list(POND), "pondRadius": POND_RADIUS, "pondDepth": 1.6,
        "grass": [0.27, 0.47, 0.18], "grassDark": [0.17, 0.36, 0.14], "dirt": [0.47, 0.36, 0.24],
        "sand": [0.7, 0.63, 0.45]}


# ---------------------------------------------------------------- the ground's height, as the game makes it

_M32 = 0xFFFFFFFF


def _hash2(x, z, seed):
    h = (x * 374761393 + z * 668265263 + seed * 2246822519) & _M32
    h = ((h ^ (h >> 13)) * 1274126177) & _M32
    h ^= h >> 16
    return (h & 0xFFFFFF) / float(0xFFFFFF)


def _noise(x, z, seed):
    ix, iz = math.floor(x), math.floor(z)
    fx, fz = x - ix, z - iz
    sx, sz = fx * fx * (3 - 2 * fx), fz * fz * (3 - 2 * fz)
    a, b = _hash2(ix, iz, seed), _hash2(ix + 1, iz, seed)
    c, d = _hash2(ix, iz + 1, seed), _hash2(ix + 1, iz + 1, seed)
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sz


def _smooth01(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


def _seg(px, pz, a, b):
    abx, abz = b[0] - a[0], b[1] - a[1]
    l2 = abx * abx + abz * abz
    t = min(1.0, max(0.0, ((px - a[0]) * abx + (pz - a[1]) * abz) / l2)) if l2 > 0 else 0.0
    return math.hypot(px - (a[0] + abx * t), pz - (a[1] + abz * t))


_FIELDS = None
_SAMPLES = {}


def _base(lx, lz):
    f = _FIELDS
    s = max(1.0, HILL_SCALE)
    h = (_noise(lx / s, lz / s, SEED) - 0.5) * HILL_HEIGHT + \
        (_noise(lx / (s * 0.37), lz / (s * 0.37), SEED + 1) - 0.5) * HILL_HEIGHT * 0.35
    edge = max(abs(lx), abs(lz)) / (SIZE * 0.5)
    h += _smooth01((edge - 0.72) / 0.28) * EDGE_RISE
    for path in f["paths"]:
        pts = path["points"]
        for a, b in zip(pts, pts[1:]):
            d = _seg(lx, lz, a, b) - path["width"] * 0.5
            if d < 4.0:
                h = h * 0.35 + (h - h * 0.35) * _smooth01(d / 4.0)
    for fl in f["flats"]:
        t = _smooth01((math.hypot(lx - fl["center"][0], lz - fl["center"][1]) - fl["radius"]) / 6.0)
        h = fl["height"] + (h - fl["height"]) * t
    d = math.hypot(lx - POND[0], lz - POND[1]) / POND_RADIUS
    if d < 1.6:
        h = -1.6 + (h + 1.6) * _smooth01((d - 0.55) / 1.05)
    return h


def _sample(r, c):
    global _FIELDS
    if _FIELDS is None:
        _FIELDS = terrain_fields()
    key = (r, c)
    if key not in _SAMPLES:
        step = SIZE / CELLS
        _SAMPLES[key] = _base(-SIZE * 0.5 + c * step, -SIZE * 0.5 + r * step)
    return _SAMPLES[key]


def height(x, z):
    """The terrain's height at world x, z: the same samples and triangle split as the game's."""
    step = SIZE / CELLS
    fx = min(max((x + SIZE * 0.5) / step, 0.0), float(CELLS))
    fz = min(max((z + SIZE * 0.5) / step, 0.0), float(CELLS))
    c, r = min(int(fx), CELLS - 1), min(int(fz), CELLS - 1)
    tx, tz = fx - c, fz - r
    if tx + tz <= 1.0:
        a = _sample(r, c)
        return a + (_sample(r, c + 1) - a) * tx + (_sample(r + 1, c) - a) * tz
    d = _sample(r + 1, c + 1)
    return d + (_sample(r + 1, c) - d) * (1 - tx) + (_sample(r, c + 1) - d) * (1 - tz)


# ---------------------------------------------------------------- objects

def scatter(name, prefabs, count, seed, spacing, keep_off=1.5, scale=(0.85, 1.2), area=(108, 108), center=(0, 0)):
    return {
        "name": name,
        "components": [{"type": "Scatter", "fields": {
            "terrain": "terrain", "prefabs": [f"prefabs/world/{p}.json" for p in prefabs],
            "count": count, "seed": seed, "areaCenter": list(center), "areaSize": list(area), "spacing": spacing,
            "keepOff": keep_off, "scaleMin": scale[0], "scaleMax": scale[1]}}],
    }


def box_scatter(name, prefabs, per_m2, seed, spacing, box, **kw):
    """A scatter over the box (x0, x1, z0, z1) at about per_m2 copies a square metre."""
    x0, x1, z0, z1 = box
    count = max(1, int((x1 - x0) * (z1 - z0) * per_m2))
    return scatter(name, prefabs, count, seed, spacing, area=(x1 - x0, z1 - z0),
                   center=((x0 + x1) * 0.5, (z0 + z1) * 0.5), **kw)


def prop(name, model, x, z, *, yaw=0.0, scale=1.0, dy=0.0, colliders=(), id=None, prefab=None):
    o = {"name": name, "position": [x, height(x, z) + dy, z], "rotation": [0, yaw, 0]}
    if id:
        o["id"] = id
    if prefab:
        o["prefab"] = f"prefabs/world/{prefab}.json"
        o["scale"] = [scale] * 3 if not isinstance(scale, list) else scale
        return o
    o["scale"] = [scale] * 3 if not isinstance(scale, list) else scale
    o["components"] = [{"type": "Model", "fields": {"model": model}}] + list(colliders)
    return o


# The jungle's scatter boxes (x0, x1, z0, z1); the meadow, the farm yard and the hills keep their own.
MEADOW_BOX = (-112.0, -44.0, -4.0, 50.0)
FOREST_BOX = (-150.0, -40.0, 50.0, 150.0)
FARM_BOX = (-150.0, -60.0, -150.0, -55.0)
HILLS_BOX = (60.0, 150.0, -150.0, -40.0)
JUNGLE_BOXES = [(-40.0, 60.0, -150.0, 150.0), (60.0, 150.0, -40.0, 150.0), (-150.0, -112.0, -55.0, 50.0),
                (-112.0, -40.0, -55.0, -4.0), (-60.0, -40.0, -150.0, -55.0)]

TREES = ["tree_jungle", "tree_jungle", "tree_palm", "tree_broadleaf"]


def vegetation():
    out = []
    for i, box in enumerate(JUNGLE_BOXES):
        out.append(box_scatter(f"Trees{i}", TREES, 1 / 380, 3 + i, 7.0, box, keep_off=2.5, scale=(0.9, 1.5)))
        out.append(box_scatter(f"Bushes{i}", ["bush_a", "bush_b"], 1 / 560, 5 + i, 3.0, box, keep_off=1.0,
                               scale=(0.9, 1.6)))
    out += [
        box_scatter("ForestTrees", ["tree_jungle", "tree_broadleaf", "tree_jungle"], 1 / 130, 21, 5.0, FOREST_BOX,
                    keep_off=2.0, scale=(1.1, 1.8)),
        box_scatter("ForestBushes", ["bush_a", "bush_b"], 1 / 220, 22, 3.0, FOREST_BOX, keep_off=0.8,
                    scale=(1.0, 1.8)),
        box_scatter("ForestMushrooms", ["mushroom"], 1 / 160, 23, 2.0, FOREST_BOX, keep_off=0.4, scale=(1.2, 2.2)),
        box_scatter("MeadowGrass", ["grass_tuft", "grass_tuft", "flowers"], 1 / 13, 31, 0.9, MEADOW_BOX, keep_off=0.2,
                    scale=(1.0, 2.4)),
        box_scatter("MeadowBushes", ["bush_a"], 1 / 700, 32, 6.0, MEADOW_BOX, keep_off=1.0, scale=(0.8, 1.3)),
        box_scatter("HillRocks", ["rock_a", "rock_b", "rock_c", "rock_b"], 1 / 100, 41, 3.0, HILLS_BOX, keep_off=0.5,
                    scale=(1.2, 3.2)),
        box_scatter("HillTrees", ["tree_palm", "tree_broadleaf"], 1 / 600, 42, 8.0, HILLS_BOX, keep_off=2.0),
        box_scatter("FarmTrees", ["tree_broadleaf", "tree_palm"], 1 / 400, 51, 7.0, FARM_BOX, keep_off=2.0),
        box_scatter("FarmGrass", ["grass_tuft", "flowers"], 1 / 70, 52, 1.2, FARM_BOX, keep_off=0.2, scale=(1.0, 2.0)),
        # Round the clearing, where every story begins.
        scatter("Grass", ["grass_tuft", "grass_tuft", "flowers"], 300, 13, 0.9, keep_off=0.2, scale=(1.0, 2.2),
                area=(90, 90)),
        box_scatter("Rocks", ["rock_a", "rock_b", "rock_c"], 1 / 1500, 9, 6.0, (-150.0, 150.0, -150.0, 150.0),
                    keep_off=1.0, scale=(0.7, 1.6)),
    ]
    return out


def stream_water():
    out = []
    for i, ((ax, az), (bx, bz)) in enumerate(zip(STREAM, STREAM[1:])):
        length = math.hypot(bx - ax, bz - az)
        yaw = math.degrees(math.atan2(bx - ax, bz - az))
        out.append({"name": f"Stream{i}", "position": [(ax + bx) / 2, -0.28, (az + bz) / 2], "rotation": [0, yaw, 0],
                    "scale": [1.7, 1, length / 2 + 1.2],
                    "components": [{"type": "Model", "fields": {"model": "water"}}]})
    return out


def farm():
    """A yard fenced with logs on the two sides away from the jungle, nests under the fence."""
    fx, fz = FARM
    r = FARM_RADIUS - 1.0
    rails = [(fx + k * 4.0, fz - r, 0) for k in range(-4, 5)] + [(fx - r, fz + k * 4.0, 90) for k in range(-4, 5)]
    out = [prop(f"Fence{n}", "log", x, z, yaw=yaw, scale=[2.2, 1.4, 1.4], dy=0.1,
                colliders=[{"type": "BoxCollider", "fields": {"size": [1.8, 0.5, 0.45], "center": [0, 0.25, 0]}}])
           for n, (x, z, yaw) in enumerate(rails)]
    for i, (ox, oz) in enumerate([(-12, -14), (-15, -8), (-8, -15), (-14, 2)]):
        out.append(prop(f"Nest{i}", "nest", fx + ox, fz + oz, yaw=i * 70, scale=3.0))
        out.append(prop(f"Egg{i}", "egg", fx + ox, fz + oz, yaw=i * 30, scale=3.0, dy=0.12))
    out.append(prop("Haystack", "bush_b", fx - 13, fz - 4, scale=[3.2, 2.4, 3.2]))
    return out


def landmarks():
    bx, bz = BIG_TREE
    big = prop("BigTree", None, bx, bz, yaw=20, scale=5.0, prefab="tree_jungle")
    ax, az = ARCH
    # Across the path: the path runs from (26, -20) to (74, -58).
    along = math.atan2(74.0 - 26.0, -58.0 + 20.0)
    side = (math.cos(along), -math.sin(along))
    pillars = [prop(f"ArchPillar{i}", None, ax + side[0] * s * 4.2, az + side[1] * s * 4.2, yaw=math.degrees(along) + 15 * s,
                    scale=[2.6, 5.2, 2.6], prefab="rock_b", dy=-0.3) for i, s in enumerate((-1, 1))]
    # The lintel's long side spans the two pillars, resting a little into their tops.
    top_y = max(height(ax + side[0] * s * 4.2, az + side[1] * s * 4.2) for s in (-1, 1)) + 4.3
    lintel = {"name": "ArchTop", "position": [ax, top_y, az], "rotation": [0, math.degrees(along), 6],
              "scale": [7.2, 3.6, 3.2], "components": [{"type": "Model", "fields": {"model": "rock_c"}}]}
    boulders = [prop(f"Boulder{i}", None, x, z, yaw=i * 47, scale=s, prefab="rock_b", dy=-0.2)
                for i, (x, z, s) in enumerate([(88, -70, 4.0), (132, -80, 5.0), (96, -128, 4.5), (140, -126, 6.0),
                                               (118, -60, 3.5), (80, -110, 4.0)])]
    return [big] + pillars + [lintel] + boulders


def rim_wall():
    """The ring along the rim's crest: boxes that follow the ground under them, from below it to well above.
    Tagged "Wall", so the play camera keeps in front of them as it does of the terrain."""
    n = int(math.ceil(2 * RIM_WALL / RIM_WALL_SEGMENT))
    half = n * RIM_WALL_SEGMENT * 0.5 + RIM_WALL_THICKNESS * 0.5  # the corners overlap
    step = (2 * half) / n
    walls = []
    for side, (axis, sign) in enumerate([("z", 1), ("z", -1), ("x", 1), ("x", -1)]):
        for i in range(n):
            along = -half + step * (i + 0.5)
            across = sign * RIM_WALL
            def at(a, c):
                return (a, c) if axis == "z" else (c, a)
            ground = [height(*at(along + t * step * 0.5, across + u * RIM_WALL_THICKNESS * 0.5))
                      for t in (-1, -0.5, 0, 0.5, 1) for u in (-1, 0, 1)]
            bottom, top = min(ground) - 2.0, max(ground) + RIM_WALL_CLEARANCE
            x, z = at(along, across)
            size = [step, top - bottom, RIM_WALL_THICKNESS] if axis == "z" else [RIM_WALL_THICKNESS, top - bottom, step]
            walls.append({"name": f"RimWall{side}_{i}", "tag": "Wall", "position": [round(x, 3), round(bottom, 3), round(z, 3)],
                          "components": [{"type": "BoxCollider", "fields": {
                              "size": [round(v, 3) for v in size], "center": [0, round((top - bottom) * 0.5, 3), 0]}}]})
    # Rocks and bushes on the line, so the player sees where the way ends.
    marks = []
    for side, (cx, cz, w, d) in enumerate([(0, RIM_WALL, 2 * RIM_WALL, 3.0), (0, -RIM_WALL, 2 * RIM_WALL, 3.0),
                                           (RIM_WALL, 0, 3.0, 2 * RIM_WALL), (-RIM_WALL, 0, 3.0, 2 * RIM_WALL)]):
        marks.append(scatter(f"RimRocks{side}", ["rock_a", "rock_b", "rock_c", "bush_a", "bush_b"], 60, 61 + side, 4.5,
                             keep_off=0.0, scale=(1.4, 2.6), area=(w, d), center=(cx, cz)))
    return [{"name": "RimWall", "children": walls}] + marks


def cave_roof():
    """No rain falls inside the cave: a box within the rock's hollow dome (model units), back wall to the mouth's
    cut at z = 1.05, kept inside the shell so the rain outside it still falls."""
    return {"type": "RainShelter", "fields": {"Center": [0.0, 1.1, -0.425], "Size": [3.6, 2.2, 2.95]}}


def world_objects():
    terrain = {
        "id": "terrain", "name": "Terrain", "tag": "Wall",
        "components": [
            {"type": "Terrain", "fields": terrain_fields()},
            # Beside a Terrain the collider takes the drawn heights; "Wall" keeps the camera above ground.
            {"type": "TerrainCollider"},
        ],
    }
    water = {"name": "Pond", "position": [POND[0], -0.72, POND[1]], "scale": [POND_RADIUS + 0.8, 1, POND_RADIUS + 0.8],
             "components": [{"type": "Model", "fields": {"model": "water"}}]}
    home = {"id": "home", "name": "Burrow", "position": [HOME[0], 0.4, HOME[1]], "rotation": [0, 35, 0],
            "scale": [1.3, 1.3, 1.3],
            "components": [{"type": "Model", "fields": {"model": "burrow"}},
                           {"type": "BoxCollider", "fields": {"size": [1.6, 0.5, 1.4], "center": [0, 0.25, -0.2]}}]}
    cave = {"id": "cave", "name": "Cave", "position": [CAVE[0], height(*CAVE), CAVE[1]], "rotation": [0, CAVE_YAW, 0],
            "scale": [CAVE_SCALE] * 3,
            "components": [{"type": "Model", "fields": {"model": "cave"}}, cave_roof()]}
    logs = [{"name": f"Log{i}", "position": [x, height(x, z), z], "rotation": [0, r, 0],
             "components": [{"type": "Model", "fields": {"model": "log"}}]}
            for i, (x, z, r) in enumerate([(-5, 6, 30), (6, -5, -60), (-14, -12, 80), (-70, 30, 10),
                                           (-60, 70, 120), (40, 30, 75)])]
    env = {"name": "Environment", "components": [{"type": "Environment", "fields": {
        "sunDirection": [-0.45, -1.0, -0.35], "sunColor": [1.0, 0.94, 0.82], "sunIntensity": 1.1,
        "ambient": [0.4, 0.45, 0.47], "fogColor": [0.62, 0.74, 0.66], "fogStart": 18, "fogEnd": 62,
        "skyTop": [0.33, 0.58, 0.86], "skyHorizon": [0.82, 0.88, 0.84]}},
        {"type": "JungleClock", "fields": {"Hour": 10.5, "Fireflies": "fireflies", "RainSound": "rainSound"}}],
        "children": day_and_weather()}
    return ([env, terrain, water, home, cave] + stream_water() + logs + farm() + landmarks() + vegetation()
            + rim_wall() + [life()])


def day_and_weather():
    """What the clock switches: fireflies round the rabbit at night, the sound of rain played while it rains."""
    flies = {"id": "fireflies", "name": "Fireflies", "active": False, "components": [{"type": "ParticleSystem", "fields": {
        "emissionRate": 7, "startLifetime": 4.0, "startSpeed": 0.25, "startSize": 0.14, "gravity": -0.01,
        "direction": [0, 1, 0], "spreadAngle": 80, "radius": 7.0, "additive": True, "seed": 77, "maxParticles": 40,
        "startColor": [0.85, 1.0, 0.45, 0.95]}}]}
    rain = {"id": "rainSound", "name": "RainSound", "components": [
        {"type": "AudioSource", "fields": {"clip": "rain", "loop": False, "playOnAwake": False, "volume": 0.5}}]}
    return [flies, rain]


def life():
    """Birds by the paths and over the trees, butterflies over the meadow, fish in the pond, frogs at the stream:
    moved by JungleLife, never in the way of anything."""
    def animal(kind, i, x, z, y=None, scale=1.0):
        return {"id": f"{kind}{i}", "name": f"{kind.capitalize()}{i}", "position": [x, height(x, z) if y is None else y, z],
                "scale": [scale] * 3, "components": [{"type": "Model", "fields": {"model": kind}}]}
    perches = [(-20, 6), (-35, 14), (-52, 20), (-12, 30), (10, -12), (26, -26), (16, 20), (38, 34), (-70, 30),
               (-30, -30)]
    birds = [animal("bird", i, x, z, scale=2.2) for i, (x, z) in enumerate(perches)]
    sky = [animal("bird", len(perches) + i, 0, 0, y=20 + 2 * i, scale=5.0) for i in range(5)]
    flutter = [(MEADOW[0] + dx, MEADOW[1] + dz) for dx, dz in [(-14, 6), (-6, -10), (4, 12), (12, -4), (18, 10),
                                                               (-18, -6), (0, 0), (8, 18)]] + [(4, 6), (-6, 8), (6, -4)]
    butterflies = [dict(animal("butterfly", i, x, z, scale=2.5), position=[x, height(x, z) + 0.7, z])
                   for i, (x, z) in enumerate(flutter)]
    fish = [animal("fish", i, POND[0] + dx, POND[1] + dz, y=-0.82, scale=1.4)
            for i, (dx, dz) in enumerate([(-4, 2), (3, -3), (1, 5), (-2, -5), (5, 2), (-6, -1)])]
    banks = []
    for (x0, z0), (x1, z1) in zip(STREAM, STREAM[1:]):
        dx, dz = x1 - x0, z1 - z0
        n = math.hypot(dx, dz)
        side = (-dz / n * 3.2, dx / n * 3.2)
        mx, mz = (x0 + x1) / 2, (z0 + z1) / 2
        banks += [(mx + side[0], mz + side[1]), (mx - side[0], mz - side[1])]
    frogs = [animal("frog", i, x, z, scale=1.5) for i, (x, z) in enumerate(banks[:6])]
    refs = lambda objs: [o["id"] for o in objs]
    return {"name": "JungleLife", "components": [{"type": "JungleLife", "fields": {
        "Birds": refs(birds), "SkyBirds": refs(sky), "Butterflies": refs(butterflies), "Fish": refs(fish),
        "Frogs": refs(frogs)}}], "children": birds + sky + butterflies + fish + frogs}


def showcase():
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [3, 2.0, 7], "rotation": [8, 205, 0],
              "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "farClipPlane": 200}}]}
    return {"objects": world_objects() + [camera]}


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "Jungle.json")
    with open(out, "w") as f:
        json.dump(showcase(), f, indent=1)
        f.write("\n")
