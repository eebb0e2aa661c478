"""UI sprites: buttons, panel, bars, joystick, stars, coin, lock, icons, logo badge.

Icons are drawn as signed distance shapes in a 128 x 128 space. Action icons are white
glyphs with a soft shadow (they sit on the round button); level icons are round badges
in a theme colour with the same glyph style on top.
"""
import json
import math
import os

from btgen.raster2d import (Canvas, hexc, circle, rbox, capsule, polyline, polygon, union, subtract,
                            intersect, ring, offset, shifted, star_pts)

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "ui")

WHITE = hexc("#fffaf0")
CREAM = hexc("#fff2d6")
GREEN, GREEN_D, GREEN_L = hexc("#5aa83c"), hexc("#2f6b2a"), hexc("#8fd05a")
BROWN, BROWN_D = hexc("#9a6434"), hexc("#5a3a1e")
GOLD, GOLD_D, GOLD_L = hexc("#f5b82e"), hexc("#b87a14"), hexc("#ffe27a")
DARK = hexc("#2a2018")


def vgrad(top, bottom, y0, y1):
    """Brightness factor that runs from top to bottom (for a soft bevel)."""
    return lambda x, y: top + (bottom - top) * max(0.0, min(1.0, (y - y0) / (y1 - y0)))


# ------------------------------------------------------------------ glyphs (white shapes)
def g_carrot():
    body = polygon([(40, 92), (78, 40), (92, 54)])
    body = union(body, circle(85, 47, 10))
    leaves = union(capsule(88, 40, 98, 18, 5), capsule(90, 42, 112, 30, 5), capsule(86, 40, 80, 20, 4))
    return union(body, leaves)


def g_drop():
    return union(circle(64, 78, 26), polygon([(64, 18), (40, 68), (88, 68)]))


def g_claw():
    outer = circle(64, 66, 38)
    cut = circle(78, 58, 26)
    jaw = subtract(outer, cut)
    jaw = subtract(jaw, polygon([(64, 66), (128, 30), (128, 100)]))
    finger = subtract(circle(82, 74, 18), circle(90, 66, 12))
    return union(jaw, finger, capsule(40, 96, 26, 112, 9))


def g_heart():
    return union(circle(48, 52, 21), circle(80, 52, 21), polygon([(29, 60), (99, 60), (64, 100)]))


def g_home_burrow():
    mound = intersect(circle(64, 96, 52), rbox(64, 72, 60, 28, 2))
    door = intersect(circle(64, 96, 20), rbox(64, 86, 24, 14, 1))
    return subtract(mound, door)


def g_rabbit_head(cx, cy, s):
    head = circle(cx, cy, 20 * s)
    ears = union(capsule(cx - 9 * s, cy - 14 * s, cx - 14 * s, cy - 44 * s, 7 * s),
                 capsule(cx + 9 * s, cy - 14 * s, cx + 14 * s, cy - 44 * s, 7 * s))
    return union(head, ears)


def g_kids():
    return union(g_rabbit_head(50, 74, 1.0), g_rabbit_head(92, 88, 0.62))


def g_bird_track():
    return union(capsule(64, 104, 64, 60, 6), capsule(64, 64, 38, 30, 6), capsule(64, 64, 90, 30, 6),
                 capsule(64, 64, 64, 22, 6), capsule(64, 96, 64, 112, 5))


def g_paw():
    pad = union(circle(64, 80, 20), circle(52, 90, 14), circle(76, 90, 14))
    toes = union(circle(36, 56, 10), circle(54, 40, 10), circle(74, 40, 10), circle(92, 56, 10))
    return union(pad, toes)


def g_moon():
    m = subtract(circle(58, 66, 36), circle(76, 54, 30))
    return union(m, polygon(star_pts(94, 36, 12, 5, 4)), polygon(star_pts(100, 82, 8, 3, 4)))


def g_bolt():
    return polygon([(72, 14), (34, 72), (60, 72), (50, 114), (94, 52), (68, 52), (82, 14)])


def g_berries():
    b = union(circle(46, 80, 17), circle(82, 80, 17), circle(64, 54, 17))
    return union(b, capsule(64, 36, 78, 20, 5), polygon([(70, 26), (100, 14), (92, 34)]))


def g_cave():
    rockf = union(circle(64, 80, 46), rbox(64, 96, 56, 16, 4))
    rockf = intersect(rockf, rbox(64, 72, 60, 40, 0))
    mouth = union(circle(64, 84, 20), rbox(64, 100, 20, 16, 0))
    return subtract(rockf, mouth)


def g_sun():
    rays = [capsule(64 + 30 * math.cos(a), 64 + 30 * math.sin(a), 64 + 46 * math.cos(a), 64 + 46 * math.sin(a), 5)
            for a in (i * math.pi / 4 for i in range(8))]
    return union(circle(64, 64, 22), *rays)


def g_tree():
    return union(polygon([(64, 14), (30, 62), (98, 62)]), polygon([(64, 36), (22, 92), (106, 92)]),
                 rbox(64, 104, 9, 14, 2))


def g_crown():
    base = polygon([(24, 94), (20, 40), (44, 66), (64, 30), (84, 66), (108, 40), (104, 94)])
    return union(base, rbox(64, 102, 40, 7, 3), circle(20, 38, 7), circle(64, 28, 7), circle(108, 38, 7))


def g_jump():
    arrow = union(polygon([(64, 14), (28, 54), (100, 54)]), rbox(64, 66, 14, 20, 3))
    return union(arrow, rbox(64, 104, 40, 6, 6))


def g_sprint():
    a = polygon([(30, 28), (62, 64), (30, 100), (18, 88), (40, 64), (18, 40)])
    b = shifted(a, 40, 0)
    return union(a, b)


def g_bite():
    # Open jaws seen from the front: a thick upper and lower jaw, few big teeth, a clear gap between,
    # so that the picture still reads at 50 pixels.
    upper = intersect(subtract(circle(64, 70, 52), circle(64, 82, 42)), rbox(64, 30, 64, 32, 0))
    lower = intersect(subtract(circle(64, 56, 52), circle(64, 44, 42)), rbox(64, 100, 64, 28, 0))
    teeth_u = union(*[polygon([(x - 12, 36), (x + 12, 36), (x, 66)]) for x in (40, 64, 88)])
    teeth_l = union(*[polygon([(x - 12, 96), (x + 12, 96), (x, 76)]) for x in (52, 76)])
    return union(upper, lower, teeth_u, teeth_l)


def g_eat():
    apple = union(circle(50, 70, 30), circle(78, 70, 30))
    apple = subtract(apple, circle(110, 56, 16))
    return union(apple, capsule(64, 40, 70, 18, 5), polygon([(70, 30), (96, 16), (90, 36)]))


def g_pause():
    return union(rbox(46, 64, 12, 38, 5), rbox(82, 64, 12, 38, 5))


def g_settings():
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        ca, sa = math.cos(a), math.sin(a)
        pts = []
        for (u, v) in ((-9, 30), (9, 30), (7, 48), (-7, 48)):
            pts.append((64 + u * ca - v * sa, 64 + u * sa + v * ca))
        teeth.append(polygon(pts))
    return subtract(union(circle(64, 64, 34), *teeth), circle(64, 64, 14))


def g_home():
    roof = polygon([(64, 16), (14, 60), (114, 60)])
    body = rbox(64, 82, 36, 30, 3)
    return subtract(union(roof, body), rbox(64, 96, 11, 17, 3))


def g_restart():
    arc = ring(circle(64, 66, 32), 8)
    arc = subtract(arc, polygon([(64, 66), (64, 0), (128, 0), (128, 40)]))
    head = polygon([(72, 16), (72, 52), (100, 34)])
    return union(arc, head)


def g_next():
    return union(polygon([(30, 24), (86, 64), (30, 104)]), rbox(96, 64, 8, 40, 3))


def g_skip():
    # Hopping over a hurdle to what lies beyond it: the level is passed by, not ended.
    arc = intersect(ring(circle(62, 92, 44), 9), rbox(62, 46, 62, 46, 0))
    arc = subtract(arc, rbox(118, 80, 16, 40, 0))
    head = polygon([(94, 84), (120, 84), (107, 110)])
    hurdle = union(rbox(62, 100, 7, 16, 2), rbox(62, 84, 16, 4, 2))
    return union(arc, head, hurdle)


def g_speaker():
    return union(rbox(30, 64, 12, 16, 3), polygon([(32, 48), (64, 22), (64, 106), (32, 80)]))


def g_sound_on():
    a1 = intersect(ring(circle(64, 64, 22), 5), rbox(100, 64, 30, 60, 0))
    a2 = intersect(ring(circle(64, 64, 42), 5), rbox(110, 64, 40, 60, 0))
    a2 = intersect(a2, lambda x, y: abs(y - 64) - (x - 64) * 1.0)
    a1 = intersect(a1, lambda x, y: abs(y - 64) - (x - 64) * 1.2)
    return union(g_speaker(), a1, a2)


def g_cross(cx, cy, s):
    return union(capsule(cx - s, cy - s, cx + s, cy + s, 6), capsule(cx - s, cy + s, cx + s, cy - s, 6))


def g_sound_off():
    return union(g_speaker(), g_cross(94, 64, 16))


def g_note():
    return union(circle(40, 94, 15), circle(92, 82, 15), rbox(51, 58, 4, 36, 2), rbox(103, 46, 4, 36, 2),
                 polygon([(47, 22), (107, 10), (107, 28), (47, 40)]))


def g_music_on():
    return g_note()


def g_music_off():
    slash = capsule(20, 112, 108, 16, 7)
    return union(subtract(g_note(), capsule(20, 112, 108, 16, 14)), slash)


ACTION = {"icon_jump": g_jump, "icon_sprint": g_sprint, "icon_attack": g_bite, "icon_eat": g_eat,
          "icon_drink": g_drop,
          "icon_pause": g_pause, "icon_settings": g_settings, "icon_home": g_home, "icon_restart": g_restart,
          "icon_next": g_next, "icon_skip": g_skip, "icon_sound_on": g_sound_on, "icon_sound_off": g_sound_off,
          "icon_music_on": g_music_on, "icon_music_off": g_music_off}

LEVEL = [("food", g_carrot, "#e8872a"), ("water", g_drop, "#3f95cf"), ("fight", g_claw, "#c9493a"),
         ("mate", g_heart, "#e0607e"), ("home", g_home_burrow, "#8a5a2e"), ("kids", g_kids, "#d9a441"),
         ("hunt", g_bird_track, "#b8662e"), ("explore", g_paw, "#6a9a3a"), ("night", g_moon, "#3b4f8f"),
         ("storm", g_bolt, "#6b6f8a"), ("berries", g_berries, "#8a3f8f"), ("cave", g_cave, "#6e6a62"),
         ("day", g_sun, "#e9b530"), ("forest", g_tree, "#3f8a3a"), ("crown", g_crown, "#c98f1f")]


def glyph_icon(fn, size=128):
    c = Canvas(size, size)
    f = fn()
    c.paint(shifted(f, 0, 4), (0, 0, 0, 0.35), feather=4.0)
    c.paint(f, WHITE)
    return c


def level_icon(fn, colour):
    c = Canvas(128, 128)
    col = hexc(colour)
    dark = tuple(x * 0.6 for x in col[:3]) + (1.0,)
    c.paint(circle(64, 67, 61), (0, 0, 0, 0.3), feather=3.0)
    c.paint(circle(64, 64, 61), dark)
    c.paint(circle(64, 64, 56), col, shade=vgrad(1.2, 0.85, 8, 120))
    f = fn()
    # shrink the glyph into the badge
    g = lambda x, y: f(64 + (x - 64) / 0.72, 64 + (y - 64) / 0.72) * 0.72
    c.paint(shifted(g, 0, 3), (0, 0, 0, 0.3), feather=3.0)
    c.paint(g, WHITE)
    return c


# ------------------------------------------------------------------ chrome
def button_rounded():
    c = Canvas(256, 96)
    c.paint(rbox(128, 52, 124, 42, 36), (0, 0, 0, 0.3), feather=3)
    c.paint(rbox(128, 50, 124, 42, 36), GREEN_D)
    c.paint(rbox(128, 46, 117, 36, 31), GREEN, shade=vgrad(1.25, 0.9, 10, 84))
    c.paint(rbox(128, 26, 100, 8, 8), (1, 1, 1, 0.22))
    return c


def button_rounded_pressed():
    """The same button pushed in: darker, lower, no highlight."""
    c = Canvas(256, 96)
    c.paint(rbox(128, 54, 124, 40, 36), GREEN_D)
    c.paint(rbox(128, 52, 117, 34, 31), tuple(x * 0.85 for x in GREEN[:3]) + (1.0,), shade=vgrad(0.9, 1.1, 18, 86))
    return c


def button_rounded_disabled():
    c = Canvas(256, 96)
    c.paint(rbox(128, 52, 124, 42, 36), (0, 0, 0, 0.2), feather=3)
    c.paint(rbox(128, 50, 124, 42, 36), hexc("#6d6a62"))
    c.paint(rbox(128, 46, 117, 36, 31), hexc("#a8a498"), shade=vgrad(1.1, 0.92, 10, 84))
    return c


def button_round():
    c = Canvas(128, 128)
    c.paint(circle(64, 67, 60), (0, 0, 0, 0.3), feather=3)
    c.paint(circle(64, 64, 60), GREEN_D)
    c.paint(circle(64, 61, 53), GREEN, shade=vgrad(1.25, 0.9, 8, 118))
    c.paint(intersect(circle(64, 61, 44), rbox(64, 30, 44, 18, 0)), (1, 1, 1, 0.18))
    return c


def button_disc():
    """A round button in greys, so that the tint a scene gives it is the colour seen."""
    c = Canvas(128, 128)
    c.paint(circle(64, 67, 60), (0, 0, 0, 0.3), feather=3)
    c.paint(circle(64, 64, 60), (0.72, 0.72, 0.72, 1.0))
    c.paint(circle(64, 61, 53), WHITE, shade=vgrad(1.0, 0.86, 8, 118))
    c.paint(intersect(circle(64, 61, 44), rbox(64, 30, 44, 18, 0)), (1, 1, 1, 0.25))
    return c


def panel():
    c = Canvas(128, 128)
    c.paint(rbox(64, 64, 63, 63, 28), BROWN_D)
    c.paint(rbox(64, 64, 58, 58, 24), BROWN, shade=vgrad(1.15, 0.9, 0, 128))
    c.paint(rbox(64, 64, 50, 50, 18), CREAM)
    return c


def loading_frame():
    c = Canvas(256, 40)
    c.paint(rbox(128, 20, 127, 19, 19), BROWN_D)
    c.paint(rbox(128, 20, 121, 13, 13), hexc("#3a2a1a"))
    return c


def loading_fill():
    c = Canvas(256, 40)
    c.paint(rbox(128, 20, 121, 13, 13), GOLD, shade=vgrad(1.25, 0.85, 7, 33))
    c.paint(rbox(128, 13, 112, 3, 3), (1, 1, 1, 0.35))
    return c


def joystick_base():
    c = Canvas(256, 256)
    c.paint(circle(128, 128, 124), (0.1, 0.08, 0.05, 0.35))
    c.paint(ring(circle(128, 128, 118), 4), (1, 1, 1, 0.7))
    for a in range(4):
        ang = a * math.pi / 2
        x, y = 128 + 96 * math.cos(ang), 128 + 96 * math.sin(ang)
        tip = (128 + 110 * math.cos(ang), 128 + 110 * math.sin(ang))
        l = (x + 10 * math.cos(ang + math.pi / 2), y + 10 * math.sin(ang + math.pi / 2))
        r = (x - 10 * math.cos(ang + math.pi / 2), y - 10 * math.sin(ang + math.pi / 2))
        c.paint(polygon([tip, l, r]), (1, 1, 1, 0.6))
    return c


def joystick_knob():
    c = Canvas(128, 128)
    c.paint(circle(64, 68, 58), (0, 0, 0, 0.3), feather=4)
    c.paint(circle(64, 64, 58), hexc("#e9e2d2"))
    c.paint(circle(64, 62, 50), WHITE, shade=vgrad(1.05, 0.88, 10, 118))
    return c


def star(filled):
    c = Canvas(128, 128)
    outer = polygon(star_pts(64, 68, 60, 26))
    inner = polygon(star_pts(64, 68, 48, 19))
    c.paint(shifted(outer, 0, 3), (0, 0, 0, 0.3), feather=3)
    if filled:
        c.paint(outer, GOLD_D)
        c.paint(inner, GOLD, shade=vgrad(1.25, 0.9, 14, 120))
        c.paint(polygon(star_pts(58, 58, 16, 7)), (1, 1, 1, 0.35))
    else:
        c.paint(outer, hexc("#6d6558"))
        c.paint(inner, hexc("#a59c8c", 0.85))
    return c


def tick_box(ticked):
    """An objective's box: a light square with a dark rim, a green tick in it once done."""
    c = Canvas(64, 64)
    c.paint(shifted(rbox(32, 32, 26, 26, 7), 0, 2), (0, 0, 0, 0.3), feather=2)
    c.paint(rbox(32, 32, 26, 26, 7), BROWN_D)
    c.paint(rbox(32, 32, 21, 21, 5), WHITE)
    if ticked:
        c.paint(polyline([(18, 33), (28, 44), (47, 20)], 5), GREEN_D)
    return c


def trophy(earned=True):
    """The achievements' cup: gold on a short stem and a dark foot; grey while not earned."""
    c = Canvas(128, 128)
    cup = union(intersect(circle(64, 40, 38), rbox(64, 58, 38, 40, 2)), rbox(64, 30, 38, 10, 3))
    handles = union(ring(circle(28, 46, 14), 4), ring(circle(100, 46, 14), 4))
    body = union(cup, handles, rbox(64, 88, 8, 14, 2))
    foot = rbox(64, 108, 30, 9, 4)
    c.paint(shifted(union(body, foot), 0, 3), (0, 0, 0, 0.3), feather=3)
    c.paint(body, GOLD_D if earned else hexc("#6d6558"))
    c.paint(offset(cup, -5), GOLD if earned else hexc("#a59c8c"), shade=vgrad(1.25, 0.9, 10, 90))
    c.paint(foot, BROWN_D)
    c.paint(capsule(48, 26, 44, 50, 4), (1, 1, 1, 0.35))
    return c


def coin():
    c = Canvas(128, 128)
    c.paint(circle(64, 67, 58), (0, 0, 0, 0.3), feather=3)
    c.paint(circle(64, 64, 58), GOLD_D)
    c.paint(circle(64, 62, 52), GOLD, shade=vgrad(1.25, 0.9, 10, 118))
    c.paint(ring(circle(64, 62, 40), 3), GOLD_D)
    g = g_rabbit_head(64, 78, 1.0)
    c.paint(g, GOLD_D)
    c.paint(shifted(g, -2, -2), GOLD_L)
    return c


def lock():
    c = Canvas(128, 128)
    shackle = subtract(ring(circle(64, 48, 26), 8), rbox(64, 78, 40, 20, 0))
    shackle = union(shackle, rbox(38, 62, 8, 12, 0), rbox(90, 62, 8, 12, 0))
    body = rbox(64, 86, 42, 32, 8)
    hole = union(circle(64, 80, 9), polygon([(58, 84), (70, 84), (66, 104), (62, 104)]))
    c.paint(shifted(union(shackle, body), 0, 3), (0, 0, 0, 0.3), feather=3)
    c.paint(shackle, hexc("#b8b2a6"), shade=vgrad(1.2, 0.8, 20, 70))
    c.paint(body, GOLD_D)
    c.paint(rbox(64, 84, 37, 27, 6), GOLD, shade=vgrad(1.25, 0.9, 56, 118))
    c.paint(hole, DARK)
    return c


def logo():
    """A wooden badge with a rabbit, leaves and a blank ribbon where the game draws its name."""
    c = Canvas(512, 256)
    board = rbox(256, 132, 236, 92, 46)
    # Each leaf's tip (46 px out) and dark rim stay inside the picture, so no leaf is cut flat at its top edge.
    for x, y, a in ((40, 62, -0.6), (80, 58, -0.2), (470, 62, 0.6), (430, 58, 0.2), (256, 56, 0.0)):
        leaf = polygon([(x + 46 * math.sin(a), y - 46 * math.cos(a)),
                        (x + 18 * math.cos(a), y + 18 * math.sin(a)),
                        (x - 18 * math.sin(a) * 0.2, y + 10),
                        (x - 18 * math.cos(a), y - 18 * math.sin(a))])
        c.paint(offset(leaf, 6), GREEN_D)
        c.paint(leaf, GREEN, shade=vgrad(1.3, 0.9, y - 40, y + 20))
    c.paint(shifted(board, 0, 6), (0, 0, 0, 0.3), feather=4)
    c.paint(board, BROWN_D)
    c.paint(rbox(256, 128, 226, 82, 40), BROWN, shade=vgrad(1.2, 0.85, 50, 210))
    for y in (98, 128, 158):  # wood grain
        c.paint(capsule(70, y, 442, y + 4, 1.5), (0.3, 0.18, 0.08, 0.35))
    c.paint(rbox(236, 130, 166, 40, 20), CREAM)
    head = g_rabbit_head(420, 196, 1.3)
    c.paint(offset(head, 5), BROWN_D)
    c.paint(head, hexc("#e8d2b0"))
    for sx in (-1, 1):
        c.paint(circle(420 + sx * 9, 191, 4), DARK)
    c.paint(circle(420, 202, 4), hexc("#e58a9a"))
    return c


# ------------------------------------------------------------------ map marks (read at about 20 pixels)
MAP_HEADINGS = 16  # the arrow in sixteen turns, clockwise from up: UI images can't rotate


def map_arrow(step):
    c = Canvas(64, 64)
    a = 2 * math.pi * step / MAP_HEADINGS
    sin, cos = math.sin(a), math.cos(a)
    pts = [(0, -26), (20, 20), (0, 9), (-20, 20)]  # tip up, notched tail
    arrow = polygon([(32 + x * cos - y * sin, 32 + x * sin + y * cos) for x, y in pts])
    c.paint(offset(arrow, 5), DARK)
    c.paint(arrow, WHITE)
    return c


def map_enemy():
    """A warning triangle with a mark of exclamation: told from the family's heart and the goal's star by its
    corners alone, whatever colours the eye sees."""
    c = Canvas(64, 64)
    body = polygon([(32, 4), (61, 56), (3, 56)])
    c.paint(offset(body, 3), DARK)
    c.paint(body, hexc("#d8402f"), shade=vgrad(1.2, 0.85, 4, 56))
    c.paint(union(capsule(32, 22, 32, 38, 4.5), circle(32, 48, 4.5)), WHITE)
    return c


def map_prey():
    """A chicken to catch: a pale diamond round a dark one, four corners where the enemy's triangle has three,
    and light at the rim where the goal's star is gold all through."""
    c = Canvas(64, 64)
    body = polygon([(32, 3), (61, 32), (32, 61), (3, 32)])
    c.paint(offset(body, 2), DARK)
    c.paint(body, CREAM)
    c.paint(polygon([(32, 17), (47, 32), (32, 47), (17, 32)]), hexc("#b8741a"))
    return c


def map_family():
    c = Canvas(64, 64)
    heart = union(circle(22, 24, 13), circle(42, 24, 13), polygon([(10, 29), (54, 29), (32, 56)]))
    c.paint(offset(heart, 4), WHITE)
    c.paint(heart, hexc("#e0607e"), shade=vgrad(1.2, 0.85, 10, 56))
    return c


def health_heart():
    """The HUD's health mark: a red heart with a light rim, readable on the bar and on the scene."""
    c = Canvas(128, 128)
    f = g_heart()
    c.paint(shifted(offset(f, 8), 0, 4), (0, 0, 0, 0.35), feather=4.0)
    c.paint(offset(f, 8), WHITE)
    c.paint(f, hexc("#d8323a"), shade=vgrad(1.25, 0.8, 30, 100))
    c.paint(intersect(circle(48, 50, 11), circle(52, 54, 11)), (1, 1, 1, 0.45))
    return c


def build():
    os.makedirs(OUT, exist_ok=True)
    files = {}
    for name, fn in ACTION.items():
        files[name] = glyph_icon(fn)
    level_names = []
    for i, (name, fn, col) in enumerate(LEVEL):
        fname = "level_%02d_%s" % (i + 1, name)
        files[fname] = level_icon(fn, col)
        level_names.append(fname + ".png")
    files["button_rounded"] = button_rounded()
    files["button_rounded_pressed"] = button_rounded_pressed()
    files["button_rounded_disabled"] = button_rounded_disabled()
    files["button_round"] = button_round()
    files["button_disc"] = button_disc()
    files["panel"] = panel()
    files["loading_frame"] = loading_frame()
    files["loading_fill"] = loading_fill()
    files["joystick_base"] = joystick_base()
    files["joystick_knob"] = joystick_knob()
    files["star_filled"] = star(True)
    files["star_empty"] = star(False)
    files["coin"] = coin()
    files["tick_box"] = tick_box(True)
    files["tick_box_empty"] = tick_box(False)
    files["trophy"] = trophy()
    files["trophy_locked"] = trophy(False)
    files["lock"] = lock()
    files["logo"] = logo()
    for step in range(MAP_HEADINGS):
        files["map_arrow_%02d" % step] = map_arrow(step)
    files["map_enemy"] = map_enemy()
    files["map_family"] = map_family()
    files["map_prey"] = map_prey()
    files["icon_heart"] = health_heart()
    meta = {"note": "Generated by tools/generate_all.py. Sizes in pixels; slice = 9-slice border "
                    "(left, top, right, bottom) to keep unscaled.",
            "sprites": {}, "level_icons": level_names}
    slices = {"button_rounded": [40, 40, 40, 40], "button_rounded_pressed": [40, 40, 40, 40],
              "button_rounded_disabled": [40, 40, 40, 40], "panel": [32, 32, 32, 32],
              "loading_frame": [20, 19, 20, 19], "loading_fill": [16, 13, 16, 13]}
    for name, canvas in sorted(files.items()):
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(canvas.png())
        entry = {"file": name + ".png", "size": [canvas.w, canvas.h]}
        if name in slices:
            entry["slice"] = slices[name]
        meta["sprites"][name] = entry
    with open(os.path.join(OUT, "ui.json"), "w") as f:
        json.dump(meta, f, indent=1, sort_keys=True)
        f.write("\n")
    return sorted(files)


if __name__ == "__main__":
    for n in build():
        print("ui/" + n + ".png")
