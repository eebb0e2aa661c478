#!/usr/bin/env python3
"""The jungle world shared by the game scene: terrain, vegetation, pond, home, cave.

world_objects() gives the scene objects; run as a script it writes the
showcase scene assets/scenes/Jungle.json (the world seen from a fixed camera),
which the render benchmark and screenshots use. Deterministic: the layout is
fixed here, the scatter is seeded in the game.
"""
import json
import os

HOME = (-20.0, -18.0)
POND = (18.0, 12.0)
CAVE = (30.0, -30.0)
SPAWN = (0.0, 0.0)


def scatter(name, prefabs, count, seed, spacing, keep_off=1.5, scale=(0.85, 1.2), area=(108, 108)):
    return {
        "name": name,
        "components": [{"type": "Scatter", "fields": {
            "terrain": "terrain", "prefabs": [f"prefabs/world/{p}.json" for p in prefabs],
            "count": count, "seed": seed, "areaSize": list(area), "spacing": spacing,
            "keepOff": keep_off, "scaleMin": scale[0], "scaleMax": scale[1]}}],
    }


def world_objects():
    terrain = {
        "id": "terrain", "name": "Terrain", "tag": "Wall",
        "components": [
            {"type": "Terrain", "fields": {
                "size": 120, "cells": 80, "seed": 11, "hillHeight": 5, "hillScale": 30, "edgeRise": 12,
                "flats": [
                    {"center": list(SPAWN), "radius": 7, "height": 0},
                    {"center": list(HOME), "radius": 6, "height": 0.4},
                    {"center": [CAVE[0] - 4, CAVE[1] + 4], "radius": 5, "height": 0.8},
                    {"center": [-24, 20], "radius": 6, "height": 0.2},
                ],
                "paths": [
                    {"points": [list(SPAWN), [-10, -8], list(HOME)], "width": 2.5},
                    {"points": [list(SPAWN), [8, 6], [POND[0] - 6, POND[1] - 3]], "width": 2.5},
                    {"points": [list(SPAWN), [14, -14], [CAVE[0] - 4, CAVE[1] + 4]], "width": 2.5},
                    {"points": [list(SPAWN), [-12, 10], [-24, 20]], "width": 2.0},
                ],
                "pondCenter": list(POND), "pondRadius": 7, "pondDepth": 1.6,
                "grass": [0.27, 0.47, 0.18], "grassDark": [0.17, 0.36, 0.14], "dirt": [0.47, 0.36, 0.24],
                "sand": [0.7, 0.63, 0.45]}},
            # Beside a Terrain the collider takes the drawn heights; "Wall" keeps the camera above ground.
            {"type": "TerrainCollider"},
        ],
    }
    water = {"name": "Pond", "position": [POND[0], -0.72, POND[1]], "scale": [7.5, 1, 7.5],
             "components": [{"type": "Model", "fields": {"model": "water"}}]}
    home = {"id": "home", "name": "Burrow", "position": [HOME[0], 0.4, HOME[1]], "rotation": [0, 35, 0],
            "scale": [1.3, 1.3, 1.3],
            "components": [{"type": "Model", "fields": {"model": "burrow"}},
                           {"type": "BoxCollider", "fields": {"size": [1.6, 0.5, 1.4], "center": [0, 0.25, -0.2]}}]}
    cave = {"id": "cave", "name": "Cave", "position": [CAVE[0], 0.8, CAVE[1]], "rotation": [0, -45, 0],
            "scale": [1.6, 1.6, 1.6],
            "components": [{"type": "Model", "fields": {"model": "cave"}}]}
    logs = [{"name": f"Log{i}", "position": p, "rotation": [0, r, 0],
             "components": [{"type": "Model", "fields": {"model": "log"}}]}
            for i, (p, r) in enumerate([([-5, 0, 6], 30), ([6, 0, -5], -60), ([-16, 0.4, -12], 80)])]
    env = {"name": "Environment", "components": [{"type": "Environment", "fields": {
        "sunDirection": [-0.45, -1.0, -0.35], "sunColor": [1.0, 0.94, 0.82], "sunIntensity": 1.1,
        "ambient": [0.4, 0.45, 0.47], "fogColor": [0.62, 0.74, 0.66], "fogStart": 22, "fogEnd": 85,
        "skyTop": [0.33, 0.58, 0.86], "skyHorizon": [0.82, 0.88, 0.84]}}]}
    vegetation = [
        scatter("Trees", ["tree_jungle", "tree_jungle", "tree_palm", "tree_broadleaf"], 100, 3, 5.0, keep_off=2.5,
                scale=(0.9, 1.5)),
        scatter("Bushes", ["bush_a", "bush_b"], 70, 5, 2.5, keep_off=1.0, scale=(0.9, 1.6)),
        scatter("Rocks", ["rock_a", "rock_b", "rock_c"], 22, 9, 5.0, keep_off=1.0, scale=(0.7, 1.4)),
        scatter("Grass", ["grass_tuft", "grass_tuft", "flowers"], 160, 13, 0.9, keep_off=0.2, scale=(1.0, 2.2),
                area=(70, 70)),
        scatter("Mushrooms", ["mushroom"], 16, 17, 2.0, keep_off=0.5, scale=(1.0, 1.8), area=(80, 80)),
    ]
    return [env, terrain, water, home, cave] + logs + vegetation


def showcase():
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [3, 2.0, 7], "rotation": [8, 205, 0],
              "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "farClipPlane": 200}}]}
    return {"objects": world_objects() + [camera]}


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "Jungle.json")
    with open(out, "w") as f:
        json.dump(showcase(), f, indent=1)
        f.write("\n")
