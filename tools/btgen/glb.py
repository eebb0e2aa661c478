"""glTF 2.0 binary (.glb) writer for rigid-part models with node animations."""
import json
import math
import struct
from . import vec as V

# Clips that play once: actions end and give way, deaths hold their last pose.
ONE_SHOT_CLIPS = {"jump": "once", "attack": "once", "eat": "once", "drink": "once",
                  "die": "clampForever", "Scorpion_die": "clampForever"}

FPS = 20  # animation keys per second; LINEAR in between


def _r(x, nd=6):
    v = round(float(x), nd)
    return 0.0 if v == 0 else v


class Node:
    def __init__(self, name, t=(0, 0, 0), r=V.QID, s=(1, 1, 1), mesh=None, children=None):
        self.name = name
        self.t = tuple(float(x) for x in t)
        self.r = tuple(float(x) for x in r)
        self.s = tuple(float(x) for x in s)
        self.mesh = mesh          # list of (Mesh, material name) or None
        self.children = list(children or [])

    def add(self, *nodes):
        self.children += nodes
        return nodes[0] if len(nodes) == 1 else nodes

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


class Clip:
    """A clip is a pose function sampled at FPS.

    pose(t) -> {node name: {"t": offset xyz, "r": euler degrees xyz or quat, "s": xyz factor}}
    Offsets are relative to each node's rest transform.
    """

    def __init__(self, name, duration, pose, loop=True):
        self.name, self.duration, self.pose, self.loop = name, duration, pose, loop


class Model:
    def __init__(self, name, root):
        self.name = name
        self.root = root
        self.materials = {}   # name -> dict(color, texture png bytes, emissive, blend)
        self.clips = []
        self.offset_scale = 1.0

    def material(self, name, texture=None, emissive=None, blend=False, color=(1, 1, 1, 1), double_sided=False):
        self.materials[name] = dict(texture=texture, emissive=emissive, blend=blend, color=color,
                                    double_sided=double_sided)

    def clip(self, name, duration, pose, loop=True, keep_above_ground=True, scaled=True):
        """keep_above_ground lifts the root's children in any key whose pose would push
        a part through the floor (a leg swinging down, a body rolling over). scaled: the
        pose's translations are in the model's units before scale_all()."""
        raw = pose

        def evaluated(t):
            p = raw(t)
            k = self.offset_scale if scaled else 1.0
            if k != 1.0:
                p = {n: dict(v) for n, v in p.items()}
                for v in p.values():
                    if "t" in v:
                        v["t"] = tuple(x * k for x in v["t"])
            if keep_above_ground:
                lo, _ = self.bounds(p)
                if lo[1] < 0:
                    p = {n: dict(v) for n, v in p.items()}
                    for c in self.root.children:
                        ch = p.setdefault(c.name, {})
                        off = ch.get("t", (0.0, 0.0, 0.0))
                        ch["t"] = (off[0], off[1] - lo[1], off[2])
            return p
        self.clips.append(Clip(name, duration, evaluated, loop))

    def scale_all(self, k):
        """Resize the whole model (geometry, joints and clip translations) by k."""
        for n in self.root.walk():
            n.t = tuple(x * k for x in n.t)
            for m, _ in (n.mesh or []):
                m.pos = [tuple(x * k for x in p) for p in m.pos]
        self.offset_scale *= k

    # ---- evaluation helpers used by the manifest, the checker and the previewer ----
    def node_pose(self, node, pose):
        p = pose.get(node.name, {}) if pose else {}
        t = V.add(node.t, p.get("t", (0, 0, 0)))
        r = node.r
        if "r" in p:
            q = p["r"]
            q = V.quat_euler(*q) if len(q) == 3 else q
            r = V.quat_mul(node.r, q)
        s = node.s
        if "s" in p:
            s = tuple(a * b for a, b in zip(node.s, p["s"]))
        return t, r, s

    def world_tris(self, pose=None):
        """Yield (Mesh, material, matrix) in world space for a pose (None = rest)."""
        out = []

        def rec(node, M):
            t, r, s = self.node_pose(node, pose)
            W = V.mat_mul(M, V.mat_from_trs(t, r, s))
            for mesh, mat in (node.mesh or []):
                out.append((mesh, mat, W))
            for c in node.children:
                rec(c, W)
        rec(self.root, V.MID)
        return out

    def bounds(self, pose=None):
        lo = [1e9] * 3
        hi = [-1e9] * 3
        for mesh, _, W in self.world_tris(pose):
            for p in mesh.pos:
                q = V.mat_apply(W, p)
                for i in range(3):
                    lo[i] = min(lo[i], q[i])
                    hi[i] = max(hi[i], q[i])
        return lo, hi

    def part(self, node, mat="vc", textured=False):
        """The mesh drawn at node with material mat (created on first use)."""
        from .mesh import Mesh
        if node.mesh is None:
            node.mesh = []
        for m, name in node.mesh:
            if name == mat:
                return m
        if mat not in self.materials:
            self.material(mat)
        m = Mesh(textured=textured)
        node.mesh.append((m, mat))
        return m

    def find(self, name):
        for n in self.root.walk():
            if n.name == name:
                return n
        raise KeyError(name)

    def ground(self):
        """Shift the root's children so the rest pose stands on y = 0."""
        lo, _ = self.bounds()
        for c in self.root.children:
            c.t = (c.t[0], c.t[1] - lo[1], c.t[2])
        for m, _ in (self.root.mesh or []):
            m.pos = [(p[0], p[1] - lo[1], p[2]) for p in m.pos]

    def tri_count(self):
        return sum(m.tri_count for n in self.root.walk() for m, _ in (n.mesh or []))

    # ---- writer ----
    def to_glb(self):
        bin_ = bytearray()
        views, accessors = [], []

        def view(data, target=None):
            while len(bin_) % 4:
                bin_.append(0)
            v = {"buffer": 0, "byteOffset": len(bin_), "byteLength": len(data)}
            if target:
                v["target"] = target
            bin_.extend(data)
            views.append(v)
            return len(views) - 1

        def acc_float(rows, typ, target=None, minmax=False):
            n = len(rows[0]) if typ != "SCALAR" else 1
            flat = [float(x) for row in rows for x in (row if n > 1 else (row,))]
            data = struct.pack("<%df" % len(flat), *flat)
            a = {"bufferView": view(data, target), "componentType": 5126, "count": len(rows), "type": typ}
            if minmax:
                cols = [[(row if n > 1 else (row,))[i] for row in rows] for i in range(n)]
                # min/max from the stored float32 values so readers' range checks agree
                f32 = lambda x: struct.unpack("<f", struct.pack("<f", x))[0]
                a["min"] = [f32(min(c)) for c in cols]
                a["max"] = [f32(max(c)) for c in cols]
            accessors.append(a)
            return len(accessors) - 1

        def acc_index(idx):
            big = max(idx) >= 65536
            data = struct.pack("<%d%s" % (len(idx), "I" if big else "H"), *idx)
            accessors.append({"bufferView": view(data, 34963), "componentType": 5125 if big else 5123,
                              "count": len(idx), "type": "SCALAR"})
            return len(accessors) - 1

        gl = {"asset": {"version": "2.0", "generator": "Burrowtide tools/generate_all.py"},
              "scene": 0, "scenes": [{"name": self.name, "nodes": [0]}], "nodes": [], "meshes": [],
              "materials": [], "buffers": []}
        mat_index = {}
        images, textures = [], []
        for name, m in self.materials.items():
            md = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [_r(c) for c in m["color"]],
                                                          "metallicFactor": 0.0, "roughnessFactor": 1.0}}
            if m["texture"] is not None:
                iv = view(m["texture"])
                images.append({"name": name + "_image", "bufferView": iv, "mimeType": "image/png"})
                textures.append({"sampler": 0, "source": len(images) - 1})
                md["pbrMetallicRoughness"]["baseColorTexture"] = {"index": len(textures) - 1, "texCoord": 0}
            if m["emissive"] is not None:
                md["emissiveFactor"] = [_r(c) for c in m["emissive"]]
            if m["blend"]:
                md["alphaMode"] = "BLEND"
            if m["double_sided"] or m["blend"]:
                md["doubleSided"] = True
            mat_index[name] = len(gl["materials"])
            gl["materials"].append(md)

        nodes = list(self.root.walk())
        node_id = {id(n): i for i, n in enumerate(nodes)}
        names = [n.name for n in nodes]
        assert len(set(names)) == len(names), "node names must be unique in %s" % self.name
        for n in nodes:
            nd = {"name": n.name}
            if n.children:
                nd["children"] = [node_id[id(c)] for c in n.children]
            if any(abs(x) > 1e-9 for x in n.t):
                nd["translation"] = [_r(x) for x in n.t]
            if n.r != V.QID:
                nd["rotation"] = [_r(x, 7) for x in n.r]
            if n.s != (1.0, 1.0, 1.0):
                nd["scale"] = [_r(x) for x in n.s]
            if n.mesh:
                prims = []
                for mesh, mat in n.mesh:
                    if mesh.tri_count == 0:
                        continue
                    attrs = {"POSITION": acc_float(mesh.pos, "VEC3", 34962, True),
                             "NORMAL": acc_float(mesh.nrm, "VEC3", 34962),
                             "COLOR_0": acc_float(mesh.col, "VEC4", 34962)}
                    if mesh.textured:
                        attrs["TEXCOORD_0"] = acc_float(mesh.uv, "VEC2", 34962)
                    prims.append({"attributes": attrs, "indices": acc_index(list(range(len(mesh.pos)))),
                                  "material": mat_index[mat], "mode": 4})
                nd["mesh"] = len(gl["meshes"])
                gl["meshes"].append({"name": n.name + "_mesh", "primitives": prims})
            gl["nodes"].append(nd)

        if self.clips:
            gl["animations"] = []
            animated = set()
            scaled = set()
            samples = {}
            for c in self.clips:
                keys = max(2, int(round(c.duration * FPS)) + 1)
                ts = [c.duration * i / (keys - 1) for i in range(keys)]
                poses = [c.pose(t) for t in ts]
                samples[c.name] = (ts, poses)
                for p in poses:
                    for nm, ch in p.items():
                        animated.add(nm)
                        if "s" in ch:
                            scaled.add(nm)
            unknown = animated - set(names)
            assert not unknown, "%s: clips animate unknown nodes %s" % (self.name, sorted(unknown))
            anim_nodes = [n for n in nodes if n.name in animated]
            for c in self.clips:
                ts, poses = samples[c.name]
                chans, samps = [], []
                tin = acc_float(ts, "SCALAR", None, True)
                for n in anim_nodes:
                    trs = [self.node_pose(n, p) for p in poses]
                    rots = []
                    for _, r, _ in trs:
                        if rots and sum(a * b for a, b in zip(rots[-1], r)) < 0:
                            r = tuple(-x for x in r)
                        rots.append(tuple(x / math.sqrt(sum(y * y for y in r)) for x in r))
                    paths = [("translation", [x[0] for x in trs], "VEC3"), ("rotation", rots, "VEC4")]
                    if n.name in scaled:
                        paths.append(("scale", [x[2] for x in trs], "VEC3"))
                    for path, vals, typ in paths:
                        samps.append({"input": tin, "output": acc_float(vals, typ), "interpolation": "LINEAR"})
                        chans.append({"sampler": len(samps) - 1, "target": {"node": node_id[id(n)], "path": path}})
                anim = {"name": c.name, "channels": chans, "samplers": samps}
                mode = ONE_SHOT_CLIPS.get(c.name)
                if mode:
                    # The loader reads this; without it every clip loops.
                    anim["extras"] = {"wrapMode": mode}
                gl["animations"].append(anim)

        if images:
            gl["images"] = images
            gl["textures"] = textures
            gl["samplers"] = [{"magFilter": 9729, "minFilter": 9729, "wrapS": 10497, "wrapT": 10497}]
        if not gl["meshes"]:
            del gl["meshes"]
        while len(bin_) % 4:
            bin_.append(0)
        gl["buffers"] = [{"byteLength": len(bin_)}]
        gl["bufferViews"] = views
        gl["accessors"] = accessors
        js = json.dumps(gl, separators=(",", ":")).encode("utf-8")
        while len(js) % 4:
            js += b" "
        total = 12 + 8 + len(js) + 8 + len(bin_)
        return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(js), 0x4E4F534A) + js
                + struct.pack("<II", len(bin_), 0x004E4942) + bytes(bin_))

    def manifest_entry(self, filename):
        lo, hi = self.bounds()
        return {"file": filename, "triangles": self.tri_count(),
                "bounds": {"min": [_r(x, 4) for x in lo], "max": [_r(x, 4) for x in hi]},
                "nodes": [n.name for n in self.root.walk()],
                "clips": [{"name": c.name, "duration": _r(c.duration, 4), "loop": c.loop} for c in self.clips]}
