"""Animals built from rigid parts: rabbit, rabbit kid, scorpion, chicken and their death bodies."""
import math

from btgen import vec as V
from btgen.glb import Model, Node, FPS
from btgen.mesh import sphere, lathe, tube, cone, cylinder, icosphere, box, srgb, mix

TAU = 2 * math.pi


def S(x):
    return math.sin(x)


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def seg(t, a, b):
    """0 before a, 1 after b, eased in between."""
    return ease((t - a) / (b - a)) if b > a else float(t >= a)


def lerpd(a, b, t):
    return {k: a.get(k, 0.0) + (b.get(k, 0.0) - a.get(k, 0.0)) * t for k in set(a) | set(b)}


WHITE = (1.0, 1.0, 1.0, 1.0)
# Eyeshine: an eye's own light, which the renderer shows only as far as it is dark.
EYE_SHINE = (0.62, 0.5, 0.26)


# =====================================================================  rabbit
def full_pose(p, nodes):
    """Every node keyed in a pose, so a clip never leaves a part in another clip's pose."""
    for n in nodes:
        p.setdefault(n, {})
        p[n].setdefault("t", (0.0, 0.0, 0.0))
        p[n].setdefault("r", (0.0, 0.0, 0.0))
    return p


def rabbit_model(name, skin_png, kid=False, grow=0.0):
    """Adult or kid rabbit, nose to +Z. Fur parts share one textured material so a
    skin swap recolours the whole animal; eyes, nose, teeth and inner ears are vertex colours.
    A kid's `grow` (0 newborn .. 1) moves its proportions towards the adult's at the kid's size."""
    k = dict(body=(0.12, 0.11, 0.19), body_y=0.17, head=(0.085, 0.08, 0.095), head_at=(0, 0.085, 0.15),
             ear=(0.026, 0.115, 0.012), ear_y=0.1, leg_s=1.0, eye=0.017, tail=0.04, scale=1.0)
    if kid:
        adult = dict(k)
        k.update(body=(0.12, 0.115, 0.14), head=(0.1, 0.095, 0.1), head_at=(0, 0.09, 0.12),
                 ear=(0.028, 0.08, 0.013), ear_y=0.07, leg_s=0.85, eye=0.024, tail=0.045, scale=0.62)
        for key in ("body", "head", "head_at", "ear", "ear_y", "leg_s", "eye", "tail"):
            a, b = k[key], adult[key]
            k[key] = (tuple(x + (y - x) * grow for x, y in zip(a, b)) if isinstance(a, tuple)
                      else a + (b - a) * grow)
    m = Model(name, Node(name.capitalize() if not kid else "RabbitKid"))
    m.material("fur", texture=skin_png)
    m.material("vc")
    m.material("eye", emissive=EYE_SHINE)
    sc = k["scale"]
    root = m.root
    bx, by, bz = (x * sc for x in k["body"])
    body = root.add(Node("Body", t=(0, k["body_y"] * sc, 0)))

    fur_b = m.part(body, "fur", True)
    sh = sphere(12, 8).scale(bx, by, bz)
    # fuller haunches, narrower chest
    sh.map(lambda p: (p[0] * (1.08 if p[2] < 0 else 1 - 0.25 * p[2] / bz),
                      p[1] * (1.05 if p[2] < 0 else 1 - 0.1 * p[2] / bz), p[2]))
    fur_b.add_shape(sh, WHITE)

    # head
    hx, hy, hz = (x * sc for x in k["head"])
    ha = tuple(x * sc for x in k["head_at"])
    head = body.add(Node("Head", t=ha))
    fur_h = m.part(head, "fur", True)
    fur_h.add_shape(sphere(10, 7).scale(hx, hy, hz).move(0, 0.02 * sc, 0.04 * sc), WHITE)
    # muzzle
    fur_h.add_shape(sphere(8, 5).scale(hx * 0.62, hy * 0.55, hz * 0.5).move(0, -0.008 * sc, 0.1 * sc), WHITE)
    det = m.part(head, "vc")
    eye_c = srgb("#1b1410")
    er = k["eye"] * sc
    for sx in (-1, 1):
        m.part(head, "eye").add_shape(sphere(6, 4, er).move(sx * hx * 0.68, 0.035 * sc, 0.085 * sc), eye_c)
        det.add_shape(sphere(4, 2, er * 0.35).move(sx * hx * 0.74, 0.043 * sc, 0.095 * sc + er * 0.6),
                      srgb("#ffffff"))
    det.add_shape(sphere(6, 3).scale(0.016 * sc, 0.011 * sc, 0.01 * sc).move(0, 0.004 * sc, 0.146 * sc),
                  srgb("#e58a9a"))
    det.add_shape(box(0.018 * sc, 0.016 * sc, 0.006 * sc, 0, -0.03 * sc, 0.135 * sc), srgb("#fbf6ea"))

    # ears: pivots at the crown, splayed a little, inner side faces forward
    ex, ey, ez = (x * sc for x in k["ear"])
    for side, nm in ((1, "Ear_L"), (-1, "Ear_R")):
        ear = head.add(Node(nm, t=(side * 0.032 * sc, 0.075 * sc, 0.02 * sc),
                            r=V.quat_euler(-12, 0, -side * 12)))
        m.part(ear, "fur", True).add_shape(sphere(8, 6).scale(ex, ey, ez).move(0, k["ear_y"] * sc, 0), WHITE)
        m.part(ear, "vc").add_shape(
            sphere(6, 5).scale(ex * 0.6, ey * 0.78, ez * 0.5).move(0, k["ear_y"] * sc * 1.02, ez * 0.62),
            srgb("#e9a3ab"))

    ls = k["leg_s"] * sc
    hip_y = 0.0 - 0.02 * sc
    # hind legs: big thigh plus long flat foot
    for side, nm in ((1, "Leg_BL"), (-1, "Leg_BR")):
        leg = body.add(Node(nm, t=(side * bx * 0.72, hip_y, -bz * 0.45)))
        f = m.part(leg, "fur", True)
        drop = k["body_y"] * sc + hip_y  # hip height above the ground
        f.add_shape(sphere(8, 5).scale(0.048 * sc, drop * 0.5, 0.085 * ls).move(0, -drop * 0.42, 0), WHITE)
        f.add_shape(sphere(6, 4).scale(0.028 * sc, 0.02 * ls, 0.075 * ls)
                    .move(0, -drop + 0.02 * ls, 0.035 * ls), WHITE)
    # front legs: slim columns with round paws
    for side, nm in ((1, "Leg_FL"), (-1, "Leg_FR")):
        top = -0.01 * sc
        leg = body.add(Node(nm, t=(side * bx * 0.5, top, bz * 0.55)))
        f = m.part(leg, "fur", True)
        drop = k["body_y"] * sc + top
        f.add_shape(lathe([(0.018 * ls, -drop + 0.02 * ls), (0.022 * ls, -drop * 0.3), (0.028 * sc, 0.01 * sc)], 6),
                    WHITE)
        f.add_shape(sphere(6, 4).scale(0.022 * ls, 0.018 * ls, 0.028 * ls).move(0, -drop + 0.018 * ls, 0.01 * ls),
                    WHITE)
    tail = body.add(Node("Tail", t=(0, 0.035 * sc, -bz * 0.98)))
    m.part(tail, "vc").add_shape(icosphere(1, k["tail"] * sc), srgb("#fbf8f1"))
    m.ground()
    add_rabbit_clips(m, kid)
    return m


def rabbit_die_pose(t, d=1.2, kid=False):
    a = seg(t, 0.0, d * 0.55)
    b = seg(t, d * 0.45, d)
    rise = 0.02 * S(math.pi * min(1.0, t / (d * 0.5)))
    drop = -0.037 * b * (0.62 if kid else 1.0)
    return {
        "Body": {"t": (0.0, rise + drop, 0.0), "r": (-10 * a + 8 * b, 0, 92 * b)},
        "Head": {"r": (25 * b, 0, -15 * b)},
        "Ear_L": {"r": (35 * b, 0, 20 * b)}, "Ear_R": {"r": (40 * b, 0, -10 * b)},
        "Leg_FL": {"r": (-40 * b, 0, 0)}, "Leg_FR": {"r": (-25 * b, 0, 0)},
        "Leg_BL": {"r": (45 * b, 0, 0)}, "Leg_BR": {"r": (30 * b, 0, 0)},
        "Tail": {"r": (0, 0, 0)},
    }


def add_rabbit_clips(m, kid):
    sc = 0.62 if kid else 1.0
    nodes = ["Body", "Head", "Ear_L", "Ear_R", "Leg_FL", "Leg_FR", "Leg_BL", "Leg_BR", "Tail"]

    def full(p):
        return full_pose(p, nodes)

    def idle(t):
        d = 2.4
        ph = TAU * t / d
        twitch = max(0.0, S(TAU * (t / d) * 3)) ** 8 if t > d * 0.55 else 0.0
        return full({
            "Body": {"t": (0, 0.003 * sc * S(ph * 2), 0)},
            "Head": {"r": (3 * S(ph), 6 * S(ph + 1), 0)},
            "Ear_L": {"r": (4 * S(ph + 0.5) - 18 * twitch, 0, 0)},
            "Ear_R": {"r": (4 * S(ph + 0.9), 0, 0)},
            "Tail": {"r": (0, 10 * S(ph * 3), 0)},
        })

    def hop(t, d, lift, amp):
        ph = TAU * t / d
        up = max(0.0, S(ph))
        return full({
            "Body": {"t": (0, lift * up * sc, 0), "r": (-8 * amp * S(ph), 0, 0)},
            "Head": {"r": (6 * amp * S(ph), 0, 0)},
            "Ear_L": {"r": (14 * amp * S(ph - 1.2), 0, 0)},
            "Ear_R": {"r": (14 * amp * S(ph - 1.0), 0, 0)},
            "Leg_BL": {"r": (38 * amp * S(ph), 0, 0)}, "Leg_BR": {"r": (38 * amp * S(ph + 0.25), 0, 0)},
            "Leg_FL": {"r": (-32 * amp * S(ph + 1.4), 0, 0)}, "Leg_FR": {"r": (-32 * amp * S(ph + 1.6), 0, 0)},
            "Tail": {"r": (10 * S(ph), 0, 0)},
        })

    def jump(t):
        d = 0.9
        crouch = seg(t, 0, 0.18) * (1 - seg(t, 0.18, 0.3))
        stretch = seg(t, 0.2, 0.35) * (1 - seg(t, 0.5, 0.7))
        land = seg(t, 0.7, 0.78) * (1 - seg(t, 0.78, d))
        return full({
            "Body": {"t": (0, (-0.03 * crouch + 0.02 * stretch - 0.02 * land) * sc, 0),
                     "r": (8 * crouch - 18 * stretch + 6 * land, 0, 0)},
            "Head": {"r": (-6 * crouch + 12 * stretch, 0, 0)},
            "Ear_L": {"r": (40 * stretch - 10 * land, 0, 0)}, "Ear_R": {"r": (40 * stretch - 10 * land, 0, 0)},
            "Leg_BL": {"r": (-20 * crouch + 60 * stretch, 0, 0)}, "Leg_BR": {"r": (-20 * crouch + 60 * stretch, 0, 0)},
            "Leg_FL": {"r": (-45 * stretch + 15 * land, 0, 0)}, "Leg_FR": {"r": (-45 * stretch + 15 * land, 0, 0)},
        })

    def die(t):
        return full(rabbit_die_pose(t, 1.2, kid))

    def attack(t):
        d = 0.5
        wind = seg(t, 0, 0.15) * (1 - seg(t, 0.15, 0.25))
        strike = seg(t, 0.15, 0.25) * (1 - seg(t, 0.3, d))
        return full({
            "Body": {"t": (0, 0.01 * strike * sc, (-0.02 * wind + 0.06 * strike) * sc),
                     "r": (-6 * wind + 10 * strike, 0, 0)},
            "Head": {"r": (-15 * wind + 25 * strike, 0, 0)},
            "Ear_L": {"r": (-30 * strike, 0, 0)}, "Ear_R": {"r": (-30 * strike, 0, 0)},
            "Leg_BL": {"r": (-15 * wind + 35 * strike, 0, 0)}, "Leg_BR": {"r": (-15 * wind + 35 * strike, 0, 0)},
            "Leg_FL": {"r": (-35 * strike, 0, 0)}, "Leg_FR": {"r": (-30 * strike, 0, 0)},
        })

    def eat(t):
        d = 1.6
        down = seg(t, 0, 0.25) * (1 - seg(t, d - 0.25, d))
        chew = S(TAU * t * 5) * down
        return full({
            "Body": {"r": (8 * down, 0, 0)},
            "Head": {"r": (38 * down + 4 * chew, 0, 0)},
            "Ear_L": {"r": (6 * chew, 0, 0)}, "Ear_R": {"r": (-6 * chew, 0, 0)},
            "Leg_FL": {"r": (-8 * down, 0, 0)}, "Leg_FR": {"r": (-8 * down, 0, 0)},
        })

    def drink(t):
        d = 2.0
        down = seg(t, 0, 0.35) * (1 - seg(t, d - 0.35, d))
        lap = max(0.0, S(TAU * t * 3)) * down
        return full({
            "Body": {"t": (0, -0.012 * down * sc, 0), "r": (14 * down, 0, 0)},
            "Head": {"r": (44 * down + 6 * lap, 0, 0)},
            "Ear_L": {"r": (-10 * down, 0, 0)}, "Ear_R": {"r": (-10 * down, 0, 0)},
            "Leg_FL": {"r": (-14 * down, 0, 0)}, "Leg_FR": {"r": (-14 * down, 0, 0)},
            "Leg_BL": {"r": (-10 * down, 0, 0)}, "Leg_BR": {"r": (-10 * down, 0, 0)},
        })

    m.clip("idle", 2.4, idle)
    m.clip("walk", 0.6, lambda t: hop(t, 0.6, 0.03, 0.8))
    m.clip("run", 0.4, lambda t: hop(t, 0.4, 0.07, 1.25))
    m.clip("jump", 0.9, jump, loop=False)
    m.clip("die", 1.2, die, loop=False)
    m.clip("attack", 0.5, attack, loop=False)
    m.clip("eat", 1.6, eat)
    m.clip("drink", 2.0, drink)


def bake_final(m, clip_name, new_name=None, keep=None):
    """Make the end pose of a clip the model's rest pose (for death bodies) and keep only
    that clip, re-expressed relative to the new rest so it still plays from standing."""
    clip = next(c for c in m.clips if c.name == clip_name)
    # sample the clip on the key grid now: its ground correction reads the rest pose,
    # which is about to change
    keys = max(2, int(round(clip.duration * FPS)) + 1)
    cache = {}
    for i in range(keys):
        t = clip.duration * i / (keys - 1)
        cache[round(t, 9)] = clip.pose(t)
    end = cache[round(clip.duration, 9)]
    finals = {}
    for n in m.root.walk():
        if n.name in end:
            old = (n.t, n.r, n.s)
            t, r, s = m.node_pose(n, end)
            finals[n.name] = (old, (t, r, s))
            n.t, n.r, n.s = t, r, s
    def f(t):
        return cache[round(t, 9)]

    def rel(t):
        return _rel(t)

    def _rel(t):
        out = {}
        for nm, ch in f(t).items():
            (ot, orr, os_), (nt, nr, ns) = finals[nm]
            tt = V.add(ot, ch.get("t", (0, 0, 0)))
            q = ch.get("r", (0, 0, 0))
            q = V.quat_euler(*q) if len(q) == 3 else q
            rr = V.quat_mul(orr, q)
            inv = (-nr[0], -nr[1], -nr[2], nr[3])
            o = {"t": V.sub(tt, nt), "r": V.quat_mul(inv, rr)}
            if "s" in ch:
                o["s"] = tuple(a * b / c for a, b, c in zip(os_, ch["s"], ns))
            out[nm] = o
        return out
    # settle the end pose exactly on the ground, easing that correction in over the clip
    lo, _ = m.bounds()
    dy = -lo[1]
    tops = {c.name for c in m.root.children}
    for c in m.root.children:
        c.t = (c.t[0], c.t[1] + dy, c.t[2])

    def rel_grounded(t):
        out = rel(t)
        k = ease(t / clip.duration) - 1.0
        for nm in tops:
            if nm in out:
                o = out[nm]["t"]
                out[nm]["t"] = (o[0], o[1] + dy * k, o[2])
        return out
    m.clips = []
    m.clip(new_name or clip_name, clip.duration, rel_grounded, loop=False, scaled=False)
    return m


# =====================================================================  scorpion
def scorpion_model(name="scorpion", far=False, tiny=False):
    """far: the crowd's version past a few metres, the same nodes (so the same clips pose it) in a
    quarter of the triangles: coarser rings and eyes, three-sided arms without caps, straight legs, one finger a claw.
    tiny (with far): the crowd's version in the distance, half of that again: two shell plates, the front and back
    legs of each side, straight arms, three-sided tail balls, a bare sting, no jaws."""
    far = far or tiny
    m = Model(name, Node("Scorpion"))
    m.material("vc")
    m.material("eye", emissive=(0.55, 0.16, 0.08))
    dark, shell, amber, claw_c = srgb("#3a2619"), srgb("#5a3a22"), srgb("#b0722f"), srgb("#7a3a1f")
    root = m.root
    body = root.add(Node("Body", t=(0, 0.055, 0)))
    ring = 3 if far else 4  # sides of the legs' and arms' tubes
    caps = not far

    def shell_col(p, n):
        return mix(shell, amber, max(0.0, n[1]) ** 2 * 0.6) if n[1] > 0 else dark

    def ball(segs, rings):
        return sphere(max(4, segs - 2), max(2, rings - 2)) if far else sphere(segs, rings)
    b = m.part(body, "vc")
    if tiny:
        b.add_shape(sphere(4, 2).scale(0.05, 0.024, 0.075).move(0, 0.0, 0.035), shell_col)
        b.add_shape(sphere(4, 2).scale(0.046, 0.021, 0.055).move(0, 0.002, -0.05), shell_col)
    else:
        b.add_shape(ball(8, 5).scale(0.05, 0.022, 0.055).move(0, 0.0, 0.05), shell_col)
        for i, (w, z) in enumerate(((0.052, -0.005), (0.048, -0.045), (0.042, -0.08))):
            b.add_shape(ball(8, 4).scale(w, 0.022 - i * 0.002, 0.03).move(0, 0.002, z), shell_col)
    # Far off the eyes are coarser and a little larger, so they still catch the light at night.
    for sx in (-1, 1):
        eye = sphere(3, 2, 0.009) if far else sphere(4, 3, 0.007)
        m.part(body, "eye").add_shape(eye.move(sx * 0.012, 0.02, 0.085), srgb("#e0402a"))
    # legs: four a side, upper segment up and out, lower to the ground
    for side, sn in ((1, "L"), (-1, "R")):
        for i, z in enumerate((0.06, 0.035, 0.005, -0.025)):
            yaw = (35 - i * 22) * side
            leg = body.add(Node("Leg_%s%d" % (sn, i + 1), t=(side * 0.04, -0.004, z), r=V.quat_euler(0, yaw, 0)))
            reach = 0.09 + 0.012 * i
            pts = [(0, 0, 0), (side * reach * 0.45, 0.03, 0), (side * reach, -0.052, 0)]
            radii = [0.009, 0.007, 0.004]
            if far:  # hip to foot in one straight piece: the knee is a pixel or two at this range
                pts, radii = [pts[0], pts[2]], [radii[0], radii[2]]
            if tiny and i in (1, 2):
                continue  # four legs read as eight this far off; the node stays for the clips
            m.part(leg, "vc").add_shape(tube(pts, radii, ring, caps, caps), mix(dark, amber, 0.25))
    # pincers: arm plus claw with a moving finger
    for side, sn in ((1, "L"), (-1, "R")):
        arm = body.add(Node("Arm_" + sn, t=(side * 0.03, 0.0, 0.09)))
        arm_pts, arm_radii = [(0, 0, 0), (side * 0.04, 0.01, 0.03), (side * 0.045, 0.012, 0.075)], [0.01, 0.009, 0.008]
        if tiny:  # shoulder to claw in one piece
            arm_pts, arm_radii = [arm_pts[0], arm_pts[2]], [arm_radii[0], arm_radii[2]]
        m.part(arm, "vc").add_shape(tube(arm_pts, arm_radii, ring + 1 - int(far), caps, caps), mix(shell, claw_c, 0.5))
        claw = arm.add(Node("Claw_" + sn, t=(side * 0.045, 0.012, 0.075)))
        cm = m.part(claw, "vc")
        cm.add_shape(ball(6, 4).scale(0.022, 0.015, 0.028).move(0, 0, 0.018), claw_c)
        if not far:
            cm.add_shape(cone(ring, 0.008, 0.04).rot(90, 0, 0).move(side * 0.01, 0, 0.035), claw_c)
        jaw = claw.add(Node("Jaw_" + sn, t=(-side * 0.008, 0, 0.035)))
        if tiny:
            continue
        m.part(jaw, "vc").add_shape(cone(ring, 0.007, 0.036).rot(90, 0, 0).move(-side * 0.004, 0, 0), claw_c)
    # tail: five segments curling up and over, stinger last
    parent = body
    ln = 0.04
    for i in range(5):
        t = (0, 0.01, -0.1) if i == 0 else (0, 0, -ln)
        node = parent.add(Node("Tail%d" % (i + 1), t=t, r=V.quat_euler(32 if i else 18, 0, 0)))
        w = 0.02 - i * 0.002
        seg = sphere(3, 2) if tiny else ball(6, 4)
        m.part(node, "vc").add_shape(seg.scale(w, w * 0.85, ln * 0.62).move(0, 0, -ln * 0.5), shell_col)
        parent = node
    sting = parent.add(Node("Stinger", t=(0, 0, -ln), r=V.quat_euler(40, 0, 0)))
    st = m.part(sting, "vc")
    if not tiny:
        st.add_shape(ball(6, 4).scale(0.016, 0.014, 0.02).move(0, 0, -0.014), srgb("#8a4a22"))
    st.add_shape(cone(ring + 1, 0.007, 0.03).rot(-90, 0, 0).rot(-30, 0, 0).move(0, -0.004, -0.028), srgb("#201410"))
    m.ground()
    add_scorpion_clips(m)
    return m


def scorpion_far(near, tiny=False):
    """The far (or tiny) version stands where the near one does: its parts hang at the near one's grounded offsets."""
    m = scorpion_model("scorpion_tiny" if tiny else "scorpion_far", far=True, tiny=tiny)
    m.root.children[0].t = near.root.children[0].t
    m.clips = []  # posed by the near version's clips, node for node
    return m


def add_scorpion_clips(m):
    legs = ["Leg_%s%d" % (s, i) for s in "LR" for i in range(1, 5)]
    tails = ["Tail%d" % i for i in range(1, 6)] + ["Stinger"]
    nodes = ["Body", "Arm_L", "Arm_R", "Claw_L", "Claw_R", "Jaw_L", "Jaw_R"] + legs + tails

    def full(p):
        return full_pose(p, nodes)

    def gait(t, d, swing, lift, bob):
        ph = TAU * t / d
        p = {"Body": {"t": (0, bob * abs(S(ph)), 0), "r": (0, 3 * S(ph), 0)}}
        for s in "LR":
            side = 1 if s == "L" else -1
            for i in range(1, 5):
                # alternating tetrapod: L1 L3 R2 R4 together
                phase = ph + (0 if (i + (s == "R")) % 2 else math.pi)
                up = max(0.0, S(phase))
                p["Leg_%s%d" % (s, i)] = {"r": (0, swing * math.cos(phase) * side, side * lift * up)}
        p["Arm_L"] = {"r": (0, 4 * S(ph), 0)}
        p["Arm_R"] = {"r": (0, -4 * S(ph), 0)}
        for j, n in enumerate(tails):
            p[n] = {"r": (2 * S(ph + j * 0.5), 3 * S(ph - j * 0.4), 0)}
        return full(p)

    def idle(t):
        d = 2.0
        ph = TAU * t / d
        p = {"Body": {"t": (0, 0.002 * S(ph), 0)}}
        for s, side in (("L", 1), ("R", -1)):
            p["Jaw_" + s] = {"r": (0, side * (12 + 12 * S(ph * 2 + side)), 0)}
            p["Arm_" + s] = {"r": (3 * S(ph), side * 5 * S(ph + 0.7), 0)}
        for j, n in enumerate(tails):
            p[n] = {"r": (3 * S(ph - j * 0.6), 4 * S(ph + j * 0.3), 0)}
        return full(p)

    def attack(t):
        d = 0.8
        coil = seg(t, 0, 0.25) * (1 - seg(t, 0.3, 0.4))
        strike = seg(t, 0.3, 0.4) * (1 - seg(t, 0.55, d))
        snap = seg(t, 0.05, 0.2) * (1 - seg(t, 0.25, 0.35))
        p = {"Body": {"t": (0, 0.005 * coil, 0.02 * strike - 0.01 * coil), "r": (-5 * coil + 6 * strike, 0, 0)}}
        for j, n in enumerate(tails):
            p[n] = {"r": (8 * coil - (10 if j < 3 else 16) * strike, 0, 0)}
        for s, side in (("L", 1), ("R", -1)):
            p["Arm_" + s] = {"r": (0, -side * 20 * snap + side * 10 * strike, 0)}
            p["Jaw_" + s] = {"r": (0, side * 35 * coil, 0)}
        return full(p)

    def die(t):
        return full(scorpion_die_pose(t))

    m.clip("idle", 2.0, idle)
    m.clip("walk", 0.6, lambda t: gait(t, 0.6, 14, 18, 0.004))
    m.clip("run", 0.32, lambda t: gait(t, 0.32, 20, 24, 0.006))
    m.clip("attack", 0.8, attack, loop=False)
    m.clip("die", 1.2, die, loop=False)


def scorpion_die_pose(t, d=1.2):
    a = seg(t, 0, d * 0.3)
    b = seg(t, d * 0.2, d)
    p = {"Body": {"t": (0, 0.01 * a - 0.03 * b, 0), "r": (0, 0, 6 * b)}}
    for s, side in (("L", 1), ("R", -1)):
        for i in range(1, 5):
            p["Leg_%s%d" % (s, i)] = {"r": (0, 0, side * (-15 * a + 70 * b))}
        p["Arm_" + s] = {"r": (10 * b, side * 25 * b, 0)}
        p["Jaw_" + s] = {"r": (0, side * 20 * b, 0)}
    tails = ["Tail%d" % i for i in range(1, 6)] + ["Stinger"]
    for j, n in enumerate(tails):
        p[n] = {"r": (-(30 if j < 5 else 20) * b + 6 * a, 4 * b, 0)}
    p["Tail1"]["r"] = (-28 * b, 4 * b, 0)
    return p


# =====================================================================  chicken
def chicken_model(name="chicken"):
    m = Model(name, Node("Chicken"))
    m.material("vc")
    m.material("eye", emissive=EYE_SHINE)
    rust, gold, dark_tail, cream = srgb("#b4552a"), srgb("#e0a042"), srgb("#27413a"), srgb("#e7d3a8")
    red, yellow = srgb("#d8322a"), srgb("#f2b532")
    root = m.root
    body = root.add(Node("Body", t=(0, 0.2, 0)))
    bm = m.part(body, "vc")

    def plumage(p, n):
        return mix(mix(cream, rust, 0.5 + p[1] * 8), gold, max(0.0, n[1]) * 0.35)
    bm.add_shape(sphere(10, 7).scale(0.1, 0.095, 0.13).rot(-12, 0, 0), plumage)
    # tail fan: three flattened feathers up and back
    for i, yaw in enumerate((-18, 0, 18)):
        f = sphere(6, 4).scale(0.02, 0.1, 0.045).rot(-35, yaw, 0).move(yaw * 0.0015, 0.07, -0.12)
        bm.add_shape(f, mix(dark_tail, srgb("#3f6b52"), i * 0.3))
    # neck
    bm.add_shape(lathe([(0.055, 0.02), (0.04, 0.09), (0.0, 0.12)], 8).move(0, 0.0, 0.08), plumage)
    head = body.add(Node("Head", t=(0, 0.12, 0.1)))
    hm = m.part(head, "vc")
    hm.add_shape(sphere(8, 6).scale(0.045, 0.05, 0.05).move(0, 0.02, 0.01), mix(rust, gold, 0.4))
    hm.add_shape(cone(5, 0.015, 0.045).rot(90, 0, 0).move(0, 0.012, 0.045), yellow)
    for i, (z, r) in enumerate(((-0.015, 0.014), (0.005, 0.018), (0.025, 0.015))):
        hm.add_shape(sphere(5, 3).scale(0.008, r, r).move(0, 0.072, z), red)
    hm.add_shape(sphere(5, 3).scale(0.008, 0.02, 0.012).move(0, -0.012, 0.05), red)
    for sx in (-1, 1):
        m.part(head, "eye").add_shape(sphere(5, 3, 0.008).move(sx * 0.038, 0.03, 0.03), srgb("#15100c"))
    for side, nm in ((1, "Wing_L"), (-1, "Wing_R")):
        w = body.add(Node(nm, t=(side * 0.09, 0.03, 0.02)))
        m.part(w, "vc").add_shape(sphere(6, 4).scale(0.02, 0.06, 0.1).rot(-15, 0, side * 8).move(side * 0.005, -0.03, -0.03),
                                  mix(rust, srgb("#7a3419"), 0.5))
    for side, nm in ((1, "Leg_L"), (-1, "Leg_R")):
        leg = body.add(Node(nm, t=(side * 0.04, -0.07, 0.0)))
        lm = m.part(leg, "vc")
        lm.add_shape(sphere(6, 3).scale(0.03, 0.03, 0.04), plumage)
        lm.add_shape(cylinder(4, 0.008, 0.008, 0.13, -0.13), yellow)
        for yaw in (-30, 0, 30):
            lm.add_shape(box(0.008, 0.007, 0.045, 0, -0.127, 0.02).rot(0, yaw, 0), yellow)
        lm.add_shape(box(0.007, 0.007, 0.025, 0, -0.127, -0.012), yellow)
    m.ground()
    add_chicken_clips(m)
    m.scale_all(0.8)  # a bantam: small enough for a rabbit to take on
    return m


def chicken_die_pose(t, d=1.0):
    a = seg(t, 0, d * 0.3) * (1 - seg(t, d * 0.3, d * 0.6))
    b = seg(t, d * 0.25, d)
    return {
        "Body": {"t": (0, 0.03 * a - 0.095 * b, 0), "r": (0, 0, 88 * b)},
        "Head": {"r": (30 * b, 0, -20 * b)},
        "Wing_L": {"r": (0, 0, 60 * a - 10 * b)}, "Wing_R": {"r": (0, 0, -60 * a + 30 * b)},
        "Leg_L": {"r": (-40 * b, 0, 0)}, "Leg_R": {"r": (-20 * b, 0, 0)},
    }


def add_chicken_clips(m):
    nodes = ["Body", "Head", "Wing_L", "Wing_R", "Leg_L", "Leg_R"]

    def full(p):
        return full_pose(p, nodes)

    def idle(t):
        d = 2.4
        peck = 0.0
        for c in (0.9, 1.25):
            peck = max(peck, S(math.pi * min(1, max(0, (t - c) / 0.3))))
        look = S(TAU * t / d)
        return full({"Body": {"r": (18 * peck, 0, 0)},
                     "Head": {"t": (0, 0, 0), "r": (45 * peck, 25 * look * (1 - peck), 0)}})

    def walk(t, d, amp, flap):
        ph = TAU * t / d
        return full({
            "Body": {"t": (0, 0.008 * abs(S(ph)) * amp, 0), "r": (4 * amp, 0, 4 * S(ph))},
            "Head": {"t": (0, 0, 0.02 * S(ph * 2)), "r": (-5 * S(ph * 2), 0, 0)},
            "Leg_L": {"r": (-32 * amp * S(ph), 0, 0)}, "Leg_R": {"r": (32 * amp * S(ph), 0, 0)},
            "Wing_L": {"r": (0, 0, flap * (0.5 + 0.5 * S(ph * 3)))},
            "Wing_R": {"r": (0, 0, -flap * (0.5 + 0.5 * S(ph * 3)))},
        })

    m.clip("idle", 2.4, idle)
    m.clip("walk", 0.7, lambda t: walk(t, 0.7, 1.0, 4))
    m.clip("run", 0.36, lambda t: walk(t, 0.36, 1.5, 55))
    m.clip("die", 1.0, lambda t: full(chicken_die_pose(t)), loop=False)


def build(skins):
    out = {}
    out["rabbit"] = rabbit_model("rabbit", skins[0])
    out["rabbit_kid"] = rabbit_model("rabbit_kid", skins[0], kid=True)
    # The kids' later stages: a smaller head, longer ears and legs.
    out["rabbit_kid_young"] = rabbit_model("rabbit_kid_young", skins[0], kid=True, grow=0.45)
    out["rabbit_kid_grown"] = rabbit_model("rabbit_kid_grown", skins[0], kid=True, grow=0.8)
    out["rabbit_dead"] = bake_final(rabbit_model("rabbit_dead", skins[0]), "die")
    out["scorpion"] = scorpion_model()
    out["scorpion_far"] = scorpion_far(out["scorpion"])
    out["scorpion_tiny"] = scorpion_far(out["scorpion"], tiny=True)
    out["scorpion_dead"] = bake_final(scorpion_model("scorpion_dead"), "die", "Scorpion_die")
    out["chicken"] = chicken_model()
    out["chicken_dead"] = bake_final(chicken_model("chicken_dead"), "die")
    return out
