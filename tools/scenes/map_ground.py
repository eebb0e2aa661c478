#!/usr/bin/env python3
"""Writes assets/ui/map_ground.png: the jungle seen from above, north (+z) up and east (+x) right, for the
minimap's ground (the game shows a turning window onto it) and for the review map of tools/level_shots.py.

Made from jungle_world's own layout: the ground's height, the paths, the pond and the stream, the regions
(forest, meadow, farm, hills) and the rocks and landmarks that stand out from above.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import jungle_world as jw  # noqa: E402
from btgen import png  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "ui", "map_ground.png")
# Past the rim wall on every side, so that a window turned at the jungle's edge still shows hills, not a wrap.
PICTURE_METRES = 560.0
PICTURE_PX = 1024

WATER = (60, 120, 190)
PATH = (170, 134, 88)
ROCK = (128, 124, 116)

_SEGMENTS = None


def _path_segments():
    global _SEGMENTS
    if _SEGMENTS is None:
        fields = jw.terrain_fields()
        _SEGMENTS = [(a, b, p["width"] * 0.5) for p in fields["paths"] for a, b in zip(p["points"], p["points"][1:])]
    return _SEGMENTS


def _in_box(x, z, box):
    return box[0] <= x <= box[1] and box[2] <= z <= box[3]


def ground_colour(x, z):
    """The colour of the ground at (x, z) from above."""
    h = jw.height(x, z)
    if math.hypot(x - jw.POND[0], z - jw.POND[1]) < jw.POND_RADIUS * 0.85:
        return WATER
    if min(jw._seg(x, z, a, b) for a, b in zip(jw.STREAM, jw.STREAM[1:])) < 1.6:
        return WATER
    if min(jw._seg(x, z, a, b) - half for a, b, half in _path_segments()) < 0.0:
        return PATH
    if _in_box(x, z, jw.HILLS_BOX) and h > 1.5:
        g = min(1.0, h / 10.0)
        return (int(120 + 60 * g), int(110 + 50 * g), int(95 + 40 * g))
    if math.hypot(x - jw.FARM[0], z - jw.FARM[1]) < jw.FARM_RADIUS:
        return (190, 170, 100)
    shade = max(-1.0, min(1.0, h / 6.0))
    base = (60, 120, 45)
    if _in_box(x, z, jw.FOREST_BOX):
        base = (30, 80, 30)
    elif _in_box(x, z, jw.MEADOW_BOX):
        base = (110, 160, 60)
    if h > 4.0 or max(abs(x), abs(z)) > jw.RIM_WALL:  # the ring of hills round the jungle
        base = (95, 110, 70)
    return tuple(max(0, min(255, int(c * (1.0 + 0.25 * shade)))) for c in base)


def landmark_blobs():
    """(x, z, radius, colour) of what stands out from above: rocks, the big tree, the burrow, the cave."""
    blobs = []

    def walk(objects):
        for o in objects:
            at = o.get("position", [0, 0, 0])
            s = o.get("scale", 1.0)
            s = max(s[0], s[2]) if isinstance(s, list) else s
            models = [c["fields"].get("model") for c in o.get("components", []) if c.get("type") == "Model"]
            prefab = o.get("prefab", "")
            if "rock" in prefab or any(m and m.startswith("rock") for m in models):
                blobs.append((at[0], at[2], 0.55 * s, ROCK))
            walk(o.get("children", []))
    walk(jw.world_objects())
    blobs.append((*jw.BIG_TREE, 5.0, (22, 60, 22)))
    blobs.append((*jw.CAVE, 4.5, (70, 64, 60)))
    blobs.append((*jw.HOME, 2.2, (120, 84, 50)))
    return blobs


def to_world(px, py, size_px=PICTURE_PX, metres=PICTURE_METRES):
    return ((px / size_px - 0.5) * metres, (0.5 - py / size_px) * metres)


def to_px(x, z, size_px=PICTURE_PX, metres=PICTURE_METRES):
    return ((x / metres + 0.5) * size_px, (0.5 - z / metres) * size_px)


def draw(size_px=PICTURE_PX, metres=PICTURE_METRES):
    """RGBA bytes of the picture, size_px square, metres across, centred on the world's origin."""
    px = bytearray(size_px * size_px * 4)
    for y in range(size_px):
        for x in range(size_px):
            c = ground_colour(*to_world(x + 0.5, y + 0.5, size_px, metres))
            i = (y * size_px + x) * 4
            px[i:i + 4] = bytes((c[0], c[1], c[2], 255))
    for bx, bz, r, c in landmark_blobs():
        cx, cy = to_px(bx, bz, size_px, metres)
        rp = max(1.0, r / metres * size_px)
        for y in range(int(cy - rp - 1), int(cy + rp + 2)):
            for x in range(int(cx - rp - 1), int(cx + rp + 2)):
                if 0 <= x < size_px and 0 <= y < size_px:
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    if d <= rp:
                        i = (y * size_px + x) * 4
                        # A darker rim so a rock reads on a path's brown as well as on grass.
                        k = 0.7 if d > rp - 1.2 else 1.0
                        px[i:i + 3] = bytes(int(v * k) for v in c)
    return px


if __name__ == "__main__":
    png.write_rgba(OUT, PICTURE_PX, PICTURE_PX, draw())
