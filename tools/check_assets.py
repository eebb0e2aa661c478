"""Validates the generated assets: every .glb (header, chunks, JSON, accessors in range,
node/mesh/material references, required clip names, standing on y = 0), the manifest,
the PNGs and the WAVs. Prints triangle counts. Exit status 1 on any error.

python3 tools/check_assets.py
"""
import json
import math
import os
import struct
import sys
import wave

import gltf_read
from btgen import png

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")

CREATURE = ["idle", "walk", "run", "jump", "die", "attack", "eat", "drink"]
REQUIRED_CLIPS = {
    "rabbit": CREATURE, "rabbit_kid": CREATURE, "rabbit_kid_young": CREATURE, "rabbit_kid_grown": CREATURE,
    "rabbit_dead": ["die"],
    "scorpion": ["idle", "walk", "run", "attack", "die"], "scorpion_dead": ["Scorpion_die"],
    "chicken": ["idle", "walk", "run", "die"], "chicken_dead": ["die"],
}
TEXTURED = {"rabbit", "rabbit_kid", "rabbit_kid_young", "rabbit_kid_grown", "rabbit_dead"}
# lying just above the ground on purpose (decals, water surface)
RAISED = {"water": 0.03, "footprint": 0.01}
TRI_BUDGET = 1500

errors = []


def err(msg):
    errors.append(msg)
    print("ERROR", msg)


loops = {}  # model -> names of clips the manifest marks as looping


def check_glb(path, name):
    with open(path, "rb") as f:
        data = f.read()
    try:
        sc = gltf_read.Scene(data)
    except (gltf_read.GlbError, KeyError, IndexError, ValueError, struct.error) as e:
        err("%s: %s" % (name, e))
        return None
    gl = sc.gl
    if gl.get("asset", {}).get("version") != "2.0":
        err(name + ": asset.version is not 2.0")
    nacc = len(gl.get("accessors", []))
    for i, a in enumerate(gl.get("accessors", [])):
        if a.get("bufferView", -1) >= len(gl.get("bufferViews", [])):
            err("%s: accessor %d has no buffer view" % (name, i))
    for i, v in enumerate(gl.get("bufferViews", [])):
        if v.get("byteOffset", 0) + v["byteLength"] > gl["buffers"][0]["byteLength"]:
            err("%s: buffer view %d out of range" % (name, i))
    if gl["buffers"][0]["byteLength"] > len(sc.bin):
        err(name + ": buffer longer than the BIN chunk")
    nodes = gl["nodes"]
    names = [n.get("name") for n in nodes]
    if None in names or len(set(names)) != len(names):
        err(name + ": node names must be present and unique")
    parents = {}
    for i, n in enumerate(nodes):
        for c in n.get("children", []):
            if c >= len(nodes) or c in parents:
                err("%s: bad child %d of node %d" % (name, c, i))
            parents[c] = i
        if "mesh" in n and n["mesh"] >= len(gl.get("meshes", [])):
            err("%s: node %d mesh out of range" % (name, i))
    tris = 0
    for mi, mesh in enumerate(gl.get("meshes", [])):
        for pi, pr in enumerate(mesh["primitives"]):
            at = pr["attributes"]
            for key in ("POSITION", "NORMAL", "COLOR_0"):
                if key not in at:
                    err("%s: mesh %d prim %d lacks %s" % (name, mi, pi, key))
            for key, idx in at.items():
                if idx >= nacc:
                    err("%s: %s accessor out of range" % (name, key))
            cnt = gl["accessors"][at["POSITION"]]["count"]
            for key in at:
                if gl["accessors"][at[key]]["count"] != cnt:
                    err("%s: mesh %d %s count differs from POSITION" % (name, mi, key))
            col = gl["accessors"][at["COLOR_0"]]
            if col["type"] != "VEC4" or col["componentType"] != 5126:
                err("%s: COLOR_0 must be float VEC4" % name)
            idx = gltf_read.read_accessor(gl, sc.bin, pr["indices"])
            if max(idx) >= cnt:
                err("%s: index out of range" % name)
            if len(idx) % 3:
                err("%s: index count not a multiple of 3" % name)
            tris += len(idx) // 3
            mat = gl["materials"][pr["material"]]
            tex = mat.get("pbrMetallicRoughness", {}).get("baseColorTexture")
            if tex is not None and "TEXCOORD_0" not in at:
                err("%s: textured primitive without TEXCOORD_0" % name)
            for nrm in gltf_read.read_accessor(gl, sc.bin, at["NORMAL"])[:64]:
                if abs(math.sqrt(sum(x * x for x in nrm)) - 1) > 1e-3:
                    err("%s: normal not unit length" % name)
                    break
    if name in TEXTURED and not gl.get("images"):
        err(name + ": expected an embedded skin texture")
    for im in sc.images:
        if im[0] <= 0:
            err(name + ": image failed to decode")
    clip_names = []
    for an in gl.get("animations", []):
        clip_names.append(an["name"])
        for s in an["samplers"]:
            if s.get("interpolation", "LINEAR") != "LINEAR":
                err("%s/%s: sampler not LINEAR" % (name, an["name"]))
            ts = gltf_read.read_accessor(gl, sc.bin, s["input"])
            if any(b <= a for a, b in zip(ts, ts[1:])):
                err("%s/%s: key times not increasing" % (name, an["name"]))
            if gl["accessors"][s["output"]]["count"] != len(ts):
                err("%s/%s: output count differs from input" % (name, an["name"]))
        for ch in an["channels"]:
            if ch["target"]["path"] not in ("translation", "rotation", "scale"):
                err("%s/%s: unexpected channel path" % (name, an["name"]))
        if an["name"] in loops.get(name, set()):
            for s in an["samplers"]:
                vs = gltf_read.read_accessor(gl, sc.bin, s["output"])
                same = all(abs(a - b) <= 1e-4 for a, b in zip(vs[0], vs[-1]))
                if len(vs[0]) == 4:  # q and -q are the same rotation
                    same = same or all(abs(a + b) <= 1e-4 for a, b in zip(vs[0], vs[-1]))
                if not same:
                    err("%s/%s: looping clip does not end where it starts" % (name, an["name"]))
                    break
    for c in REQUIRED_CLIPS.get(name, []):
        if c not in clip_names:
            err("%s: missing clip %s" % (name, c))
    lo, hi = sc.bounds()
    floor = RAISED.get(name, 0.0)
    if not (-0.002 <= lo[1] <= floor + 0.002):
        err("%s: rest pose lowest point y=%.3f (should stand on y=0)" % (name, lo[1]))
    # how far any clip dips below the ground (a warning: small dips are fine)
    dips = []
    for cname, (dur, _) in sc.clips.items():
        worst = min(sc.bounds((cname, dur * k / 8))[0][1] for k in range(9))
        if worst < -0.02:
            dips.append("%s %.3f" % (cname, worst))
    size = [hi[i] - lo[i] for i in range(3)]
    if tris > TRI_BUDGET:
        err("%s: %d triangles is over the budget" % (name, tris))
    print("%-16s %5d tris  size %.2f x %.2f x %.2f m  clips: %s%s" % (
        name, tris, size[0], size[1], size[2],
        ", ".join("%s %.2fs" % (c, sc.clips[c][0]) for c in clip_names) or "-",
        ("   (below ground: " + ", ".join(dips) + ")") if dips else ""))
    return tris, clip_names


def main():
    mdir = os.path.join(ASSETS, "models")
    with open(os.path.join(mdir, "manifest.json")) as f:
        manifest = json.load(f)["models"]
    for name, m in manifest.items():
        loops[name] = {c["name"] for c in m["clips"] if c["loop"]}
    files = sorted(f[:-4] for f in os.listdir(mdir) if f.endswith(".glb"))
    total = 0
    for name in files:
        res = check_glb(os.path.join(mdir, name + ".glb"), name)
        if res is None:
            continue
        tris, clips = res
        total += tris
        m = manifest.get(name)
        if m is None:
            err(name + ": not in manifest.json")
        elif m["triangles"] != tris or [c["name"] for c in m["clips"]] != clips:
            err(name + ": manifest disagrees with the file")
    for name in manifest:
        if name not in files:
            err(name + ": in manifest.json but no file")
    for name in REQUIRED_CLIPS:
        if name not in files:
            err(name + ".glb is missing")
    print("%d models, %d triangles in all" % (len(files), total))

    for sub in ("textures", "ui"):
        d = os.path.join(ASSETS, sub)
        n = 0
        for fn in sorted(os.listdir(d)):
            if fn.endswith(".png"):
                with open(os.path.join(d, fn), "rb") as f:
                    try:
                        w, h, _ = png.decode(f.read())
                    except (AssertionError, ValueError) as e:
                        err("%s/%s: %s" % (sub, fn, e))
                        continue
                n += 1
        print("%d PNGs in %s" % (n, sub))
    with open(os.path.join(ASSETS, "ui", "ui.json")) as f:
        ui = json.load(f)
    for name, s in ui["sprites"].items():
        if not os.path.exists(os.path.join(ASSETS, "ui", s["file"])):
            err("ui.json names a missing sprite " + s["file"])
    if len(ui["level_icons"]) != 15:
        err("expected 15 level icons")

    d = os.path.join(ASSETS, "sounds")
    for fn in sorted(os.listdir(d)):
        if not fn.endswith(".wav"):
            continue
        with wave.open(os.path.join(d, fn)) as w:
            if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() not in (22050, 44100):
                err(fn + ": must be 16-bit mono at 22050 or 44100 Hz")
            secs = w.getnframes() / w.getframerate()
        size = os.path.getsize(os.path.join(d, fn))
        if size > 3 * 1024 * 1024:
            err(fn + ": larger than 3 MB")
        print("%-22s %6.2f s  %7d bytes" % (fn, secs, size))
    if errors:
        print("%d error(s)" % len(errors))
        return 1
    print("all assets OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
