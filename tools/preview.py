"""Software-rasterised contact sheets of the models (for eyeballing, not committed).

python3 tools/preview.py [model ...]   -> /tmp/burrowtide_preview/<model>.png
Tiles: 3/4 front view at rest, side view at rest, then one 3/4 frame per clip
(middle of a looping clip, the end of a one-shot). A grey ground plane at y = 0
hides anything sunk below it; the thin line marks the ground in the side view.
"""
import math
import os
import sys

from btgen import png
from btgen import vec as V
import gltf_read

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.join(HERE, "..", "assets", "models")
OUT = "/tmp/burrowtide_preview"
TILE = 200


def to_srgb(c):
    return max(0.0, min(1.0, c))  # like the game's renderer: colours are display values already


def srgb_to_lin(c):
    return c


def render(scene, pose, view, extent, centre, label_bg):
    W = H = TILE
    col = bytearray(label_bg * (W * H))
    zb = [1e9] * (W * H)
    if view == "34":
        yaw, pitch = math.radians(35), math.radians(25)
    else:
        yaw, pitch = math.radians(90), math.radians(4)
    # camera basis: forward points from camera into the scene
    fwd = (-math.sin(yaw) * math.cos(pitch), -math.sin(pitch), -math.cos(yaw) * math.cos(pitch))
    right = V.norm(V.cross(fwd, (0, 1, 0)))
    up = V.cross(right, fwd)
    scale = W * 0.42 / extent
    light = V.norm((0.4, 0.8, 0.5))

    def project(p):
        d = V.sub(p, centre)
        return (W / 2 + V.dot(d, right) * scale, H / 2 - V.dot(d, up) * scale, V.dot(d, fwd))

    tris = []
    g = extent * 1.1
    ground = [(centre[0] - g, 0, centre[2] - g), (centre[0] + g, 0, centre[2] - g),
              (centre[0] + g, 0, centre[2] + g), (centre[0] - g, 0, centre[2] + g)]
    gc = (0.55, 0.6, 0.5, 1.0)
    tris.append(([ground[0], ground[2], ground[1]], [gc] * 3, None, None, (0, 1, 0), True))
    tris.append(([ground[0], ground[3], ground[2]], [gc] * 3, None, None, (0, 1, 0), True))
    for pr, M in scene.world(pose):
        P, C, UV, I = pr["P"], pr["C"], pr["UV"], pr["I"]
        img = scene.images[pr["img"]] if pr["img"] is not None else None
        ds = pr["mat"].get("doubleSided", False)
        for k in range(0, len(I), 3):
            ps = [V.mat_apply(M, P[I[k + j]]) for j in range(3)]
            n = V.norm(V.cross(V.sub(ps[1], ps[0]), V.sub(ps[2], ps[0])))
            tris.append((ps, [C[I[k + j]] for j in range(3)], [UV[I[k + j]] for j in range(3)] if UV else None,
                         img, n, ds))
    for ps, cs, uvs, img, n, ds in tris:
        if V.dot(n, fwd) > 0:
            if not ds:
                continue  # back face: a hole here means a winding bug
            n = V.mul(n, -1)
        lam = 0.5 * (0.8 + 0.2 * n[1]) + 0.65 * max(0.0, V.dot(n, light))
        q = [project(p) for p in ps]
        x0 = max(0, int(min(a[0] for a in q)))
        x1 = min(W - 1, int(max(a[0] for a in q)) + 1)
        y0 = max(0, int(min(a[1] for a in q)))
        y1 = min(H - 1, int(max(a[1] for a in q)) + 1)
        (ax, ay, az), (bx, by, bz), (cx, cy, cz) = q
        den = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy)
        if abs(den) < 1e-12:
            continue
        for py in range(y0, y1 + 1):
            for px in range(x0, x1 + 1):
                sx, sy = px + 0.5, py + 0.5
                w0 = ((by - cy) * (sx - cx) + (cx - bx) * (sy - cy)) / den
                w1 = ((cy - ay) * (sx - cx) + (ax - cx) * (sy - cy)) / den
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * az + w1 * bz + w2 * cz
                i = py * W + px
                if z >= zb[i]:
                    continue
                zb[i] = z
                c = [w0 * cs[0][j] + w1 * cs[1][j] + w2 * cs[2][j] for j in range(4)]
                if img is not None:
                    u = w0 * uvs[0][0] + w1 * uvs[1][0] + w2 * uvs[2][0]
                    v = w0 * uvs[0][1] + w1 * uvs[1][1] + w2 * uvs[2][1]
                    iw, ih, data = img
                    tx = int(u * iw) % iw
                    ty = int(v * ih) % ih
                    o = (ty * iw + tx) * 4
                    for j in range(3):
                        c[j] *= srgb_to_lin(data[o + j] / 255)
                a = c[3]
                for j in range(3):
                    val = to_srgb(c[j] * lam) * 255
                    if a < 1:
                        val = val * a + col[i * 3 + j] * (1 - a)
                    col[i * 3 + j] = int(val)
    return col


def sheet(name):
    with open(os.path.join(MODELS, name + ".glb"), "rb") as f:
        scene = gltf_read.Scene(f.read())
    lo, hi = scene.bounds()
    centre = tuple((a + b) / 2 for a, b in zip(lo, hi))
    extent = max(hi[i] - lo[i] for i in range(3)) * 0.75
    jobs = [(None, "34"), (None, "side")]
    for cname, (dur, _) in scene.clips.items():
        jobs.append(((cname, dur * 0.5), "34"))
        loop = dur > 0 and all(abs(a - b) < 1e-4 for _, _, _, vs in scene.clips[cname][1]
                                   for a, b in zip(vs[0], vs[-1]))
        jobs.append(((cname, dur * (0.25 if loop else 1.0)), "side"))
    cols = min(len(jobs), 6)
    rows = (len(jobs) + cols - 1) // cols
    big = bytearray(b"\x20\x20\x28\xff" * (cols * TILE * rows * TILE))
    for k, (pose, view) in enumerate(jobs):
        bg = bytes((205, 222, 235)) if view == "34" else bytes((230, 225, 210))
        tile = render(scene, pose, view, extent, centre, bg)
        ox, oy = (k % cols) * TILE, (k // cols) * TILE
        for y in range(TILE - 1):
            for x in range(TILE - 1):
                s = (y * TILE + x) * 3
                d = ((oy + y) * cols * TILE + ox + x) * 4
                big[d:d + 3] = tile[s:s + 3]
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".png")
    png.write_rgba(path, cols * TILE, rows * TILE, big)
    print(path, [("rest" if p is None else "%s@%.2f" % p) + "/" + v for p, v in jobs])


if __name__ == "__main__":
    names = sys.argv[1:] or sorted(f[:-4] for f in os.listdir(MODELS) if f.endswith(".glb"))
    for n in names:
        sheet(n)
