#!/usr/bin/env python3
"""The family page's portraits, drawn from the game's own models: the player's rabbit in its own skin, the mate
and the kids (at each stage of growing up) in the mate's, each in a three-quarter view on a soft ground.

python3 tools/gen_portraits.py      -> assets/ui/portrait_<who>.png (byte-identical run to run)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gltf_read  # noqa: E402
import preview  # noqa: E402
from btgen import png  # noqa: E402

OUT = os.path.join(HERE, "..", "assets", "ui")
TEXTURES = os.path.join(HERE, "..", "assets", "textures")
SIZE = 192
# who: (model, skin texture, background)
PORTRAITS = {
    "player": ("rabbit", "skin0", (214, 232, 206)),
    "mate": ("rabbit", "skin1", (238, 222, 214)),
    "kid_born": ("rabbit_kid", "skin1", (226, 230, 244)),
    "kid_young": ("rabbit_kid_young", "skin1", (226, 230, 244)),
    "kid_grown": ("rabbit_kid_grown", "skin1", (226, 230, 244)),
}


def portrait(model, skin, bg):
    with open(os.path.join(preview.MODELS, model + ".glb"), "rb") as f:
        scene = gltf_read.Scene(f.read())
    with open(os.path.join(TEXTURES, skin + ".png"), "rb") as f:
        fur = png.decode(f.read())
    # Every model here carries one texture, the fur: the member's own skin takes its place.
    scene.images = [fur for _ in scene.images]
    lo, hi = scene.bounds()
    centre = tuple((a + b) / 2 for a, b in zip(lo, hi))
    extent = max(hi[i] - lo[i] for i in range(3)) * 0.62
    preview.TILE = SIZE
    rgb = preview.render(scene, None, "34", extent, centre, bytes(bg))
    rgba = bytearray()
    for i in range(SIZE * SIZE):
        rgba += rgb[i * 3:i * 3 + 3] + b"\xff"
    return rgba


def build():
    os.makedirs(OUT, exist_ok=True)
    for who, (model, skin, bg) in PORTRAITS.items():
        png.write_rgba(os.path.join(OUT, "portrait_" + who + ".png"), SIZE, SIZE, portrait(model, skin, bg))
    return sorted(PORTRAITS)


if __name__ == "__main__":
    for n in build():
        print("ui/portrait_" + n + ".png")
