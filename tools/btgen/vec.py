"""Tiny 3D vector, matrix and quaternion helpers (tuples, no numpy)."""
import math


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    n = length(a)
    if n < 1e-12:
        return (0.0, 1.0, 0.0)
    return (a[0] / n, a[1] / n, a[2] / n)


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def quat_axis_angle(axis, deg):
    ax = norm(axis)
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (ax[0] * s, ax[1] * s, ax[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def quat_euler(x=0.0, y=0.0, z=0.0):
    """Degrees; applied as yaw (Y) * pitch (X) * roll (Z)."""
    q = quat_axis_angle((0, 1, 0), y)
    q = quat_mul(q, quat_axis_angle((1, 0, 0), x))
    q = quat_mul(q, quat_axis_angle((0, 0, 1), z))
    return q


def quat_rotate(q, v):
    x, y, z, w = q
    u = (x, y, z)
    t = mul(cross(u, v), 2.0)
    return add(add(v, mul(t, w)), cross(u, t))


QID = (0.0, 0.0, 0.0, 1.0)


def mat_from_trs(t, r, s):
    """Row-major 3x4 as (rot-scale 3x3 rows, translation)."""
    cols = [mul(quat_rotate(r, e), k) for e, k in (((1, 0, 0), s[0]), ((0, 1, 0), s[1]), ((0, 0, 1), s[2]))]
    m = [[cols[0][i], cols[1][i], cols[2][i]] for i in range(3)]
    return (m, tuple(t))


def mat_apply(M, p):
    m, t = M
    return (m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + t[0],
            m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + t[1],
            m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + t[2])


def mat_mul(A, B):
    a, at = A
    b, bt = B
    m = [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return (m, mat_apply(A, bt))


MID = ([[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]], (0.0, 0.0, 0.0))
