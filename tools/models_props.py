"""Static scenery and pickups: trees, bushes, grass, flowers, rocks, water, burrow, cave..."""
import math
import random

from btgen import vec as V
from btgen.glb import Model, Node
from btgen.mesh import (sphere, lathe, tube, cone, cylinder, icosphere, box, disc, double_sided,
                        Shape, srgb, mix)

BARK, BARK_D = srgb("#7a5330"), srgb("#5a3b22")
LEAF, LEAF_D, LEAF_L = srgb("#4f8f33"), srgb("#2f6226"), srgb("#86bb4a")


def grad_y(c0, c1, y0, y1):
    return lambda p, n: mix(c0, c1, (p[1] - y0) / (y1 - y0))


def leafy(y0, y1, base=LEAF, dark=LEAF_D, light=LEAF_L):
    """Darker underside and lower canopy, sunlit tops."""
    def f(p, n):
        c = mix(dark, base, (p[1] - y0) / max(1e-6, y1 - y0) + 0.3)
        return mix(c, light, max(0.0, n[1]) ** 3 * 0.55)
    return f


def blob(rng, r, sub=1, squash=0.8, amount=0.12):
    return icosphere(sub, 1.0).jitter(rng, amount).scale(r, r * squash, r)


FAR = "_far"  # suffix of a model's far version: the same outline in fewer triangles
GROW = 1.12   # a bare icosahedron's faces sit inside its sphere: grown back to the finer one's bulk


def simple(name):
    m = Model(name, Node(name))
    m.material("vc")
    return m, m.part(m.root, "vc")


def finish(m):
    m.ground()
    return m


# ---------------------------------------------------------------- trees
def tree_broadleaf(far=False):
    rng = random.Random(501)
    m, p = simple("tree_broadleaf" + (FAR if far else ""))
    trunk = [(0, 0, 0), (0.03, 0.8, 0.0), (-0.04, 1.5, 0.05), (0.0, 2.1, 0.0)]
    if far:  # seen from afar: a four-sided trunk under four coarse crowns
        p.add_shape(tube([trunk[0], trunk[-1]], [0.2, 0.09], 4, cap0=False, cap1=False), grad_y(BARK_D, BARK, 0, 2))
    else:
        p.add_shape(tube(trunk, [0.2, 0.15, 0.12, 0.09], 6, cap0=True), grad_y(BARK_D, BARK, 0, 2))
        p.add_shape(tube([(0, 1.3, 0), (0.5, 1.8, 0.1), (0.8, 2.1, 0.15)], [0.07, 0.05, 0.03], 4), BARK)
        p.add_shape(tube([(0, 1.1, 0), (-0.45, 1.6, -0.2), (-0.7, 1.9, -0.35)], [0.07, 0.05, 0.03], 4), BARK)
    for (x, y, z, r) in ((0, 2.5, 0, 0.95), (0.75, 2.2, 0.2, 0.65), (-0.7, 2.05, -0.3, 0.62), (0.1, 2.15, -0.6, 0.55)):
        p.add_shape(blob(rng, r * GROW, 0).move(x, y, z) if far else blob(rng, r).move(x, y, z), leafy(1.5, 3.3))
    if far:
        return finish(m)
    # root flare
    for a in range(4):
        ang = a * 90 + 20
        d = (math.sin(math.radians(ang)), 0, math.cos(math.radians(ang)))
        p.add_shape(tube([(0, 0.3, 0), V.add(V.mul(d, 0.35), (0, 0.02, 0))], [0.08, 0.03], 4, cap0=False), BARK_D)
    return finish(m)


def tree_jungle(far=False):
    rng = random.Random(502)
    m, p = simple("tree_jungle" + (FAR if far else ""))
    trunk = [(0, 0, 0), (0.05, 1.2, 0.0), (-0.05, 2.5, 0.05), (0.05, 3.6, 0.0)]
    bark = mix(BARK, srgb("#9a8a6a"), 0.35)
    green = srgb("#3f8a3a")
    crowns = ((0, 3.9, 0, 1.3, 0.45), (0.6, 3.3, 0.3, 0.8, 0.5), (-0.5, 3.0, -0.3, 0.75, 0.5))
    if far:
        p.add_shape(tube([trunk[0], trunk[-1]], [0.24, 0.1], 4, cap0=False, cap1=False), grad_y(BARK_D, bark, 0, 3))
        for (x, y, z, r, sq) in crowns:
            p.add_shape(blob(rng, r * GROW, 0, sq, 0.15).move(x, y, z), leafy(2.7, 4.5, green))
        return finish(m)
    p.add_shape(tube(trunk, [0.24, 0.18, 0.14, 0.1], 6), grad_y(BARK_D, bark, 0, 3))
    for a in range(5):  # buttress roots
        ang = math.radians(a * 72 + 10)
        d = (math.sin(ang), 0, math.cos(ang))
        p.add_shape(tube([(0, 0.6, 0), V.add(V.mul(d, 0.25), (0, 0.2, 0)), V.add(V.mul(d, 0.55), (0, 0.0, 0))],
                         [0.07, 0.06, 0.025], 4, cap0=False), BARK_D)
    for (x, y, z, r, sq) in crowns:
        p.add_shape(blob(rng, r, 1, sq, 0.15).move(x, y, z), leafy(2.7, 4.5, green))
    # a hanging vine
    p.add_shape(tube([(0.7, 3.3, 0.2), (0.75, 2.4, 0.25), (0.7, 1.6, 0.2)], [0.015, 0.012, 0.008], 3), LEAF_D)
    return finish(m)


def tree_palm(far=False):
    rng = random.Random(503)
    m, p = simple("tree_palm" + (FAR if far else ""))
    m.material("leaf", double_sided=True)
    leaf = m.part(m.root, "leaf")
    pts = []
    for i in range(8):
        t = i / 7
        pts.append((0.45 * t * t, 3.2 * t, 0.0))
    ring_c = lambda pp, n: mix(srgb("#8a6a45"), srgb("#b3936a"), 0.5 + 0.5 * math.sin(pp[1] * 14))
    radii = [0.14 - 0.06 * i / 7 for i in range(8)]
    if far:  # the bend in three steps, fronds in two, no nuts
        p.add_shape(tube(pts[::2] + pts[-1:], radii[::2] + radii[-1:], 4, cap0=False, cap1=False), ring_c)
    else:
        p.add_shape(tube(pts, radii, 5), ring_c)
    top = pts[-1]
    for i in range(8):
        yaw = i * 45 + rng.uniform(-10, 10)
        length = rng.uniform(1.3, 1.7)
        droop = rng.uniform(0.6, 0.9)
        verts, faces = [], []
        n = 2 if far else 4
        for k in range(n + 1):
            t = k / n
            x = t * length
            y = 0.25 * math.sin(t * math.pi * 0.6) - droop * t * t
            w = 0.22 * math.sin(math.pi * min(1.0, t * 1.1 + 0.05))
            verts += [(x, y - 0.05 * (1 - t), -w), (x, y + 0.06, 0.0), (x, y - 0.05 * (1 - t), w)]
        for k in range(n):
            a = 3 * k
            b = a + 3
            faces += [(a, b, b + 1), (a, b + 1, a + 1), (a + 1, b + 1, b + 2), (a + 1, b + 2, a + 2)]
        fr = Shape(verts, faces).rot(0, yaw, 0).move(*top)
        leaf.add_shape(fr, leafy(top[1] - 1, top[1] + 0.3, srgb("#4e9a3a")))
    if far:
        return finish(m)
    for i in range(3):
        a = math.radians(i * 120 + 30)
        p.add_shape(sphere(6, 4, 0.09).move(top[0] + 0.12 * math.sin(a), top[1] - 0.12, 0.12 * math.cos(a)),
                    srgb("#6b4a26"))
    return finish(m)


# ---------------------------------------------------------------- small plants
def bush(variant, far=False):
    rng = random.Random(510 + variant)
    m, p = simple("bush_%s" % "ab"[variant] + (FAR if far else ""))
    base = srgb("#4a8a34") if variant == 0 else srgb("#3d7d3a")
    spots = ((0, 0.32, 0, 0.42), (0.3, 0.24, 0.1, 0.3), (-0.25, 0.22, -0.12, 0.32))
    for i, (x, y, z, r) in enumerate(spots):
        sub = 1 if i == 0 and not far else 0
        grow = GROW if i == 0 and far else 1.0
        p.add_shape(blob(rng, r * grow, sub, 0.75, 0.14).move(x, y, z), leafy(0, 0.7, base))
    if variant == 1 and not far:  # berries are under a pixel from afar
        for i in range(7):
            a = rng.uniform(0, math.tau)
            h = rng.uniform(0.2, 0.5)
            p.add_shape(sphere(4, 3, 0.035).move(0.4 * math.sin(a), h, 0.4 * math.cos(a)), srgb("#c4283a"))
    return finish(m)


def grass_tuft():
    rng = random.Random(520)
    m, p = simple("grass_tuft")
    m.material("leaf", double_sided=True)
    g = m.part(m.root, "leaf")
    for i in range(7):
        a = math.radians(i * 360 / 7 + rng.uniform(-15, 15))
        h = rng.uniform(0.18, 0.32)
        lean = rng.uniform(0.05, 0.12)
        w = 0.025
        d = (math.sin(a), 0, math.cos(a))
        side = (math.cos(a), 0, -math.sin(a))
        b0 = V.mul(side, -w)
        b1 = V.mul(side, w)
        mid = V.add(V.mul(d, lean * 0.4), (0, h * 0.55, 0))
        tip = V.add(V.mul(d, lean), (0, h, 0))
        sh = Shape([b0, b1, V.add(mid, V.mul(side, w * 0.6)), V.add(mid, V.mul(side, -w * 0.6)), tip],
                   [(0, 1, 2), (0, 2, 3), (3, 2, 4)])
        g.add_shape(sh, grad_y(srgb("#4f8f34"), srgb("#b8de6e"), 0, 0.3))
    return finish(m)


def flowers():
    rng = random.Random(530)
    m, p = simple("flowers")
    m.material("leaf", double_sided=True)
    g = m.part(m.root, "leaf")
    cols = [srgb("#e86a9a"), srgb("#f4d03f"), srgb("#f2f0ea"), srgb("#9b6ad6")]
    for i in range(4):
        a = math.radians(i * 90 + rng.uniform(0, 40))
        r = 0.07 if i else 0.0
        x, z = r * math.sin(a), r * math.cos(a)
        h = rng.uniform(0.16, 0.26)
        p.add_shape(cylinder(3, 0.006, 0.004, h).move(x, 0, z), LEAF_D)
        # two leaves on the stem
        lf = Shape([(0, 0, 0), (0.05, 0.03, 0.01), (0.07, 0.06, 0), (0.03, 0.05, -0.01)], [(0, 1, 2), (0, 2, 3)])
        g.add_shape(lf.copy().rot(0, math.degrees(a) + 40, 0).move(x, h * 0.3, z), LEAF)
        centre = (x, h, z)
        for k in range(5):
            pa = math.radians(k * 72)
            tip = (x + 0.045 * math.sin(pa), h + 0.012, z + 0.045 * math.cos(pa))
            l = (x + 0.02 * math.sin(pa - 0.5), h + 0.004, z + 0.02 * math.cos(pa - 0.5))
            rr = (x + 0.02 * math.sin(pa + 0.5), h + 0.004, z + 0.02 * math.cos(pa + 0.5))
            g.add_shape(Shape([centre, l, tip, rr], [(0, 2, 1), (0, 3, 2)]), cols[i])
        p.add_shape(sphere(5, 3, 0.014).move(x, h + 0.006, z), srgb("#f0a020") if i != 1 else srgb("#8a4a1a"))
    m.scale_all(1.4)  # read well next to a rabbit
    return finish(m)


def rock(variant, far=False):
    rng = random.Random(540 + variant)
    m, p = simple("rock_%s" % "abc"[variant] + (FAR if far else ""))
    dims = ((0.5, 0.38, 0.42), (0.9, 0.6, 0.7), (0.7, 0.22, 0.55))[variant]
    sh = (icosphere(0, GROW).jitter(rng, 0.1) if far else icosphere(1, 1.0).jitter(rng, 0.2)).scale(*dims).move(0, dims[1] * 0.55, 0)
    sh.map(lambda q: (q[0], max(0.0, q[1]), q[2]))
    grey, grey_d, moss = srgb("#8d8a80"), srgb("#5e5b55"), srgb("#6f8f3c")

    def col(q, n):
        c = mix(grey_d, grey, q[1] / dims[1] * 0.8 + 0.2)
        if n[1] > 0.75 and variant != 2:
            c = mix(c, moss, 0.7)
        return c
    p.add_shape(sh, col)
    if variant == 1 and not far:  # a pebble at its foot
        p.add_shape(icosphere(0, 1).jitter(rng, 0.1).scale(0.18, 0.12, 0.15).move(0.85, 0.06, 0.3), col)
    return finish(m)


def mushroom():
    m, p = simple("mushroom")
    p.add_shape(lathe([(0.045, 0.0), (0.035, 0.08), (0.03, 0.14), (0.0, 0.15)], 7), srgb("#efe6d2"))
    red, spot = srgb("#d23a2a"), srgb("#fbf4e6")

    def cap(q, n):
        # pale spots picked by face direction so neighbours stay consistent
        h = int(abs(math.sin(n[0] * 12.9898 + n[2] * 78.233 + n[1] * 37.719) * 43758.5453)) % 4
        return spot if (h == 0 and n[1] > 0.15) else red
    p.add_shape(lathe([(0.05, 0.13), (0.13, 0.15), (0.12, 0.2), (0.07, 0.25), (0.0, 0.265)], 10), cap)
    return finish(m)


def log():
    rng = random.Random(560)
    m, p = simple("log")
    pts = [(-0.9, 0.0, 0.0), (-0.3, 0.02, 0.02), (0.3, 0.0, -0.02), (0.9, 0.01, 0.0)]
    grain, bark = srgb("#d4b07c"), srgb("#6a4628")

    def col(q, n):
        if abs(n[0]) > 0.85:
            return grain
        return mix(bark, srgb("#4a3018"), 0.5 + 0.5 * math.sin(q[0] * 9))
    p.add_shape(tube(pts, [0.2, 0.21, 0.19, 0.2], 7).move(0, 0.2, 0), col)
    p.add_shape(tube([(0.1, 0.32, 0.05), (0.2, 0.5, 0.12)], [0.05, 0.03], 4, cap0=False).move(0, 0.02, 0), bark)
    p.add_shape(blob(rng, 0.14, 0, 0.35, 0.1).move(-0.3, 0.39, 0.0), srgb("#6f9a3c"))
    return finish(m)


# ---------------------------------------------------------------- places
def water():
    m = Model("water", Node("water"))
    m.material("water", blend=True)
    p = m.part(m.root, "water")
    deep, shallow = srgb("#2a6c9c", 0.82), srgb("#5fb0d6", 0.6)
    rings = [(0.0, deep), (0.55, mix(deep, shallow, 0.4)), (0.85, shallow), (1.0, shallow)]
    segs = 24
    y = 0.02
    for i in range(len(rings) - 1):
        r0, c0 = rings[i]
        r1, c1 = rings[i + 1]
        for s in range(segs):
            a0 = 2 * math.pi * s / segs
            a1 = 2 * math.pi * (s + 1) / segs
            q0 = (r0 * math.sin(a0), y, r0 * math.cos(a0))
            q1 = (r0 * math.sin(a1), y, r0 * math.cos(a1))
            q2 = (r1 * math.sin(a1), y, r1 * math.cos(a1))
            q3 = (r1 * math.sin(a0), y, r1 * math.cos(a0))
            if r0 == 0:
                p.tri(q0, q3, q2, c0, c1, c1)
            else:
                p.tri(q0, q3, q2, c0, c1, c1)
                p.tri(q0, q2, q1, c0, c1, c0)
    return m  # lies at y = 0.02 on purpose: just above the ground, no ground() shift


def mound(rng, radius, height, segs=12, jit=0.05):
    prof = [(radius * math.cos(math.pi / 2 * k / 4), height * math.sin(math.pi / 2 * k / 4)) for k in range(5)]
    prof[-1] = (0.0, height)
    sh = lathe(prof, segs)
    sh.uvs = None
    return sh.jitter(rng, jit, keep_bottom=0.0)


def burrow():
    rng = random.Random(570)
    m, p = simple("burrow")
    grass_c, earth, earth_d = srgb("#5d8f36"), srgb("#8a6238"), srgb("#5e3f22")
    sh = mound(rng, 1.05, 0.68, 14, 0.04)
    cut = 0.55  # the front is cut flat: the door sits on that face, sized for an adult rabbit
    sh.map(lambda q: (q[0], q[1], min(q[2], cut)))

    def col(q, n):
        if q[2] >= cut - 1e-6 and abs(n[2]) > 0.6:
            return earth
        return mix(earth, grass_c, min(1.0, max(0.0, n[1]) * 1.6))
    p.add_shape(sh, col)
    # the hole: a dark arch on the cut face with an earthen lip
    segs = 10
    hw, hh = 0.3, 0.34
    verts = [(0.0, 0.0, cut + 0.004)]
    for k in range(segs + 1):
        a = math.pi * k / segs
        verts.append((hw * math.cos(a), hh * math.sin(a), cut + 0.004))
    faces = [(0, k + 1, k + 2) for k in range(segs)]
    p.add_shape(Shape(verts, faces), srgb("#140c07"))
    arch = [((hw + 0.04) * math.cos(math.pi * k / 8), (hh + 0.04) * math.sin(math.pi * k / 8), cut + 0.01)
            for k in range(9)]
    p.add_shape(tube(arch, [0.05] * 9, 4), earth_d)
    # a fan of trodden earth in front of the door
    fan = disc(10, 0.4, 0.006).scale(1.0, 1.0, 0.6).move(0, 0, cut + 0.1)
    p.add_shape(fan, mix(earth, earth_d, 0.3))
    for i in range(3):
        a = rng.uniform(-1, 1)
        p.add_shape(icosphere(0, 1).jitter(rng, 0.1).scale(0.06, 0.04, 0.05)
                    .move(0.3 * a + 0.45, 0.02, cut + 0.15 + 0.1 * i), srgb("#8d8a80"))
    return finish(m)


def cave():
    rng = random.Random(580)
    m, p = simple("cave")
    rock_c, rock_d, moss = srgb("#8a857a"), srgb("#57524b"), srgb("#6a8c3a")
    sh = icosphere(2, 1.0).jitter(rng, 0.08).scale(2.4, 2.0, 2.0).move(0, 0.9, -0.4)
    cut = 1.05
    sh.map(lambda q: (q[0], max(0.0, q[1]), min(q[2], cut)))

    def col(q, n):
        c = mix(rock_d, rock_c, 0.3 + q[1] / 2.5)
        if n[1] > 0.7:
            c = mix(c, moss, 0.65)
        return c
    p.add_shape(sh, col)
    # mouth: a dark arch on the cut face, then a ring of boulders around it
    w, h = 0.85, 1.5
    segs = 12
    verts = [(0.0, 0.0, cut + 0.01), (w, 0.0, cut + 0.01)]
    for k in range(segs + 1):
        a = math.pi * k / segs
        verts.append((w * math.cos(a), 0.9 + (h - 0.9) * math.sin(a), cut + 0.01))
    verts.append((-w, 0.0, cut + 0.01))
    faces = [(0, k, k + 1) for k in range(1, len(verts) - 1)]
    p.add_shape(Shape(verts, faces), srgb("#0c0907"))
    for k in range(9):
        a = math.pi * k / 8
        x = (w + 0.2) * math.cos(a)
        y = 0.9 * min(1.0, math.sin(a) * 3) + (h - 0.9 + 0.2) * math.sin(a)
        if k in (0, 8):
            y = 0.25
        r = rng.uniform(0.28, 0.4)
        p.add_shape(icosphere(0, 1.0).jitter(rng, 0.12).scale(r, r * 0.9, r * 0.8).move(x, y, cut + 0.05), col)
    return finish(m)


def footprint():
    m = Model("footprint", Node("footprint"))
    m.material("decal", blend=True)
    p = m.part(m.root, "decal")
    c = srgb("#3b2716", 0.7)
    y = 0.004
    p.add_shape(disc(8, 1.0, y).scale(0.02, 1, 0.034).move(0, 0, -0.005), c)
    for x, z in ((-0.02, 0.034), (-0.007, 0.042), (0.007, 0.042), (0.02, 0.034)):
        p.add_shape(disc(6, 0.008, y).move(x, 0, z), c)
    return m


def checkpoint():
    m = Model("checkpoint", Node("checkpoint"))
    m.material("glow", emissive=(0.9, 0.75, 0.3))
    m.material("vc")
    glow, gold = srgb("#ffe27a"), srgb("#d9a43a")
    base = m.part(m.root, "vc")
    base.add_shape(lathe([(0.55, 0.0), (0.52, 0.06), (0.42, 0.08), (0.0, 0.08)], 16), srgb("#9a968c"))
    ring = m.part(m.root, "glow")
    pts = [(0.47 * math.sin(2 * math.pi * k / 16), 0.1, 0.47 * math.cos(2 * math.pi * k / 16)) for k in range(17)]
    ring.add_shape(tube(pts, [0.035] * 17, 4, cap0=False, cap1=False), glow)
    ring.add_shape(lathe([(0.09, 0.08), (0.06, 0.9), (0.0, 0.97)], 6), mix(glow, gold, 0.3))
    gem = m.root.add(Node("Gem", t=(0, 1.25, 0)))
    m.part(gem, "glow").add_shape(lathe([(0.0, -0.18), (0.12, 0.0), (0.0, 0.18)], 4), glow)

    def idle(t):
        return {"Gem": {"t": (0, 0.06 * math.sin(2 * math.pi * t / 2.0), 0), "r": (0, 180 * t, 0)}}
    m.clip("idle", 2.0, idle)
    return finish(m)


# ---------------------------------------------------------------- food and eggs
def carrot():
    m, p = simple("carrot")
    orange, green = srgb("#ee7a22"), srgb("#4f9a30")
    body = lathe([(0.0, 0.0), (0.012, 0.03), (0.022, 0.09), (0.028, 0.15), (0.025, 0.17), (0.0, 0.175)], 7)
    body.uvs = None

    def col(q, n):
        return mix(orange, srgb("#c85a14"), 0.5 + 0.5 * math.sin(q[1] * 90))
    leaves = []
    for i in range(3):
        leaves.append(cone(3, 0.008, 0.11).rot(-20, i * 120, 0).move(0, 0.165, 0))
    parts = [(body, col)] + [(l, green) for l in leaves]
    for sh, c in parts:
        sh.rot(0, 0, -80).move(0.0, 0.03, 0.0)
        p.add_shape(sh, c)
    return finish(m)


def berries():
    rng = random.Random(590)
    m, p = simple("berries")
    for i in range(6):
        a = math.radians(i * 60 + rng.uniform(-10, 10))
        r = 0.035 if i else 0.0
        y = 0.025 + (0.03 if i == 0 else 0.0)
        p.add_shape(sphere(6, 4, 0.025).move(r * math.sin(a), y, r * math.cos(a)),
                    srgb("#7a2a8a") if i % 2 else srgb("#b0263a"))
    m.material("leaf", double_sided=True)
    lf = Shape([(0, 0.07, 0), (0.03, 0.09, 0.02), (0.07, 0.085, 0.0), (0.03, 0.08, -0.02)], [(0, 1, 2), (0, 2, 3)])
    m.part(m.root, "leaf").add_shape(lf, LEAF)
    return finish(m)


def apple():
    m, p = simple("apple")
    prof = [(0.0, 0.005), (0.03, 0.0), (0.05, 0.03), (0.052, 0.06), (0.04, 0.085), (0.012, 0.09), (0.0, 0.082)]
    sh = lathe(prof, 9)
    sh.uvs = None
    p.add_shape(sh, lambda q, n: mix(srgb("#b8202a"), srgb("#e0503a"), max(0.0, n[0]) * 0.8 + 0.1))
    p.add_shape(cylinder(3, 0.004, 0.003, 0.035, 0.08).rot(0, 0, 10), srgb("#5a3b22"))
    m.material("leaf", double_sided=True)
    lf = Shape([(0.0, 0.1, 0), (0.02, 0.115, 0.012), (0.05, 0.11, 0.0), (0.02, 0.105, -0.012)], [(0, 1, 2), (0, 2, 3)])
    m.part(m.root, "leaf").add_shape(lf, LEAF)
    return finish(m)


def egg_shape(scale=1.0):
    prof = [(0.0, 0.0), (0.022, 0.006), (0.03, 0.022), (0.028, 0.042), (0.018, 0.058), (0.0, 0.065)]
    sh = lathe([(r * scale, y * scale) for r, y in prof], 8)
    sh.uvs = None
    return sh


def egg():
    m, p = simple("egg")
    p.add_shape(egg_shape(), grad_y(srgb("#e9dcc0"), srgb("#fbf6ea"), 0, 0.065))
    return finish(m)


def nest():
    rng = random.Random(600)
    m, p = simple("nest")
    straw, straw_d = srgb("#b08a4e"), srgb("#7a5a30")
    sh = lathe([(0.12, 0.0), (0.2, 0.04), (0.22, 0.09), (0.17, 0.1), (0.14, 0.06), (0.0, 0.04)], 12)
    sh.uvs = None
    sh.jitter(rng, 0.012)
    p.add_shape(sh, lambda q, n: mix(straw_d, straw, 0.5 + 0.5 * math.sin(q[0] * 60 + q[2] * 45)))
    for i in range(3):
        a = math.radians(i * 120 + 20)
        e = egg_shape(0.9).rot(70, math.degrees(a), 0).move(0.05 * math.sin(a), 0.06, 0.05 * math.cos(a))
        p.add_shape(e, srgb("#f3ead6"))
    return finish(m)


def build():
    items = [tree_broadleaf(), tree_jungle(), tree_palm(), bush(0), bush(1), grass_tuft(), flowers(),
             rock(0), rock(1), rock(2), mushroom(), log(), water(), burrow(), cave(), footprint(),
             checkpoint(), carrot(), berries(), apple(), egg(), nest()]
    # Far versions of the scenery the scatter spreads; the renderer swaps them in by distance.
    items += [tree_broadleaf(True), tree_jungle(True), tree_palm(True), bush(0, True), bush(1, True),
              rock(0, True), rock(1, True), rock(2, True)]
    return {m.name: m for m in items}
