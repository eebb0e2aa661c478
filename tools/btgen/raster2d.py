"""Anti-aliased 2D drawing with signed distance functions, for the UI sprites."""
import math

from . import png


def hexc(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


# ---- distance functions: f(x, y) -> signed distance in pixels (negative inside)
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rbox(cx, cy, hw, hh, r):
    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy or 1e-9

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / L))
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - r
    return f


def polyline(pts, r):
    segs = [capsule(a[0], a[1], b[0], b[1], r) for a, b in zip(pts, pts[1:])]
    return lambda x, y: min(s(x, y) for s in segs)


def polygon(pts):
    n = len(pts)

    def f(x, y):
        d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
        s = 1.0
        j = n - 1
        for i in range(n):
            vi, vj = pts[i], pts[j]
            ex, ey = vj[0] - vi[0], vj[1] - vi[1]
            wx, wy = x - vi[0], y - vi[1]
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            bx, by = wx - ex * t, wy - ey * t
            d = min(d, bx * bx + by * by)
            c1 = y >= vi[1]
            c2 = y < vj[1]
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def ring(f, w):
    return lambda x, y: abs(f(x, y)) - w


def offset(f, d):
    return lambda x, y: f(x, y) - d


def shifted(f, dx, dy):
    return lambda x, y: f(x - dx, y - dy)


def star_pts(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, f, color, bbox=None, feather=1.0, shade=None):
        """Fill where f < 0 (edges anti-aliased). shade(x, y) -> rgb factor tuple, optional."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        cr, cg, cb, ca = color
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = f(x + 0.5, y + 0.5)
                if d >= feather * 0.5:
                    continue
                cov = min(1.0, 0.5 - d / feather) * ca
                if cov <= 0:
                    continue
                r, g, b = cr, cg, cb
                if shade is not None:
                    k = shade(x + 0.5, y + 0.5)
                    r, g, b = min(1, r * k), min(1, g * k), min(1, b * k)
                p = self.px[y * self.w + x]
                ao = cov + p[3] * (1 - cov)
                if ao <= 0:
                    continue
                p[0] = (r * cov + p[0] * p[3] * (1 - cov)) / ao
                p[1] = (g * cov + p[1] * p[3] * (1 - cov)) / ao
                p[2] = (b * cov + p[2] * p[3] * (1 - cov)) / ao
                p[3] = ao

    def shadowed(self, f, color, dy=3.0, shadow=(0, 0, 0, 0.28), bbox=None):
        self.paint(shifted(f, 0, dy), shadow, bbox, feather=3.0)
        self.paint(f, color, bbox)

    def png(self):
        buf = bytearray(self.w * self.h * 4)
        for i, p in enumerate(self.px):
            buf[i * 4] = int(round(p[0] * 255))
            buf[i * 4 + 1] = int(round(p[1] * 255))
            buf[i * 4 + 2] = int(round(p[2] * 255))
            buf[i * 4 + 3] = int(round(p[3] * 255))
        return png.encode_rgba(self.w, self.h, buf)
