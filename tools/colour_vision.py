#!/usr/bin/env python3
"""Shows a screenshot as people with the two common red-green colour blindnesses see it.

    python3 tools/colour_vision.py shot.png out.png [--crop x,y,w,h] [--scale N]

out.png holds three copies side by side: as drawn, as a deuteranope and as a
protanope sees it (Machado, Oliveira and Fernandes 2009, severity 1, applied
to linear RGB). Marks and bars that differ only by colour come out alike in
the two right-hand copies; look at them there. --crop takes a part of the
shot first (the minimap, a bar) and --scale enlarges it by whole pixels.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from btgen import png  # noqa: E402

DEUTERANOPIA = ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881))
PROTANOPIA = ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998))

TO_LINEAR = [((c / 255) / 12.92) if c / 255 <= 0.04045 else (((c / 255) + 0.055) / 1.055) ** 2.4 for c in range(256)]


def to_srgb(v):
    v = min(1.0, max(0.0, v))
    v = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return int(round(v * 255))


def simulate(rgba, matrix):
    out = bytearray(rgba)
    cache = {}
    for i in range(0, len(rgba), 4):
        key = bytes(rgba[i:i + 3])
        hit = cache.get(key)
        if hit is None:
            r, g, b = TO_LINEAR[key[0]], TO_LINEAR[key[1]], TO_LINEAR[key[2]]
            hit = bytes(to_srgb(m[0] * r + m[1] * g + m[2] * b) for m in matrix)
            cache[key] = hit
        out[i:i + 3] = hit
    return out


def crop(w, h, rgba, box):
    x0, y0, cw, ch = box
    cw, ch = min(cw, w - x0), min(ch, h - y0)
    out = bytearray()
    for y in range(y0, y0 + ch):
        out += rgba[(y * w + x0) * 4:(y * w + x0 + cw) * 4]
    return cw, ch, out


def enlarge(w, h, rgba, n):
    out = bytearray()
    for y in range(h):
        row = bytearray()
        for x in range(w):
            row += rgba[(y * w + x) * 4:(y * w + x) * 4 + 4] * n
        out += row * n
    return w * n, h * n, out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("shot")
    ap.add_argument("out")
    ap.add_argument("--crop", help="x,y,w,h in pixels")
    ap.add_argument("--scale", type=int, default=1)
    a = ap.parse_args()
    with open(a.shot, "rb") as f:
        w, h, rgba = png.decode(f.read())
    if len(rgba) == w * h * 3:
        rgba = bytearray(b for i in range(0, len(rgba), 3) for b in (*rgba[i:i + 3], 255))
    if a.crop:
        w, h, rgba = crop(w, h, rgba, [int(v) for v in a.crop.split(",")])
    if a.scale > 1:
        w, h, rgba = enlarge(w, h, rgba, a.scale)
    panels = [rgba, simulate(rgba, DEUTERANOPIA), simulate(rgba, PROTANOPIA)]
    gap = 8
    ow = 3 * w + 2 * gap
    out = bytearray(b"\xff\xff\xff\xff" * ow * h)
    for k, p in enumerate(panels):
        x0 = k * (w + gap)
        for y in range(h):
            out[(y * ow + x0) * 4:(y * ow + x0 + w) * 4] = p[y * w * 4:(y + 1) * w * 4]
    png.write_rgba(a.out, ow, h, out)


if __name__ == "__main__":
    main()
