"""Indexed shapes that are built, deformed and then baked into flat-shaded meshes.

A Shape keeps shared vertices so deformations (noise, bends) keep it watertight;
Mesh.add_shape bakes it into per-face vertices with one face normal each, which is
the faceted low-poly look the game wants.
"""
import math
from . import vec as V


class Shape:
    def __init__(self, verts=None, faces=None, uvs=None):
        self.verts = list(verts or [])
        self.faces = list(faces or [])      # (i, j, k) counter-clockwise seen from outside
        self.uvs = uvs                      # None or list of ((u,v),(u,v),(u,v)) per face

    def copy(self):
        return Shape(list(self.verts), list(self.faces), None if self.uvs is None else list(self.uvs))

    def map(self, fn):
        self.verts = [tuple(fn(p)) for p in self.verts]
        return self

    def scale(self, sx, sy=None, sz=None):
        sy = sx if sy is None else sy
        sz = sx if sz is None else sz
        if sx * sy * sz < 0:
            self.faces = [(a, c, b) for a, b, c in self.faces]
            if self.uvs is not None:
                self.uvs = [(u0, u2, u1) for u0, u1, u2 in self.uvs]
        return self.map(lambda p: (p[0] * sx, p[1] * sy, p[2] * sz))

    def move(self, x, y=0.0, z=0.0):
        return self.map(lambda p: (p[0] + x, p[1] + y, p[2] + z))

    def rot(self, x=0.0, y=0.0, z=0.0):
        q = V.quat_euler(x, y, z)
        return self.map(lambda p: V.quat_rotate(q, p))

    def rotq(self, q):
        return self.map(lambda p: V.quat_rotate(q, p))

    def jitter(self, rng, amount, keep_bottom=None):
        """Move every vertex by a random offset; vertices with the same position move alike."""
        cache = {}
        out = []
        for p in self.verts:
            key = (round(p[0], 5), round(p[1], 5), round(p[2], 5))
            if key not in cache:
                cache[key] = (rng.uniform(-amount, amount), rng.uniform(-amount, amount),
                              rng.uniform(-amount, amount))
            d = cache[key]
            q = (p[0] + d[0], p[1] + d[1], p[2] + d[2])
            if keep_bottom is not None and p[1] <= keep_bottom + 1e-6:
                q = (q[0], p[1], q[2])
            out.append(q)
        self.verts = out
        return self

    def extend(self, other):
        base = len(self.verts)
        if self.uvs is not None or other.uvs is not None:
            mine = self.uvs if self.uvs is not None else [((0, 0),) * 3] * len(self.faces)
            theirs = other.uvs if other.uvs is not None else [((0, 0),) * 3] * len(other.faces)
            self.uvs = mine + theirs
        self.verts += other.verts
        self.faces += [(a + base, b + base, c + base) for a, b, c in other.faces]
        return self


def lathe(profile, segs, u0=0.0, u1=1.0):
    """Revolve [(radius, y), ...] (bottom to top) around +Y. A radius of 0 makes a pole.

    UVs: u around (0..1 over the seam, no wrap), v from top (0) to bottom (1) by profile index.
    """
    verts, faces, uvs = [], [], []
    rings = []
    n = len(profile)
    for r, y in profile:
        if r <= 1e-9:
            rings.append([len(verts)])
            verts.append((0.0, y, 0.0))
        else:
            ring = []
            for s in range(segs):
                a = 2 * math.pi * s / segs
                ring.append(len(verts))
                verts.append((r * math.sin(a), y, r * math.cos(a)))
            rings.append(ring)

    def uv(s, i):
        return (u0 + (u1 - u0) * s / segs, 1.0 - i / (n - 1))

    for i in range(n - 1):
        lo, hi = rings[i], rings[i + 1]
        for s in range(segs):
            s2 = (s + 1) % segs
            if len(lo) == 1 and len(hi) == 1:
                continue
            if len(lo) == 1:
                faces.append((lo[0], hi[s], hi[s2]))
                uvs.append((uv(s + 0.5, i), uv(s, i + 1), uv(s + 1, i + 1)))
            elif len(hi) == 1:
                faces.append((lo[s], lo[s2], hi[0]))
                uvs.append((uv(s, i), uv(s + 1, i), uv(s + 0.5, i + 1)))
            else:
                faces.append((lo[s], lo[s2], hi[s2]))
                uvs.append((uv(s, i), uv(s + 1, i), uv(s + 1, i + 1)))
                faces.append((lo[s], hi[s2], hi[s]))
                uvs.append((uv(s, i), uv(s + 1, i + 1), uv(s, i + 1)))
    # caps where the profile ends in an open ring
    if len(rings[0]) > 1:
        c = len(verts)
        verts.append((0.0, profile[0][1], 0.0))
        for s in range(segs):
            faces.append((c, rings[0][(s + 1) % segs], rings[0][s]))
            uvs.append(((0.5, 1.0),) * 3)
    if len(rings[-1]) > 1:
        c = len(verts)
        verts.append((0.0, profile[-1][1], 0.0))
        for s in range(segs):
            faces.append((c, rings[-1][s], rings[-1][(s + 1) % segs]))
            uvs.append(((0.5, 0.0),) * 3)
    return Shape(verts, faces, uvs)


def sphere(segs=10, rings=6, r=1.0):
    prof = []
    for i in range(rings + 1):
        a = math.pi * i / rings
        prof.append((r * math.sin(a), -r * math.cos(a)))
    prof[0] = (0.0, -r)
    prof[-1] = (0.0, r)
    return lathe(prof, segs)


def cylinder(segs, r0, r1, h, y0=0.0):
    return lathe([(r0, y0), (r1, y0 + h)], segs)


def cone(segs, r, h, y0=0.0):
    return lathe([(r, y0), (0.0, y0 + h)], segs)


def box(sx, sy, sz, cx=0.0, cy=0.0, cz=0.0):
    hx, hy, hz = sx / 2, sy / 2, sz / 2
    v = [(cx + x * hx, cy + y * hy, cz + z * hz) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    # index = (x>0)*4 + (y>0)*2 + (z>0)
    quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    faces = []
    for a, b, c, d in quads:
        faces += [(a, b, c), (a, c, d)]
    return Shape(v, faces)


def icosphere(sub=1, r=1.0):
    t = (1 + math.sqrt(5)) / 2
    vs = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
          (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    vs = [V.norm(p) for p in vs]
    fs = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
          (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
          (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(sub):
        mid = {}

        def m(a, b):
            k = (min(a, b), max(a, b))
            if k not in mid:
                mid[k] = len(vs)
                vs.append(V.norm(V.mul(V.add(vs[a], vs[b]), 0.5)))
            return mid[k]
        nf = []
        for a, b, c in fs:
            ab, bc, ca = m(a, b), m(b, c), m(c, a)
            nf += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        fs = nf
    return Shape([V.mul(p, r) for p in vs], fs)


def tube(points, radii, segs, cap0=True, cap1=True):
    """Sweep a ring along a polyline (for trunks, tails, stems)."""
    verts, faces = [], []
    n = len(points)
    prev_side = None
    rings = []
    for i, p in enumerate(points):
        d = V.norm(V.sub(points[min(i + 1, n - 1)], points[max(i - 1, 0)]))
        if prev_side is None:
            ref = (1, 0, 0) if abs(d[0]) < 0.9 else (0, 0, 1)
            side = V.norm(V.cross(ref, d))
        else:
            side = V.norm(V.sub(prev_side, V.mul(d, V.dot(prev_side, d))))
        prev_side = side
        up = V.cross(d, side)
        ring = []
        for s in range(segs):
            a = 2 * math.pi * s / segs
            off = V.add(V.mul(side, math.cos(a) * radii[i]), V.mul(up, math.sin(a) * radii[i]))
            ring.append(len(verts))
            verts.append(V.add(p, off))
        rings.append(ring)
    for i in range(n - 1):
        lo, hi = rings[i], rings[i + 1]
        for s in range(segs):
            s2 = (s + 1) % segs
            faces += [(lo[s], lo[s2], hi[s2]), (lo[s], hi[s2], hi[s])]
    sh = Shape(verts, faces)
    # make winding outward: check first face against the ring centre
    a, b, c = faces[0]
    nrm = V.cross(V.sub(verts[b], verts[a]), V.sub(verts[c], verts[a]))
    flip = V.dot(nrm, V.sub(verts[a], points[0])) < 0
    if flip:
        sh.faces = [(x, z, y) for x, y, z in sh.faces]

    def capit(ring, centre, end):
        c = len(sh.verts)
        sh.verts.append(centre)
        for s in range(segs):
            f = (c, ring[(s + 1) % segs], ring[s])
            if end:
                f = (c, ring[s], ring[(s + 1) % segs])
            if flip:
                f = (f[0], f[2], f[1])
            sh.faces.append(f)
    if cap0:
        capit(rings[0], points[0], False)
    if cap1:
        capit(rings[-1], points[-1], True)
    return sh


def disc(segs, r, y=0.0, up=True):
    verts = [(0.0, y, 0.0)] + [(r * math.sin(2 * math.pi * s / segs), y, r * math.cos(2 * math.pi * s / segs))
                               for s in range(segs)]
    faces = []
    for s in range(segs):
        a, b = 1 + s, 1 + (s + 1) % segs
        faces.append((0, a, b) if up else (0, b, a))
    return Shape(verts, faces)


def double_sided(shape):
    back = shape.copy()
    back.faces = [(a, c, b) for a, b, c in back.faces]
    if back.uvs is not None:
        back.uvs = [(x, z, y) for x, y, z in back.uvs]
    return shape.copy().extend(back)


class Mesh:
    """Flat-shaded triangle soup with per-vertex colour and optional UVs."""

    def __init__(self, textured=False):
        self.textured = textured
        self.pos, self.nrm, self.col, self.uv = [], [], [], []

    def tri(self, a, b, c, ca, cb=None, cc=None, uvs=None):
        n = V.cross(V.sub(b, a), V.sub(c, a))
        if V.length(n) < 1e-14:
            return  # degenerate: skip rather than emit a zero normal
        n = V.norm(n)
        cb = ca if cb is None else cb
        cc = ca if cc is None else cc
        for p, col in ((a, ca), (b, cb), (c, cc)):
            self.pos.append(tuple(p))
            self.nrm.append(n)
            self.col.append(tuple(col) if len(col) == 4 else (col[0], col[1], col[2], 1.0))
        if self.textured:
            self.uv += list(uvs) if uvs is not None else [(0.0, 0.0)] * 3

    def add_shape(self, shape, color):
        """color: rgb(a) tuple, or fn(p, face_normal) -> rgb(a) evaluated per corner."""
        for fi, (i, j, k) in enumerate(shape.faces):
            a, b, c = shape.verts[i], shape.verts[j], shape.verts[k]
            uvs = shape.uvs[fi] if shape.uvs is not None else None
            if callable(color):
                n = V.norm(V.cross(V.sub(b, a), V.sub(c, a)))
                self.tri(a, b, c, color(a, n), color(b, n), color(c, n), uvs)
            else:
                self.tri(a, b, c, color, uvs=uvs)
        return self

    @property
    def tri_count(self):
        return len(self.pos) // 3


def srgb(hexstr, a=1.0):
    """'#rrggbb' -> floats as written. The engine's renderer treats vertex colours and
    textures alike as display colours (no linear conversion), so they are stored as is."""
    h = hexstr.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))
