"""The jungle's small life, only looked at: birds, butterflies, fish and frogs. A handful of faces each, one
part each, so the renderer draws every one of a kind in one instanced draw."""
from btgen.mesh import Shape, sphere, double_sided, srgb
from models_props import simple, finish


def wings(span, depth, colour_fn):
    """Two flat triangles either side of the body, hinged along it (the game flaps them by scaling x)."""
    sh = Shape([(0.0, 0.0, depth * 0.5), (span, 0.0, 0.0), (0.0, 0.0, -depth * 0.5),
                (-span, 0.0, 0.0)], [(0, 1, 2), (0, 2, 3)])
    return double_sided(sh), colour_fn


def bird():
    m, p = simple("bird")
    dark, light = srgb("#3a3f4a"), srgb("#c9c1b0")
    p.add_shape(sphere(6, 4, 1.0).scale(0.05, 0.045, 0.11), lambda q, n: light if n[1] < -0.3 else dark)
    w, c = wings(0.22, 0.12, dark)
    p.add_shape(w.move(0, 0.02, -0.01), c)
    return finish(m)


def butterfly():
    m, p = simple("butterfly")
    wing_a, wing_b = srgb("#f2a93b"), srgb("#3b2a1a")
    w, _ = wings(0.07, 0.09, wing_a)
    p.add_shape(w, lambda q, n: wing_b if abs(q[0]) > 0.055 else wing_a)
    p.add_shape(sphere(4, 3, 1.0).scale(0.008, 0.008, 0.04), wing_b)
    return finish(m)


def fish():
    m, p = simple("fish")
    body, belly = srgb("#e07a2e"), srgb("#f6d7a4")
    p.add_shape(sphere(6, 4, 1.0).scale(0.05, 0.06, 0.16), lambda q, n: belly if n[1] < -0.2 else body)
    tail = double_sided(Shape([(0.0, 0.0, -0.14), (0.0, 0.06, -0.24), (0.0, -0.06, -0.24)], [(0, 1, 2)]))
    p.add_shape(tail, body)
    return finish(m)


def frog():
    m, p = simple("frog")
    green, pale, eye = srgb("#4f9a3a"), srgb("#c8d98a"), srgb("#1b1b12")
    p.add_shape(sphere(7, 4, 1.0).scale(0.07, 0.045, 0.08).move(0, 0.045, 0), lambda q, n: pale if n[1] < -0.3 else green)
    for x in (-0.035, 0.035):
        p.add_shape(sphere(4, 3, 0.018).move(x, 0.085, 0.045), eye)
    return finish(m)


def build():
    items = [bird(), butterfly(), fish(), frog()]
    return {m.name: m for m in items}
