"""Seeded, tileable value noise (pure Python, deterministic)."""
import math
import random


class TileNoise:
    def __init__(self, seed, period=8):
        rng = random.Random(seed)
        self.p = period
        self.g = [[rng.random() for _ in range(period)] for _ in range(period)]

    def at(self, u, v):
        """u, v in [0, 1) tile; returns 0..1."""
        x = u * self.p
        y = v * self.p
        x0 = math.floor(x)
        y0 = math.floor(y)
        fx = x - x0
        fy = y - y0
        fx = fx * fx * (3 - 2 * fx)
        fy = fy * fy * (3 - 2 * fy)
        p = self.p
        g = self.g
        a = g[y0 % p][x0 % p]
        b = g[y0 % p][(x0 + 1) % p]
        c = g[(y0 + 1) % p][x0 % p]
        d = g[(y0 + 1) % p][(x0 + 1) % p]
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy


class Fbm:
    def __init__(self, seed, base=4, octaves=4):
        self.layers = [TileNoise(seed * 131 + i, base * (2 ** i)) for i in range(octaves)]

    def at(self, u, v):
        s, w, tw = 0.0, 1.0, 0.0
        for n in self.layers:
            s += n.at(u, v) * w
            tw += w
            w *= 0.5
        return s / tw
