"""Tileable terrain/water textures and the five rabbit fur skins (PNG, sRGB)."""
import math
import os
import random

from btgen import png
from btgen.noise import Fbm, TileNoise

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "textures")


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def lerp3(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def render(w, h, fn):
    buf = bytearray(w * h * 4)
    i = 0
    for y in range(h):
        v = (y + 0.5) / h
        for x in range(w):
            u = (x + 0.5) / w
            c = fn(u, v)
            buf[i] = max(0, min(255, int(round(c[0]))))
            buf[i + 1] = max(0, min(255, int(round(c[1]))))
            buf[i + 2] = max(0, min(255, int(round(c[2]))))
            buf[i + 3] = max(0, min(255, int(round(c[3])))) if len(c) > 3 else 255
            i += 4
    return png.encode_rgba(w, h, buf)


def wrapdist(u0, v0, u1, v1):
    du = abs(u0 - u1)
    dv = abs(v0 - v1)
    du = min(du, 1 - du)
    dv = min(dv, 1 - dv)
    return math.sqrt(du * du + dv * dv)


# ---------------------------------------------------------------- rabbit skins
# The body UVs run u around the body and v from the spine (v=0) to the belly (v=1);
# head and legs use the same layout, so each skin colours the whole rabbit.
SKINS = [
    # name, back, side, belly, streak strength
    ("skin0", "#7a5434", "#a0714a", "#ead8bd", 0.22),   # brown
    ("skin1", "#d8d2c8", "#f2eee6", "#fbf8f2", 0.10),   # white
    ("skin2", "#6c6a66", "#8f8d88", "#d6d3cc", 0.18),   # grey
    ("skin3", "#b9802f", "#dca44e", "#f4e2b6", 0.20),   # golden
    ("skin4", "#f3efe6", "#f7f3ea", "#fcfaf4", 0.08),   # spotted (patches added below)
]


def skin(index, size=128):
    name, back, side, belly, streak = SKINS[index]
    back, side, belly = hexrgb(back), hexrgb(side), hexrgb(belly)
    fur = TileNoise(100 + index, 32)
    fur2 = TileNoise(200 + index, 64)
    cloud = Fbm(300 + index, 3, 3)
    rng = random.Random(400 + index)
    spots = []
    if name == "skin4":
        for _ in range(9):
            spots.append((rng.random(), rng.uniform(0.05, 0.6), rng.uniform(0.06, 0.13)))
    spot_col = hexrgb("#6b4526")

    def fn(u, v):
        # colour across the body: spine -> flank -> belly
        if v < 0.45:
            c = lerp3(back, side, v / 0.45)
        else:
            c = lerp3(side, belly, (v - 0.45) / 0.3)
        # soft blotches
        k = 0.85 + 0.3 * cloud.at(u, v * 0.5)
        # strands: noise stretched along v
        s = fur.at(u, v * 0.125) * 0.6 + fur2.at(u, v * 0.25) * 0.4
        k *= 1.0 + (s - 0.5) * streak * 2
        c = tuple(x * k for x in c)
        for su, sv, sr in spots:
            d = wrapdist(u, v, su, sv) / sr + (cloud.at(u * 2 % 1, v) - 0.5) * 0.6
            if d < 1.0:
                t = min(1.0, (1.0 - d) * 6)
                c = lerp3(c, tuple(x * k for x in spot_col), t)
        return c
    return render(size, size, fn)


# ---------------------------------------------------------------- terrain
def grass(size=256):
    base = Fbm(11, 4, 4)
    fine = TileNoise(12, 64)
    blades = TileNoise(13, 128)
    dark, mid, light = hexrgb("#3f7a2c"), hexrgb("#5e9b3a"), hexrgb("#8cbf4f")
    rng = random.Random(14)
    flecks = [(rng.random(), rng.random()) for _ in range(60)]
    fleck_col = hexrgb("#b7d66a")

    def fn(u, v):
        n = base.at(u, v)
        c = lerp3(dark, mid, n * 1.6 - 0.2)
        c = lerp3(c, light, (fine.at(u, v) - 0.55) * 2.0)
        b = blades.at(u, v * 0.5)
        c = tuple(x * (0.9 + 0.2 * b) for x in c)
        for fu, fv in flecks:
            if wrapdist(u, v, fu, fv) < 0.006:
                c = lerp3(c, fleck_col, 0.7)
        return c
    return render(size, size, fn)


def dirt(size=256):
    base = Fbm(21, 4, 4)
    fine = TileNoise(22, 64)
    dark, mid, light = hexrgb("#6b4a2e"), hexrgb("#8c6642"), hexrgb("#a9845a")
    rng = random.Random(23)
    pebbles = [(rng.random(), rng.random(), rng.uniform(0.006, 0.018), rng.uniform(0.8, 1.25))
               for _ in range(70)]
    peb_col = hexrgb("#b9a58a")

    def fn(u, v):
        n = base.at(u, v)
        c = lerp3(dark, mid, n * 1.5 - 0.15)
        c = lerp3(c, light, (fine.at(u, v) - 0.6) * 2.5)
        for pu, pv, pr, shade in pebbles:
            d = wrapdist(u, v, pu, pv)
            if d < pr:
                edge = d / pr
                c = tuple(x * shade * (1.05 - 0.25 * edge) for x in peb_col)
            elif d < pr * 1.35:
                c = tuple(x * 0.8 for x in c)  # a little contact shadow
        return c
    return render(size, size, fn)


def water(size=128):
    a = TileNoise(31, 6)
    b = TileNoise(32, 12)
    deep, shallow, glint = hexrgb("#2f6f9a"), hexrgb("#4f9cc4"), hexrgb("#bfe6f5")

    def fn(u, v):
        n = a.at(u, v) * 0.6 + b.at(u, v) * 0.4
        c = lerp3(deep, shallow, n)
        # ripple lines where the noise crosses a few level sets
        r = abs(math.sin(n * math.pi * 7))
        if r < 0.12:
            c = lerp3(c, glint, (0.12 - r) / 0.12 * 0.6)
        return c + (200,)
    return render(size, size, fn)


def build():
    os.makedirs(OUT, exist_ok=True)
    files = {}
    for i in range(len(SKINS)):
        files["skin%d.png" % i] = skin(i)
    files["grass.png"] = grass()
    files["dirt.png"] = dirt()
    files["water.png"] = water()
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    return sorted(files)


if __name__ == "__main__":
    for n in build():
        print("textures/" + n)
