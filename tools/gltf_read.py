"""Reads the .glb files the generators write (enough of glTF for checking and previews)."""
import json
import math
import struct

from btgen import png
from btgen import vec as V

COMP = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4), 5126: ("f", 4)}
NCOMP = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class GlbError(Exception):
    pass


def parse(data):
    if len(data) < 20:
        raise GlbError("file too short")
    magic, version, total = struct.unpack("<III", data[:12])
    if magic != 0x46546C67 or version != 2:
        raise GlbError("not a glTF 2 binary")
    if total != len(data):
        raise GlbError("header length %d != file size %d" % (total, len(data)))
    jlen, jtype = struct.unpack("<II", data[12:20])
    if jtype != 0x4E4F534A or 20 + jlen > len(data) or jlen % 4:
        raise GlbError("bad JSON chunk")
    gl = json.loads(data[20:20 + jlen].decode("utf-8"))
    pos = 20 + jlen
    binc = b""
    if pos < len(data):
        blen, btype = struct.unpack("<II", data[pos:pos + 8])
        if btype != 0x004E4942 or pos + 8 + blen > len(data):
            raise GlbError("bad BIN chunk")
        binc = data[pos + 8:pos + 8 + blen]
    return gl, binc


def read_accessor(gl, binc, i):
    a = gl["accessors"][i]
    v = gl["bufferViews"][a["bufferView"]]
    fmt, size = COMP[a["componentType"]]
    n = NCOMP[a["type"]]
    off = v.get("byteOffset", 0) + a.get("byteOffset", 0)
    stride = v.get("byteStride", size * n)
    need = stride * (a["count"] - 1) + size * n if a["count"] else 0
    if a.get("byteOffset", 0) + need > v["byteLength"]:
        raise GlbError("accessor %d reaches past its buffer view" % i)
    if v.get("byteOffset", 0) + v["byteLength"] > len(binc):
        raise GlbError("buffer view of accessor %d reaches past the BIN chunk" % i)
    out = []
    for k in range(a["count"]):
        vals = struct.unpack_from("<%d%s" % (n, fmt), binc, off + k * stride)
        out.append(vals if n > 1 else vals[0])
    return out


class Scene:
    """Nodes, meshes (world-space evaluation per pose) and clips of one .glb."""

    def __init__(self, data):
        self.gl, self.bin = parse(data)
        gl = self.gl
        self.images = []
        for im in gl.get("images", []):
            v = gl["bufferViews"][im["bufferView"]]
            o = v.get("byteOffset", 0)
            self.images.append(png.decode(self.bin[o:o + v["byteLength"]]))
        self.meshes = []
        for mesh in gl.get("meshes", []):
            prims = []
            for pr in mesh["primitives"]:
                at = pr["attributes"]
                P = read_accessor(gl, self.bin, at["POSITION"])
                N = read_accessor(gl, self.bin, at["NORMAL"])
                C = read_accessor(gl, self.bin, at["COLOR_0"])
                UV = read_accessor(gl, self.bin, at["TEXCOORD_0"]) if "TEXCOORD_0" in at else None
                I = read_accessor(gl, self.bin, pr["indices"]) if "indices" in pr else list(range(len(P)))
                mat = gl["materials"][pr["material"]] if "material" in pr else {}
                tex = mat.get("pbrMetallicRoughness", {}).get("baseColorTexture")
                img = gl["textures"][tex["index"]]["source"] if tex else None
                prims.append(dict(P=P, N=N, C=C, UV=UV, I=I, img=img, mat=mat))
            self.meshes.append(prims)
        self.clips = {}
        for an in gl.get("animations", []):
            chans = []
            for ch in an["channels"]:
                s = an["samplers"][ch["sampler"]]
                ts = read_accessor(gl, self.bin, s["input"])
                vs = read_accessor(gl, self.bin, s["output"])
                chans.append((ch["target"]["node"], ch["target"]["path"], ts, vs))
            dur = max(c[2][-1] for c in chans) if chans else 0.0
            self.clips[an["name"]] = (dur, chans)

    def local(self, pose=None):
        out = []
        for nd in self.gl["nodes"]:
            out.append([tuple(nd.get("translation", (0, 0, 0))), tuple(nd.get("rotation", (0, 0, 0, 1))),
                        tuple(nd.get("scale", (1, 1, 1)))])
        if pose is not None:
            name, t = pose
            _, chans = self.clips[name]
            for node, path, ts, vs in chans:
                k = 0
                while k + 1 < len(ts) and ts[k + 1] <= t:
                    k += 1
                if k + 1 < len(ts):
                    f = (t - ts[k]) / (ts[k + 1] - ts[k])
                    val = tuple(a + (b - a) * f for a, b in zip(vs[k], vs[k + 1]))
                else:
                    val = tuple(vs[k])
                if path == "rotation":
                    n = math.sqrt(sum(x * x for x in val))
                    val = tuple(x / n for x in val)
                idx = {"translation": 0, "rotation": 1, "scale": 2}[path]
                out[node][idx] = val
        return out

    def world(self, pose=None):
        """List of (prim, matrix) for the scene's root nodes and their children."""
        loc = self.local(pose)
        out = []
        nodes = self.gl["nodes"]

        def rec(i, M):
            W = V.mat_mul(M, V.mat_from_trs(*loc[i]))
            if "mesh" in nodes[i]:
                for pr in self.meshes[nodes[i]["mesh"]]:
                    out.append((pr, W))
            for c in nodes[i].get("children", []):
                rec(c, W)
        for r in self.gl["scenes"][self.gl.get("scene", 0)]["nodes"]:
            rec(r, V.MID)
        return out

    def bounds(self, pose=None):
        lo, hi = [1e9] * 3, [-1e9] * 3
        for pr, W in self.world(pose):
            for p in pr["P"]:
                q = V.mat_apply(W, p)
                for i in range(3):
                    lo[i] = min(lo[i], q[i])
                    hi[i] = max(hi[i], q[i])
        return lo, hi
