#!/usr/bin/env python3
"""The journal's pictures: each creature and place drawn from the game's own models, a 3/4 view on a ground in
the entry's own colour, into assets/ui/journal/<entry>.png (128 x 128).

python3 tools/gen_journal.py      (about a minute; the same bytes every run)

A place is drawn by the model that stands for it there (the burrow for home, the cave for the cave, ...), a kind
of free roam's finds by the model it is found as.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gltf_read  # noqa: E402
import preview  # noqa: E402
from btgen import png  # noqa: E402

MODELS = os.path.join(HERE, "..", "assets", "models")
OUT = os.path.join(HERE, "..", "assets", "ui", "journal")
SIZE = 128

# entry: (model, background rgb)
ENTRIES = {
    "rabbit": ("rabbit", (205, 222, 235)),
    "mate": ("rabbit", (240, 214, 222)),
    "kid": ("rabbit_kid", (226, 236, 206)),
    "elder": ("rabbit", (214, 210, 200)),
    "scorpion": ("scorpion", (232, 212, 180)),
    "chicken": ("chicken", (236, 228, 196)),
    "clearing": ("grass_tuft", (214, 232, 190)),
    "home": ("burrow", (222, 206, 180)),
    "bigtree": ("tree_broadleaf", (200, 222, 236)),
    "meadow": ("flowers", (222, 238, 196)),
    "glade": ("log", (206, 226, 200)),
    "forest": ("tree_jungle", (180, 206, 184)),
    "farm": ("nest", (236, 222, 190)),
    "pond": ("water", (190, 214, 232)),
    "stream": ("rock_c", (196, 222, 236)),
    "arch": ("rock_b", (226, 214, 196)),
    "hills": ("rock_a", (224, 210, 186)),
    "cave": ("cave", (190, 182, 176)),
    "jungle": ("tree_palm", (196, 226, 196)),
    "rim": ("bush_a", (206, 214, 196)),
    # Free roam's finds, on a warmer ground than the places they lie in.
    "golden_carrot": ("carrot", (244, 226, 170)),
    "egg": ("egg", (214, 228, 206)),
    "mushroom": ("mushroom", (222, 232, 204)),
    "rare_flower": ("flowers", (236, 216, 236)),
    "old_nest": ("nest", (228, 232, 214)),
}


def draw(model, bg):
    with open(os.path.join(MODELS, model + ".glb"), "rb") as f:
        scene = gltf_read.Scene(f.read())
    lo, hi = scene.bounds()
    centre = tuple((a + b) / 2 for a, b in zip(lo, hi))
    extent = max(hi[i] - lo[i] for i in range(3)) * 0.55
    pose = None
    if "idle" in scene.clips:
        pose = ("idle", 0.0)
    tile = preview.render(scene, pose, "34", extent, centre, bytes(bg))
    # Box-filtered from the renderer's tile down to the picture's size, with an opaque alpha.
    src, n = preview.TILE, preview.TILE // SIZE
    out = bytearray(SIZE * SIZE * 4)
    step = src / SIZE
    for y in range(SIZE):
        for x in range(SIZE):
            x0, y0 = int(x * step), int(y * step)
            x1, y1 = max(x0 + 1, int((x + 1) * step)), max(y0 + 1, int((y + 1) * step))
            acc = [0, 0, 0]
            count = 0
            for sy in range(y0, y1):
                for sx in range(x0, x1):
                    o = (sy * src + sx) * 3
                    for j in range(3):
                        acc[j] += tile[o + j]
                    count += 1
            d = (y * SIZE + x) * 4
            out[d:d + 4] = bytes([acc[0] // count, acc[1] // count, acc[2] // count, 255])
    del n
    return out


def build(only=None):
    os.makedirs(OUT, exist_ok=True)
    written = []
    for key, (model, bg) in ENTRIES.items():
        if only and key not in only:
            continue
        path = os.path.join(OUT, key + ".png")
        png.write_rgba(path, SIZE, SIZE, draw(model, bg))
        written.append(path)
    return written


if __name__ == "__main__":
    for p in build(sys.argv[1:]):
        print(os.path.relpath(p, os.path.join(HERE, "..")))
