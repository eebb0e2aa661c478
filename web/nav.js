// The navigation of the web build: the game's NavMesh, NavAgent and NavCrowd
// (src/platform/nav/*Web.cpp) call these functions, and they run Recast and
// Detour in the Recast module (@recast-navigation/wasm, its own wasm instance,
// loaded before the game starts). Meshes, agents and crowds are named by small
// integer handles; bulk data is copied between the two heaps through typed
// arrays. Each function does a whole query or step, so the game crosses into
// JS once per call it makes.
//
// What Detour keeps in a tile is read straight from the Recast module's memory
// (its layout is Detour's own tile format, version 7), which is also how the
// cache's tiles are checked before Detour is given them.

mergeInto(LibraryManager.library, {
  $BtNav__postset: 'addOnPreRun(function () { BtNav.load(); });',
  $BtNav: {
    R: null,
    meshes: [null],
    agents: [null],
    crowds: [null],

    // Starts loading the Recast module and holds the game's start until it is ready.
    load: function () {
      var isNode = typeof process === 'object' && process.versions && process.versions.node;
      var dir = Module['recastDir'];
      if (!dir) {
        dir = isNode ? require('path').join(__dirname, 'recast') + '/' : new URL('recast/', document.baseURI).href;
      }
      var url = isNode ? require('url').pathToFileURL(dir + 'recast-navigation.wasm.js').href
                       : dir + 'recast-navigation.wasm.js';
      var options = {};
      if (isNode) options.wasmBinary = require('fs').readFileSync(dir + 'recast-navigation.wasm.wasm');
      addRunDependency('recast');
      // Hidden from the toolchain's parser, which predates import().
      var importModule = new Function('u', 'return import(u)');
      importModule(url).then(function (m) { return m.default(options); }).then(function (R) {
        BtNav.init(R);
        removeRunDependency('recast');
      }, function (e) {
        err('navigation: the Recast module did not load: ' + e);
        abort('the Recast module did not load');
      });
    },

    init: function (R) {
      BtNav.R = R;
      BtNav.rc = new R.Recast();
      BtNav.dt = new R.Detour();
      BtNav.builder = new R.DetourNavMeshBuilder();
      BtNav.ctx = new R.rcContext();
      BtNav.uref = new R.UnsignedIntRef();
      BtNav.iref = new R.IntRef();
      BtNav.fref = new R.FloatRef();
      BtNav.bref = new R.BoolRef();
      BtNav.vec = new R.Vec3();
      BtNav.polys = new R.UnsignedIntArray();
      BtNav.path = new R.UnsignedIntArray();
      BtNav.visited = new R.UnsignedIntArray();
      BtNav.straight = new R.FloatArray();
      BtNav.straightFlags = new R.UnsignedCharArray();
      BtNav.straightRefs = new R.UnsignedIntArray();
      BtNav.END = R.DT_STRAIGHTPATH_END;
      // For the browser test: where the walkers are (Module.navWalkers()).
      Module['navWalkers'] = BtNav.walkers;
    },

    // Every crowd agent's and path agent's position, crowd agents first.
    walkers: function () {
      var out = [];
      BtNav.crowds.forEach(function (c) {
        if (!c) return;
        for (var i = 0; i < c.crowd.getAgentCount(); ++i) {
          var a = c.crowd.getAgent(i);
          if (a.get_active()) out.push([a.get_npos(0), a.get_npos(1), a.get_npos(2)]);
        }
      });
      BtNav.agents.forEach(function (a) { if (a) out.push(a.pos.slice()); });
      return out;
    },

    // --- helpers ---

    failed: function (status) { return (status & 0x80000000) !== 0; },
    f32: function (x) { return Math.fround(x); },
    vec3: function (ptr) { return [HEAPF32[ptr >> 2], HEAPF32[(ptr >> 2) + 1], HEAPF32[(ptr >> 2) + 2]]; },
    put3: function (ptr, v) { HEAPF32[ptr >> 2] = v[0]; HEAPF32[(ptr >> 2) + 1] = v[1]; HEAPF32[(ptr >> 2) + 2] = v[2]; },
    readVec: function () { var v = BtNav.vec; return [v.get_x(), v.get_y(), v.get_z()]; },
    dist: function (a, b) {
      var x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
      return Math.fround(Math.sqrt(x * x + y * y + z * z));
    },
    ilog2: function (v) { var bits = 0; while ((1 << bits) < v) ++bits; return bits; },
    // Copies refs into one of the module's arrays (sized to them) for a query that takes a corridor.
    fill: function (arr, refs, n) {
      arr.resize(n);
      if (n) BtNav.R.HEAPU32.set(refs.subarray(0, n), arr.getDataPointer() >> 2);
      return arr;
    },
    refsOf: function (arr) {
      var n = arr.get_size();
      return BtNav.R.HEAPU32.slice(arr.getDataPointer() >> 2, (arr.getDataPointer() >> 2) + n);
    },

    // The nearest polygon within `ext`, held to the box (Detour clamps the box
    // into each tile's bounds, so a point far above or below a tile could
    // otherwise still find one). Null when there is none.
    snap: function (m, p, ext) {
      var b = BtNav, f = b.f32;
      b.uref.set_value(0);
      var st = m.query.findNearestPoly(p, ext, m.filter, b.uref, b.vec, b.bref);
      var ref = b.uref.get_value();
      if (b.failed(st) || !ref) return null;
      var out = b.readVec();
      for (var k = 0; k < 3; ++k) {
        if (f(Math.abs(f(out[k] - p[k]))) > f(ext[k] + f(1e-3))) return null;
      }
      return { ref: ref, pos: out };
    },

    islandOf: function (m, ref) {
      var it = (ref >>> m.polyBits) & ((1 << m.tileBits) - 1);
      var ip = ref & ((1 << m.polyBits) - 1);
      var slot = m.tileBase[it] + ip;
      return slot < m.islands.length ? m.islands[slot] : -1;
    },

    // Offsets of a tile's sections in its data, from its header (Detour's layout).
    layout: function (H32, h) {
      var align4 = function (n) { return (n + 3) & ~3; };
      var c = {
        polyCount: H32[(h + 24) >> 2], vertCount: H32[(h + 28) >> 2], maxLinkCount: H32[(h + 32) >> 2],
        detailMeshCount: H32[(h + 36) >> 2], detailVertCount: H32[(h + 40) >> 2], detailTriCount: H32[(h + 44) >> 2],
        bvNodeCount: H32[(h + 48) >> 2], offMeshConCount: H32[(h + 52) >> 2], offMeshBase: H32[(h + 56) >> 2],
      };
      var at = 100;
      c.verts = at; at += align4(12 * c.vertCount);
      c.polys = at; at += align4(32 * c.polyCount);
      c.links = at; at += align4(12 * c.maxLinkCount);
      c.details = at; at += align4(12 * c.detailMeshCount);
      c.detailVerts = at; at += align4(12 * c.detailVertCount);
      c.detailTris = at; at += align4(4 * c.detailTriCount);
      c.bvNodes = at; at += align4(16 * c.bvNodeCount);
      c.offMesh = at; at += align4(36 * c.offMeshConCount);
      c.size = at;
      return c;
    },

    // Whether tile bytes are safe to hand to Detour: every count and index
    // inside the tile stays inside it (Detour follows them without checks).
    tileFits: function (bytes, maxPolys) {
      if (bytes.length < 100 || (bytes.byteOffset & 3)) return false;
      var dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
      var i32 = function (o) { return dv.getInt32(o, true); };
      if (i32(0) !== BtNav.dt.NAVMESH_MAGIC || i32(4) !== BtNav.dt.NAVMESH_VERSION) return false;
      for (var o = 24; o <= 52; o += 4) {
        if (i32(o) < 0 || i32(o) > (1 << 24)) return false;
      }
      var H32 = new Int32Array(bytes.buffer, bytes.byteOffset, bytes.length >> 2);
      var c = BtNav.layout(H32, 0);
      if (c.size > bytes.length || c.detailMeshCount !== c.polyCount || c.polyCount > maxPolys) return false;
      if (c.maxLinkCount <= 0 && c.polyCount > 0) return false;
      for (var p = 0; p < c.polyCount; ++p) {
        var po = c.polys + 32 * p;
        var nv = bytes[po + 30];
        if (nv < 3 || nv > 6) return false;
        for (var v = 0; v < nv; ++v) {
          if (dv.getUint16(po + 4 + 2 * v, true) >= c.vertCount) return false;
          var nei = dv.getUint16(po + 16 + 2 * v, true);
          if (nei !== 0 && !(nei & 0x8000) && nei > c.polyCount) return false;
        }
        var d = c.details + 12 * p;
        var vb = dv.getUint32(d, true), tb = dv.getUint32(d + 4, true), dvc = bytes[d + 8], dtc = bytes[d + 9];
        if (vb + dvc > c.detailVertCount || tb + dtc > c.detailTriCount) return false;
        for (var t = 0; t < dtc; ++t) {
          var tri = c.detailTris + 4 * (tb + t);
          for (var k = 0; k < 3; ++k) {
            if (bytes[tri + k] >= nv + dvc) return false;
          }
        }
      }
      for (var n = 0; n < c.bvNodeCount; ++n) {
        var ni = i32(c.bvNodes + 16 * n + 12);
        if (ni >= 0 ? ni >= c.polyCount : (ni === -2147483648 || n - ni > c.bvNodeCount)) return false;
      }
      for (var q = 0; q < c.offMeshConCount; ++q) {
        if (dv.getUint16(c.offMesh + 36 * q + 28, true) >= c.polyCount) return false;
      }
      return c.offMeshBase <= c.polyCount;
    },

    // The tile in slot t: its struct and data in the module's memory, or null when empty.
    tileAt: function (m, t) {
      var R = BtNav.R;
      var tp = R.getPointer(m.nav.getTile(t));
      if (!tp) return null;
      var H32 = R.HEAP32;
      var header = H32[(tp + 8) >> 2];
      if (!header) return null;
      return { ptr: tp, header: header, data: H32[(tp + 44) >> 2], dataSize: H32[(tp + 48) >> 2],
               polyCount: H32[(header + 24) >> 2] };
    },

    newMesh: function (params, ext) {
      var R = BtNav.R;
      var np = new R.dtNavMeshParams();
      for (var k = 0; k < 3; ++k) np.set_orig(k, params.orig[k]);
      np.set_tileWidth(params.tileWidth);
      np.set_tileHeight(params.tileHeight);
      np.set_maxTiles(params.maxTiles);
      np.set_maxPolys(params.maxPolys);
      var nav = new R.NavMesh();
      var ok = nav.initTiled(np);
      R.destroy(np);
      if (!ok) { nav.destroy(); return null; }
      return { nav: nav, params: params, ext: ext, query: null, filter: null,
               tileBits: BtNav.ilog2(params.maxTiles), polyBits: BtNav.ilog2(params.maxPolys),
               stats: [0, 0, 0] };
    },

    // Hands tile bytes in the module's memory to the mesh, which frees them from then on.
    addTile: function (m, data) {
      var st = m.nav.addTile(data, BtNav.R.DT_TILE_FREE_DATA, 0, BtNav.uref);
      if (BtNav.failed(st)) {
        data.free();
        BtNav.R.destroy(data);
        return false;
      }
      data.set_isView(true);
      BtNav.R.destroy(data);
      return true;
    },

    // Query, islands and stats of a mesh whose tiles are all added.
    finish: function (m) {
      var b = BtNav, R = b.R;
      m.query = new R.NavMeshQuery();
      if (b.failed(m.query.init(m.nav, 32768))) return false;
      m.filter = new R.dtQueryFilter();
      m.filter.setIncludeFlags(1);
      m.filter.setExcludeFlags(0);
      // Flood the polygon links once so reachability is a lookup, and a search
      // towards another island never has to exhaust the node pool to fail.
      var maxTiles = m.nav.getMaxTiles();
      var tiles = [];
      m.tileBase = new Uint32Array(maxTiles);
      var total = 0, used = 0;
      for (var t = 0; t < maxTiles; ++t) {
        m.tileBase[t] = total;
        var tile = b.tileAt(m, t);
        tiles.push(tile);
        if (tile && tile.polyCount > 0) { total += tile.polyCount; ++used; }
      }
      var NONE = 0xffffffff;
      m.islands = new Uint32Array(total).fill(NONE);
      var next = 0, stack = [];
      var H32 = R.HEAP32, HU32 = R.HEAPU32;
      var polyMask = (1 << m.polyBits) - 1, tileMask = (1 << m.tileBits) - 1;
      for (t = 0; t < maxTiles; ++t) {
        tile = tiles[t];
        if (!tile) continue;
        var base = m.nav.getPolyRefBase(m.nav.getTile(t)) >>> 0;
        // Parameters a loaded file chose may not leave room to number every
        // polygon of the tile; such a mesh is refused rather than misread.
        if (tile.polyCount > 0) {
          var last = (base | (tile.polyCount - 1)) >>> 0;
          if (((last >>> m.polyBits) & tileMask) !== t || (last & polyMask) !== tile.polyCount - 1 ||
              !m.nav.isValidPolyRef(last)) {
            return false;
          }
        }
        for (var p = 0; p < tile.polyCount; ++p) {
          var slot = m.tileBase[t] + p;
          if (m.islands[slot] !== NONE) continue;
          var id = next++;
          m.islands[slot] = id;
          stack.length = 0;
          stack.push(t, p);
          while (stack.length) {
            var sp = stack.pop(), st = stack.pop();
            var rt = tiles[st];
            var polys = H32[(rt.ptr + 12) >> 2], links = H32[(rt.ptr + 20) >> 2];
            var maxLinks = H32[(rt.header + 32) >> 2];
            for (var l = HU32[(polys + 32 * sp) >> 2]; l !== NONE; l = HU32[(links + 12 * l + 4) >> 2]) {
              // A loaded mesh could link anywhere: such a mesh is refused, not followed.
              if (l >= maxLinks) return false;
              var nb = HU32[(links + 12 * l) >> 2];
              if (!nb) continue;
              var nt = (nb >>> m.polyBits) & tileMask, np = nb & polyMask;
              var ntile = nt < maxTiles ? tiles[nt] : null;
              if (!ntile || np >= ntile.polyCount) return false;
              var ns = m.tileBase[nt] + np;
              if (m.islands[ns] === NONE) {
                m.islands[ns] = id;
                stack.push(nt, np);
              }
            }
          }
        }
      }
      m.stats = [used, total, next];
      return true;
    },

    register: function (list, item) {
      for (var i = 1; i < list.length; ++i) {
        if (!list[i]) { list[i] = item; return i; }
      }
      list.push(item);
      return list.length - 1;
    },

    freeMesh: function (m) {
      var R = BtNav.R;
      if (m.filter) R.destroy(m.filter);
      if (m.query) m.query.destroy();
      m.nav.destroy();
    },

    // --- the bake: Recast's steps for one tile, the same as the desktop's ---

    buildTile: function (c, vertArray, nverts, tris, tx, ty, tmin, tmax) {
      var b = BtNav, R = b.R, rc = b.rc, ctx = b.ctx, f = b.f32;
      var out = { data: null, error: '' };
      var ntris = tris.length / 3;
      if (!ntris) return out;
      var bmin = [f(tmin[0] - f(c.borderSize * c.cs)), tmin[1], f(tmin[2] - f(c.borderSize * c.cs))];
      var bmax = [f(tmax[0] + f(c.borderSize * c.cs)), tmax[1], f(tmax[2] + f(c.borderSize * c.cs))];
      var width, height;
      if (c.tileSize > 0) {
        width = height = c.tileSize + c.borderSize * 2;
      } else {
        var grid = rc.calcGridSize(bmin, bmax, c.cs);
        width = grid.get_width();
        height = grid.get_height();
        R.destroy(grid);
      }
      var hf = null, chf = null, cset = null, pmesh = null, dmesh = null;
      var triArray = new R.IntArray(), areas = new R.UnsignedCharArray();
      var cleanup = function () {
        if (hf) rc.freeHeightfield(hf);
        if (chf) rc.freeCompactHeightfield(chf);
        if (cset) rc.freeContourSet(cset);
        if (pmesh) rc.freePolyMesh(pmesh);
        if (dmesh) rc.freePolyMeshDetail(dmesh);
        triArray.free(); R.destroy(triArray);
        areas.free(); R.destroy(areas);
      };
      var fail = function (why) { out.error = why; cleanup(); return out; };
      hf = rc.allocHeightfield();
      if (!rc.createHeightfield(ctx, hf, width, height, bmin, bmax, c.cs, c.ch)) return fail('out of memory for the voxel field');
      triArray.resize(tris.length);
      R.HEAP32.set(tris, triArray.getDataPointer() >> 2);
      areas.resize(ntris);
      R.HEAPU8.fill(0, areas.getDataPointer(), areas.getDataPointer() + ntris);
      rc.markWalkableTriangles(ctx, c.slope, vertArray, nverts, triArray, ntris, areas);
      if (!rc.rasterizeTriangles(ctx, vertArray, nverts, triArray, areas, ntris, hf, c.walkableClimb)) {
        return fail('rasterising the triangles failed');
      }
      rc.filterLowHangingWalkableObstacles(ctx, c.walkableClimb, hf);
      rc.filterLedgeSpans(ctx, c.walkableHeight, c.walkableClimb, hf);
      rc.filterWalkableLowHeightSpans(ctx, c.walkableHeight, hf);
      chf = rc.allocCompactHeightfield();
      if (!rc.buildCompactHeightfield(ctx, c.walkableHeight, c.walkableClimb, hf, chf)) {
        return fail('building the compact heightfield failed');
      }
      rc.freeHeightfield(hf);
      hf = null;
      if (!rc.erodeWalkableArea(ctx, c.walkableRadius, chf)) return fail('eroding the walkable area failed');
      var regions;
      if (c.partition === 0) {
        regions = rc.buildDistanceField(ctx, chf) &&
                  rc.buildRegions(ctx, chf, c.borderSize, c.minRegionArea, c.mergeRegionArea);
      } else if (c.partition === 1) {
        regions = rc.buildRegionsMonotone(ctx, chf, c.borderSize, c.minRegionArea, c.mergeRegionArea);
      } else {
        regions = rc.buildLayerRegions(ctx, chf, c.borderSize, c.minRegionArea);
      }
      if (!regions) return fail('building regions failed');
      cset = rc.allocContourSet();
      if (!rc.buildContours(ctx, chf, c.maxError, c.maxEdgeLen, cset, R.RC_CONTOUR_TESS_WALL_EDGES)) {
        return fail('tracing contours failed');
      }
      if (cset.get_nconts() === 0) { cleanup(); return out; }
      pmesh = rc.allocPolyMesh();
      if (!rc.buildPolyMesh(ctx, cset, c.maxVertsPerPoly, pmesh)) return fail('building polygons failed');
      var npolys = pmesh.get_npolys();
      if (npolys === 0) { cleanup(); return out; }
      dmesh = rc.allocPolyMeshDetail();
      if (!rc.buildPolyMeshDetail(ctx, pmesh, chf, c.detailSampleDist, c.detailSampleMaxError, dmesh)) {
        return fail('building the height detail failed');
      }
      if (pmesh.get_nverts() >= 0xffff) return fail('too many vertices in one tile; use smaller tiles');
      // Voxel tops round up by up to a cell; the field starts half a cell low
      // and the result is lowered by that half cell, so the surface lies
      // within half a cell of the geometry and flat floors come out exact.
      var lower = f(0.5 * c.ch);
      pmesh.set_bmin(1, f(pmesh.get_bmin(1) - lower));
      pmesh.set_bmax(1, f(pmesh.get_bmax(1) - lower));
      var ndv = dmesh.get_nverts();
      for (var i = 0; i < ndv; ++i) dmesh.set_verts(i * 3 + 1, f(dmesh.get_verts(i * 3 + 1) - lower));
      for (i = 0; i < npolys; ++i) {
        var walkable = pmesh.get_areas(i) === b.rc.WALKABLE_AREA;
        pmesh.set_areas(i, 0);
        pmesh.set_flags(i, walkable ? 1 : 0);
      }
      var params = new R.dtNavMeshCreateParams();
      b.builder.setPolyMeshCreateParams(params, pmesh);
      b.builder.setPolyMeshDetailCreateParams(params, dmesh);
      params.set_offMeshConCount(0);
      params.set_userId(0);
      params.set_walkableHeight(c.agentHeight);
      params.set_walkableRadius(c.agentRadius);
      params.set_walkableClimb(c.maxClimb);
      params.set_tileX(tx);
      params.set_tileY(ty);
      params.set_tileLayer(0);
      for (var k = 0; k < 3; ++k) {
        params.set_bmin(k, pmesh.get_bmin(k));
        params.set_bmax(k, pmesh.get_bmax(k));
      }
      params.set_cs(c.cs);
      params.set_ch(c.ch);
      params.set_buildBvTree(true);
      var result = b.builder.createNavMeshData(params);
      R.destroy(params);
      if (result.get_success()) {
        out.data = result.get_navMeshData();
      } else {
        out.error = 'creating the tile data failed';
      }
      R.destroy(result);
      cleanup();
      return out;
    },

    // The corners of the corridor ahead, as dtPathCorridor finds them: the
    // string-pulled path with the corners the agent already stands on dropped.
    corners: function (a, max) {
      var b = BtNav, R = b.R, m = a.mesh;
      b.fill(b.path, a.path, a.npath);
      b.straight.resize(max * 3);
      b.straightFlags.resize(max);
      b.straightRefs.resize(max);
      b.iref.set_value(0);
      m.query.findStraightPath(a.pos, a.target, b.path, b.straight, b.straightFlags, b.straightRefs, b.iref, max, 0);
      var n = b.iref.get_value();
      var fp = b.straight.getDataPointer() >> 2, flp = b.straightFlags.getDataPointer();
      var out = [];
      for (var i = 0; i < n; ++i) {
        var c = [R.HEAPF32[fp + 3 * i], R.HEAPF32[fp + 3 * i + 1], R.HEAPF32[fp + 3 * i + 2]];
        c.flags = R.HEAPU8[flp + i];
        out.push(c);
      }
      while (out.length) {
        var dx = out[0][0] - a.pos[0], dz = out[0][2] - a.pos[2];
        if (Math.fround(dx * dx + dz * dz) > Math.fround(0.01 * 0.01)) break;
        out.shift();
      }
      return out;
    },

    // Moves the corridor's start along the mesh towards `goal`, as dtPathCorridor::movePosition.
    movePosition: function (a, goal) {
      var b = BtNav, m = a.mesh;
      b.visited.resize(16);
      var st = m.query.moveAlongSurface(a.path[0], a.pos, goal, m.filter, b.vec, b.visited, 16);
      if (b.failed(st)) return false;
      var result = b.readVec();
      var visited = b.refsOf(b.visited);
      var nvisited = visited.length;
      var furthestPath = -1, furthestVisited = -1;
      for (var i = a.npath - 1; i >= 0; --i) {
        var found = false;
        for (var j = nvisited - 1; j >= 0; --j) {
          if (a.path[i] === visited[j]) { furthestPath = i; furthestVisited = j; found = true; }
        }
        if (found) break;
      }
      if (furthestPath !== -1 && furthestVisited !== -1) {
        var req = nvisited - furthestVisited;
        var orig = Math.min(furthestPath + 1, a.npath);
        var size = Math.max(0, a.npath - orig);
        if (req + size > a.path.length) size = a.path.length - req;
        if (size) a.path.copyWithin(req, orig, orig + size);
        for (i = 0; i < req; ++i) a.path[i] = visited[nvisited - 1 - i];
        a.npath = req + size;
      }
      var h = a.pos[1];
      if (!b.failed(m.query.getPolyHeight(a.path[0], result, b.fref))) h = b.fref.get_value();
      result[1] = h;
      a.pos = result;
      return true;
    },

    distanceLeft: function (a) {
      var max = 128;
      var cs = BtNav.corners(a, max);
      var sum = 0, from = a.pos;
      for (var i = 0; i < cs.length; ++i) {
        sum = Math.fround(sum + BtNav.dist(from, cs[i]));
        from = cs[i];
      }
      if (cs.length === max && !(cs[max - 1].flags & BtNav.END)) sum = Math.fround(sum + BtNav.dist(from, a.target));
      return sum;
    },

    advance: function (a, length) {
      var f = BtNav.f32;
      // Corners passed within one step; beyond this a huge dt just loses distance.
      for (var i = 0; i < 16 && length > 1e-5; ++i) {
        var cs = BtNav.corners(a, 4);
        if (!cs.length) break;
        var d = BtNav.dist(a.pos, cs[0]);
        var goal = cs[0];
        if (d > length) {
          var s = f(length / d);
          goal = [f(a.pos[0] + f(f(cs[0][0] - a.pos[0]) * s)), f(a.pos[1] + f(f(cs[0][1] - a.pos[1]) * s)),
                  f(a.pos[2] + f(f(cs[0][2] - a.pos[2]) * s))];
          length = 0;
        } else {
          length = f(length - d);
        }
        if (!BtNav.movePosition(a, goal)) break;
      }
    },

    resetCorridor: function (a, ref, pos) {
      a.path[0] = ref;
      a.npath = 1;
      a.pos = pos.slice();
      a.target = pos.slice();
    },
  },

  // --- meshes ---

  // Bakes the tiles the game planned: `tris` holds every tile's triangles one
  // after another, tile i's from triStart[i] to triStart[i + 1]. Returns a mesh
  // handle, or 0 with the reason in `error`.
  bt_nav_bake__deps: ['$BtNav'],
  bt_nav_bake: function (verts, nverts, tris, triStart, cfgF, cfgI, stats, error, errorSize) {
    var b = BtNav, R = b.R;
    var F = function (i) { return HEAPF32[(cfgF >> 2) + i]; };
    var I = function (i) { return HEAP32[(cfgI >> 2) + i]; };
    var c = {
      bmin: [F(0), F(1), F(2)], bmax: [F(3), F(4), F(5)], cs: F(6), ch: F(7), slope: F(8), maxError: F(9),
      detailSampleDist: F(10), detailSampleMaxError: F(11), tileWorld: F(12), agentHeight: F(13),
      agentRadius: F(14), maxClimb: F(15), tileWidth: F(16), tileHeight: F(17), ext: [F(18), F(19), F(20)],
      walkableHeight: I(0), walkableClimb: I(1), walkableRadius: I(2), maxEdgeLen: I(3), minRegionArea: I(4),
      mergeRegionArea: I(5), maxVertsPerPoly: I(6), tileSize: I(7), borderSize: I(8), tilesX: I(9),
      tilesZ: I(10), maxTiles: I(11), maxPolys: I(12), partition: I(13),
    };
    var setError = function (why) { stringToUTF8(why, error, errorSize); return 0; };
    var vertArray = new R.FloatArray();
    vertArray.resize(nverts * 3);
    R.HEAPF32.set(HEAPF32.subarray(verts >> 2, (verts >> 2) + nverts * 3), vertArray.getDataPointer() >> 2);
    var tileCount = c.tilesX * c.tilesZ;
    var built = [];
    var problem = '';
    for (var i = 0; i < tileCount && !problem; ++i) {
      var tx = i % c.tilesX, tz = Math.floor(i / c.tilesX);
      var tmin = c.bmin.slice(), tmax = c.bmax.slice();
      if (c.tileSize > 0) {
        tmin[0] = b.f32(c.bmin[0] + b.f32(tx * c.tileWorld));
        tmin[2] = b.f32(c.bmin[2] + b.f32(tz * c.tileWorld));
        tmax[0] = b.f32(tmin[0] + c.tileWorld);
        tmax[2] = b.f32(tmin[2] + c.tileWorld);
      }
      var from = HEAP32[(triStart >> 2) + i], to = HEAP32[(triStart >> 2) + i + 1];
      var t = b.buildTile(c, vertArray, nverts, HEAP32.subarray((tris >> 2) + from, (tris >> 2) + to), tx, tz, tmin, tmax);
      if (t.error) problem = 'tile ' + i + ': ' + t.error;
      built.push(t.data);
    }
    vertArray.free();
    R.destroy(vertArray);
    var m = problem ? null : b.newMesh({ orig: c.bmin, tileWidth: c.tileWidth, tileHeight: c.tileHeight,
                                         maxTiles: c.maxTiles, maxPolys: c.maxPolys }, c.ext);
    if (!problem && !m) problem = 'out of memory for the nav mesh';
    for (i = 0; i < built.length; ++i) {
      if (!built[i]) continue;
      if (problem) {
        built[i].free();
        R.destroy(built[i]);
      } else if (!b.addTile(m, built[i])) {
        problem = 'tile ' + i + ' has too many polygons';
      }
    }
    if (problem) {
      if (m) b.freeMesh(m);
      return setError(problem);
    }
    if (!b.finish(m)) {
      b.freeMesh(m);
      return setError('out of memory for the query');
    }
    for (i = 0; i < 3; ++i) HEAP32[(stats >> 2) + i] = m.stats[i];
    return b.register(b.meshes, m);
  },

  // Loads the payload of a cached mesh (the envelope was checked by the game).
  // Returns a handle, or -1 for a bad header, -2 for a bad tile and -3 for a
  // tile Detour refuses (its index in stats[0]), -4 for no polygons.
  bt_nav_load__deps: ['$BtNav'],
  bt_nav_load: function (payload, size, ext, stats) {
    var b = BtNav, R = b.R;
    var bytes = HEAPU8.slice(payload, payload + size);
    var dv = new DataView(bytes.buffer);
    if (size < 32) return -1;
    var params = { orig: [dv.getFloat32(0, true), dv.getFloat32(4, true), dv.getFloat32(8, true)],
                   tileWidth: dv.getFloat32(12, true), tileHeight: dv.getFloat32(16, true),
                   maxTiles: dv.getInt32(20, true), maxPolys: dv.getInt32(24, true) };
    var count = dv.getUint32(28, true);
    if (params.maxTiles <= 0 || params.maxPolys <= 0 || params.maxTiles > (1 << 16) || params.maxPolys > (1 << 22) ||
        count > params.maxTiles) {
      return -1;
    }
    var m = b.newMesh(params, b.vec3(ext));
    if (!m) return -1;
    var at = 32;
    for (var i = 0; i < count; ++i) {
      var tileSize = at + 4 <= size ? dv.getUint32(at, true) : 0;
      at += 4;
      // Tile data is 4-byte aligned within the payload; a copy keeps it so whatever the offset.
      var tile = tileSize > 0 && at + tileSize <= size ? bytes.slice(at, at + tileSize) : null;
      at += tileSize;
      if (!tile || !b.tileFits(tile, params.maxPolys)) {
        b.freeMesh(m);
        HEAP32[stats >> 2] = i;
        return -2;
      }
      var data = new R.UnsignedCharArray();
      data.resize(tileSize);
      R.HEAPU8.set(tile, data.getDataPointer());
      if (!b.addTile(m, data)) {
        b.freeMesh(m);
        HEAP32[stats >> 2] = i;
        return -3;
      }
    }
    if (!b.finish(m) || m.stats[1] === 0) {
      b.freeMesh(m);
      return -4;
    }
    for (i = 0; i < 3; ++i) HEAP32[(stats >> 2) + i] = m.stats[i];
    return b.register(b.meshes, m);
  },

  bt_nav_free__deps: ['$BtNav'],
  bt_nav_free: function (h) {
    var m = BtNav.meshes[h];
    if (!m) return;
    BtNav.freeMesh(m);
    BtNav.meshes[h] = null;
  },

  // The mesh's part of a cache file (see NavMesh::serialize): its parameters,
  // then each tile's size and bytes. With out == 0 only the size is returned.
  bt_nav_serialize__deps: ['$BtNav'],
  bt_nav_serialize: function (h, out) {
    var b = BtNav, m = b.meshes[h], R = b.R;
    var tiles = [];
    var size = 32;
    for (var t = 0; t < m.nav.getMaxTiles(); ++t) {
      var tile = b.tileAt(m, t);
      if (!tile || tile.dataSize <= 0) continue;
      tiles.push(tile);
      size += 4 + tile.dataSize;
    }
    if (!out) return size;
    var dv = new DataView(HEAPU8.buffer, out, size);
    for (var k = 0; k < 3; ++k) dv.setFloat32(4 * k, m.params.orig[k], true);
    dv.setFloat32(12, m.params.tileWidth, true);
    dv.setFloat32(16, m.params.tileHeight, true);
    dv.setInt32(20, m.params.maxTiles, true);
    dv.setInt32(24, m.params.maxPolys, true);
    dv.setUint32(28, tiles.length, true);
    var at = 32;
    for (var i = 0; i < tiles.length; ++i) {
      dv.setUint32(at, tiles[i].dataSize, true);
      HEAPU8.set(R.HEAPU8.subarray(tiles[i].data, tiles[i].data + tiles[i].dataSize), out + at + 4);
      at += 4 + tiles[i].dataSize;
    }
    return size;
  },

  // The nearest point of the mesh to p within ext, into out; 0 when there is none.
  bt_nav_nearest__deps: ['$BtNav'],
  bt_nav_nearest: function (h, p, ext, out) {
    var s = BtNav.snap(BtNav.meshes[h], BtNav.vec3(p), BtNav.vec3(ext));
    if (!s) return 0;
    BtNav.put3(out, s.pos);
    return 1;
  },

  bt_nav_reachable__deps: ['$BtNav'],
  bt_nav_reachable: function (h, a, c) {
    var m = BtNav.meshes[h];
    var sa = BtNav.snap(m, BtNav.vec3(a), m.ext), sb = BtNav.snap(m, BtNav.vec3(c), m.ext);
    return sa && sb && BtNav.islandOf(m, sa.ref) === BtNav.islandOf(m, sb.ref) ? 1 : 0;
  },

  // The corners of the path from a to c into out (3 floats each, at most
  // maxPoints); their count, 0 for no path, -1 when the search ran out of room.
  bt_nav_find_path__deps: ['$BtNav'],
  bt_nav_find_path: function (h, a, c, out, maxPoints) {
    var b = BtNav, R = b.R, m = b.meshes[h];
    var sa = b.snap(m, b.vec3(a), m.ext), sb = b.snap(m, b.vec3(c), m.ext);
    if (!sa || !sb || b.islandOf(m, sa.ref) !== b.islandOf(m, sb.ref)) return 0;
    b.polys.resize(4096);
    var st = m.query.findPath(sa.ref, sb.ref, sa.pos, sb.pos, m.filter, b.polys, 4096);
    var polys = b.refsOf(b.polys);
    if (b.failed(st) || polys.length === 0) return 0;
    if (polys[polys.length - 1] !== sb.ref) return -1;
    b.straight.resize(maxPoints * 3);
    b.straightFlags.resize(maxPoints);
    b.straightRefs.resize(maxPoints);
    b.iref.set_value(0);
    st = m.query.findStraightPath(sa.pos, sb.pos, b.polys, b.straight, b.straightFlags, b.straightRefs, b.iref, maxPoints, 0);
    if (b.failed(st)) return 0;
    var n = b.iref.get_value();
    var from = b.straight.getDataPointer() >> 2;
    HEAPF32.set(R.HEAPF32.subarray(from, from + 3 * n), out >> 2);
    return n;
  },

  // The walkable surface's triangles (9 floats each) into out; their count.
  // With out == 0 only the count is returned.
  bt_nav_debug_triangles__deps: ['$BtNav'],
  bt_nav_debug_triangles: function (h, out) {
    var b = BtNav, m = b.meshes[h], R = b.R;
    var F = R.HEAPF32, U8 = R.HEAPU8, H32 = R.HEAP32, U16 = R.HEAPU16;
    var n = 0;
    for (var t = 0; t < m.nav.getMaxTiles(); ++t) {
      var tile = b.tileAt(m, t);
      if (!tile) continue;
      var tp = tile.ptr;
      var polys = H32[(tp + 12) >> 2], verts = H32[(tp + 16) >> 2], details = H32[(tp + 24) >> 2];
      var dverts = H32[(tp + 28) >> 2], dtris = H32[(tp + 32) >> 2];
      for (var p = 0; p < tile.polyCount; ++p) {
        var po = polys + 32 * p;
        if ((U8[po + 31] >> 6) !== 0) continue;
        var vc = U8[po + 30];
        var d = details + 12 * p;
        var vertBase = H32[d >> 2] >>> 0, triBase = H32[(d + 4) >> 2] >>> 0, triCount = U8[d + 9];
        for (var j = 0; j < triCount; ++j) {
          var tri = dtris + (triBase + j) * 4;
          for (var k = 0; k < 3; ++k, ++n) {
            if (!out) continue;
            // Detail triangles index the polygon's own vertices first, then its extra detail vertices.
            var i = U8[tri + k];
            var v = i < vc ? verts + 12 * U16[(po + 4 + 2 * i) >> 1] : dverts + 12 * (vertBase + i - vc);
            HEAPF32[(out >> 2) + 3 * n] = F[v >> 2];
            HEAPF32[(out >> 2) + 3 * n + 1] = F[(v >> 2) + 1];
            HEAPF32[(out >> 2) + 3 * n + 2] = F[(v >> 2) + 2];
          }
        }
      }
    }
    return n / 3;
  },

  // --- agents: a path corridor each ---

  bt_nav_agent_new__deps: ['$BtNav'],
  bt_nav_agent_new: function (mesh) {
    return BtNav.register(BtNav.agents, { mesh: BtNav.meshes[mesh], path: new Uint32Array(4096), npath: 0,
                                          pos: [0, 0, 0], target: [0, 0, 0] });
  },

  bt_nav_agent_free__deps: ['$BtNav'],
  bt_nav_agent_free: function (h) { BtNav.agents[h] = null; },

  // Places the agent at the nearest point of the mesh (into out) with no path; 0 when off the mesh.
  bt_nav_agent_warp__deps: ['$BtNav'],
  bt_nav_agent_warp: function (h, p, out) {
    var a = BtNav.agents[h];
    var s = BtNav.snap(a.mesh, BtNav.vec3(p), a.mesh.ext);
    if (!s) return 0;
    BtNav.resetCorridor(a, s.ref, s.pos);
    BtNav.put3(out, s.pos);
    return 1;
  },

  bt_nav_agent_reset__deps: ['$BtNav'],
  bt_nav_agent_reset: function (h) {
    var a = BtNav.agents[h];
    BtNav.resetCorridor(a, a.path[0], a.pos);
  },

  // Plans a corridor to the destination; 0 (no path), 1 (complete) or 2
  // (partial), with the path's end and the distance left in out[0..3].
  bt_nav_agent_set_destination__deps: ['$BtNav'],
  bt_nav_agent_set_destination: function (h, p, out) {
    var b = BtNav, a = b.agents[h], m = a.mesh;
    var s = b.snap(m, b.vec3(p), m.ext);
    if (!s) return 0;
    b.polys.resize(4096);
    var st = m.query.findPath(a.path[0], s.ref, a.pos, s.pos, m.filter, b.polys, 4096);
    var polys = b.refsOf(b.polys);
    if (b.failed(st) || polys.length === 0) return 0;
    var end = s.pos;
    var partial = polys[polys.length - 1] !== s.ref;
    if (partial) {
      b.vec.set_x(end[0]); b.vec.set_y(end[1]); b.vec.set_z(end[2]);
      m.query.closestPointOnPoly(polys[polys.length - 1], end, b.vec, b.bref);
      end = b.readVec();
    }
    a.path.set(polys);
    a.npath = polys.length;
    a.target = end;
    b.put3(out, end);
    HEAPF32[(out >> 2) + 3] = b.distanceLeft(a);
    return partial ? 2 : 1;
  },

  // One step of up to `step` metres, braking so it halts exactly `stop`
  // metres before the end. out: position and distance left. Returns 1 once it stopped.
  bt_nav_agent_update__deps: ['$BtNav'],
  bt_nav_agent_update: function (h, step, stop, out) {
    var b = BtNav, a = b.agents[h];
    var remaining = b.distanceLeft(a);
    var last = false;
    if (Math.fround(remaining - step) <= stop) {
      step = Math.max(0, Math.fround(remaining - stop));
      last = true;
    }
    b.advance(a, step);
    remaining = b.distanceLeft(a);
    b.put3(out, a.pos);
    HEAPF32[(out >> 2) + 3] = remaining;
    return last || remaining <= stop ? 1 : 0;
  },

  // The corner the agent heads for into out; 0 when there is none.
  bt_nav_agent_steering_target__deps: ['$BtNav'],
  bt_nav_agent_steering_target: function (h, out) {
    var cs = BtNav.corners(BtNav.agents[h], 4);
    if (!cs.length) return 0;
    BtNav.put3(out, cs[0]);
    return 1;
  },

  // --- crowds ---

  bt_nav_crowd_new__deps: ['$BtNav'],
  bt_nav_crowd_new: function (mesh, maxAgents, maxRadius) {
    var b = BtNav, R = b.R, m = b.meshes[mesh];
    var crowd = b.dt.allocCrowd();
    if (!R.getPointer(crowd) || !crowd.init(maxAgents, maxRadius, m.nav.getNavMesh())) {
      if (R.getPointer(crowd)) b.dt.freeCrowd(crowd);
      return 0;
    }
    var filter = crowd.getEditableFilter(0);
    filter.setIncludeFlags(1);
    filter.setExcludeFlags(0);
    // One avoidance set, of medium quality: enough for a handful of animals.
    var avoid = crowd.getObstacleAvoidanceParams(0);
    avoid.set_velBias(0.5);
    avoid.set_adaptiveDivs(7);
    avoid.set_adaptiveRings(2);
    avoid.set_adaptiveDepth(3);
    crowd.setObstacleAvoidanceParams(0, avoid);
    return b.register(b.crowds, { crowd: crowd, mesh: m, params: new R.dtCrowdAgentParams() });
  },

  bt_nav_crowd_free__deps: ['$BtNav'],
  bt_nav_crowd_free: function (h) {
    var c = BtNav.crowds[h];
    if (!c) return;
    BtNav.dt.freeCrowd(c.crowd);
    BtNav.R.destroy(c.params);
    BtNav.crowds[h] = null;
  },

  // Adds an agent at p (already on the mesh); s: radius, height, speed,
  // acceleration, separation weight. Its index, or -1.
  bt_nav_crowd_add__deps: ['$BtNav'],
  bt_nav_crowd_add: function (h, p, s) {
    var b = BtNav, c = b.crowds[h], P = c.params;
    var S = function (i) { return HEAPF32[(s >> 2) + i]; };
    P.set_radius(S(0));
    P.set_height(S(1));
    P.set_maxSpeed(S(2));
    P.set_maxAcceleration(S(3));
    P.set_collisionQueryRange(b.f32(S(0) * 12));
    P.set_pathOptimizationRange(b.f32(S(0) * 30));
    P.set_separationWeight(S(4));
    // Anticipate turns, obstacle avoidance, separation, visibility and topology optimisation.
    P.set_updateFlags(1 | 2 | 16 | 4 | 8);
    P.set_obstacleAvoidanceType(0);
    P.set_queryFilterType(0);
    var index = c.crowd.addAgent(b.vec3(p), P);
    if (index < 0) return -1;
    if (c.crowd.getAgent(index).get_state() === b.R.DT_CROWDAGENT_STATE_INVALID) {
      c.crowd.removeAgent(index);
      return -1;
    }
    return index;
  },

  bt_nav_crowd_remove__deps: ['$BtNav'],
  bt_nav_crowd_remove: function (h, i) { BtNav.crowds[h].crowd.removeAgent(i); },

  bt_nav_crowd_active__deps: ['$BtNav'],
  bt_nav_crowd_active: function (h, i) {
    var a = BtNav.crowds[h].crowd.getAgent(i);
    return BtNav.R.getPointer(a) && a.get_active() ? 1 : 0;
  },

  // Walks agent i to the point of the mesh nearest p; 0 when p is off the mesh.
  bt_nav_crowd_set_target__deps: ['$BtNav'],
  bt_nav_crowd_set_target: function (h, i, p) {
    var c = BtNav.crowds[h];
    var s = BtNav.snap(c.mesh, BtNav.vec3(p), c.mesh.ext);
    if (!s) return 0;
    return c.crowd.requestMoveTarget(i, s.ref, s.pos) ? 1 : 2;
  },

  // A zero velocity request halts at once; resetting the target would coast to a stop.
  bt_nav_crowd_stop__deps: ['$BtNav'],
  bt_nav_crowd_stop: function (h, i) { BtNav.crowds[h].crowd.requestMoveVelocity(i, [0, 0, 0]); },

  bt_nav_crowd_set_speed__deps: ['$BtNav'],
  bt_nav_crowd_set_speed: function (h, i, speed) {
    var c = BtNav.crowds[h];
    var p = c.crowd.getAgent(i).get_params();
    if (p.get_maxSpeed() === speed) return;
    p.set_maxSpeed(Math.max(speed, 0));
    c.crowd.updateAgentParameters(i, p);
  },

  bt_nav_crowd_update__deps: ['$BtNav'],
  bt_nav_crowd_update: function (h, dt) { BtNav.crowds[h].crowd.update(dt, undefined); },

  // Agent i's position and velocity into out[0..5].
  bt_nav_crowd_state__deps: ['$BtNav'],
  bt_nav_crowd_state: function (h, i, out) {
    var a = BtNav.crowds[h].crowd.getAgent(i);
    for (var k = 0; k < 3; ++k) {
      HEAPF32[(out >> 2) + k] = a.get_npos(k);
      HEAPF32[(out >> 2) + 3 + k] = a.get_vel(k);
    }
  },
});
