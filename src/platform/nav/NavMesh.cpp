/*
 * Bakes, stores, loads and queries a Detour navigation mesh. A bake follows a plan, runs Recast's
 * steps for each tile, on several threads where it can, and then adds the tiles to the mesh on the
 * calling thread; a load checks each cached tile before it adds a copy. Both end in finish, which
 * sets up the query and its filter and labels connected polygons as islands, so it has to succeed
 * before a mesh is handed out. Path and reachability queries snap their points to polygons and
 * compare island labels first.
 */
#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "platform/log/Log.h"
#include "platform/nav/NavBakePlan.h"
#include "platform/nav/NavMeshImpl.h"

namespace bt {
namespace {

// buildTile sets this on walkable polygons and finish makes the filter ask for it, so a polygon
// without it is neither found nor crossed by a query.
constexpr unsigned short kWalkFlag = 1;
// Bounds on what a loaded file may ask Detour to allocate, far above any bake
// of ours; Detour's 32-bit references hold 22 bits for tiles and polygons.
constexpr int kMaxLoadedTiles = 1 << 16;
constexpr int kMaxLoadedPolys = 1 << 22;

// What building one tile left behind. Neither data nor an error means an empty tile, which the
// bake skips; an error fails the whole bake.
struct TileData {
  unsigned char* data = nullptr;  // dtAlloc'ed; owned by the nav mesh once added
  int size = 0;
  std::string error;
  std::vector<std::string> warnings;  // Recast's own complaints, logged by the caller
};

// Keeps Recast's warnings and errors so the main thread can log them.
class CollectingContext : public rcContext {
 public:
  // Each tile has its own context and its own list, so workers can log without a lock; the list
  // must outlive the context.
  explicit CollectingContext(std::vector<std::string>& out) : rcContext(true), out_(out) {
    enableTimer(false);
  }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // Stops at 8 messages a tile, so one bad tile can't flood the log.
    if (category != RC_LOG_PROGRESS && out_.size() < 8) out_.emplace_back(msg, static_cast<std::size_t>(len));
  }

 private:
  std::vector<std::string>& out_;
};

// Owns Recast's intermediate results, so each return from buildTile frees them, early ones
// included; the free functions accept the null pointers of steps not reached.
struct PolyMeshes {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~PolyMeshes() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Read by all workers at once and not changed while they run. The vertices stay in the caller's
// geometry, and base lacks the bounds and grid size, which buildTile fills in on its own copy.
struct BakeInput {
  const float* verts = nullptr;
  int vertCount = 0;
  rcConfig base{};
  NavMeshSettings settings;
};

// Recast's steps for one tile: voxelise the triangles, keep where an agent
// fits, then trace regions into convex polygons with a height detail mesh.
TileData buildTile(const BakeInput& in, const std::vector<int>& tris, int tx, int ty,
                   const float* tileMin, const float* tileMax) {
  TileData out;
  if (tris.empty()) return out;
  CollectingContext ctx(out.warnings);
  rcConfig cfg = in.base;
  rcVcopy(cfg.bmin, tileMin);
  rcVcopy(cfg.bmax, tileMax);
  // The border lets erosion and regions see past the tile's edge, so neighbours agree along it.
  // With cs 0.25 and a border of 4 cells, the box grows by 1 m on each side in x and z.
  cfg.bmin[0] -= static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[2] -= static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] += static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[2] += static_cast<float>(cfg.borderSize) * cfg.cs;
  if (cfg.tileSize > 0) {
    // Counted in cells rather than worked out from the padded box, so rounding can't make tiles
    // differ: a tile size of 64 with a border of 4 gives 72.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
  } else {
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  }

  PolyMeshes m;
  const int ntris = static_cast<int>(tris.size() / 3);
  m.solid = rcAllocHeightfield();
  if (!m.solid || !rcCreateHeightfield(&ctx, *m.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
    out.error = "out of memory for the voxel field";
    return out;
  }
  // Triangles start as unwalkable and the marking only raises those flat enough; steep ones are
  // still rasterised, and so stand as obstacles.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts, in.vertCount, tris.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, in.verts, in.vertCount, tris.data(), areas.data(), ntris,
                            *m.solid, cfg.walkableClimb)) {
    out.error = "rasterising the triangles failed";
    return out;
  }
  // This pass can make spans walkable, such as a kerb low enough to step on, so it runs before the
  // two that take away ledges and places with too little headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *m.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *m.solid);

  m.chf = rcAllocCompactHeightfield();
  if (!m.chf ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.solid, *m.chf)) {
    out.error = "building the compact heightfield failed";
    return out;
  }
  // The later steps read only the compact field, so the voxel field goes now to keep peak memory
  // down; the null prevents a second free in ~PolyMeshes.
  rcFreeHeightField(m.solid);
  m.solid = nullptr;
  // Takes the agent's radius off the walkable edges, so that a path, which is followed by a point,
  // keeps the body clear of walls. It must come before the regions, which are built from what is
  // left.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *m.chf)) {
    out.error = "eroding the walkable area failed";
    return out;
  }
  bool regions = false;
  switch (in.settings.partition) {
    case NavPartition::Watershed:
      // Watershed regions grow from the distance field, so it has to be built first; the other two
      // partitions do without it.
      regions = rcBuildDistanceField(&ctx, *m.chf) &&
                rcBuildRegions(&ctx, *m.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
      break;
    case NavPartition::Monotone:
      regions = rcBuildRegionsMonotone(&ctx, *m.chf, cfg.borderSize, cfg.minRegionArea,
                                       cfg.mergeRegionArea);
      break;
    case NavPartition::Layers:
      // This partition takes no merge size, so mergeRegionArea has no effect on it.
      regions = rcBuildLayerRegions(&ctx, *m.chf, cfg.borderSize, cfg.minRegionArea);
      break;
  }
  if (!regions) {
    out.error = "building regions failed";
    return out;
  }
  m.cset = rcAllocContourSet();
  if (!m.cset || !rcBuildContours(&ctx, *m.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *m.cset)) {
    out.error = "tracing contours failed";
    return out;
  }
  // Nothing walkable was left in this tile: it counts as empty, not as failed.
  if (m.cset->nconts == 0) return out;
  m.pmesh = rcAllocPolyMesh();
  if (!m.pmesh || !rcBuildPolyMesh(&ctx, *m.cset, cfg.maxVertsPerPoly, *m.pmesh)) {
    out.error = "building polygons failed";
    return out;
  }
  if (m.pmesh->npolys == 0) return out;
  m.dmesh = rcAllocPolyMeshDetail();
  if (!m.dmesh || !rcBuildPolyMeshDetail(&ctx, *m.pmesh, *m.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *m.dmesh)) {
    out.error = "building the height detail failed";
    return out;
  }
  // Polygons keep their vertices as 16-bit indices with 0xffff reserved as the null index. Testing
  // here lets the error name the remedy.
  if (m.pmesh->nverts >= 0xffff) {
    out.error = "too many vertices in one tile; use smaller tiles";
    return out;
  }
  // Voxel tops round up by up to a cell; the field starts half a cell low
  // (see bake) and the result is lowered by that half cell, so the surface
  // lies within half a cell of the geometry and flat floors come out exact.
  const float lower = 0.5f * cfg.ch;
  // The polygon mesh stores its vertices as cell offsets from bmin, so moving the box moves them
  // all; detail vertices are world positions and are moved one by one. With ch 0.2 the shift is
  // 0.1 m.
  m.pmesh->bmin[1] -= lower;
  m.pmesh->bmax[1] -= lower;
  for (int i = 0; i < m.dmesh->nverts; ++i) m.dmesh->verts[i * 3 + 1] -= lower;
  // Walkability moves from Recast's area into the flag that the filter reads; with area 0
  // everywhere, all polygons share one travel cost.
  for (int i = 0; i < m.pmesh->npolys; ++i) {
    const bool walkable = m.pmesh->areas[i] == RC_WALKABLE_AREA;
    m.pmesh->areas[i] = 0;
    m.pmesh->flags[i] = walkable ? kWalkFlag : 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = m.pmesh->verts;
  params.vertCount = m.pmesh->nverts;
  params.polys = m.pmesh->polys;
  params.polyAreas = m.pmesh->areas;
  params.polyFlags = m.pmesh->flags;
  params.polyCount = m.pmesh->npolys;
  params.nvp = m.pmesh->nvp;
  params.detailMeshes = m.dmesh->meshes;
  params.detailVerts = m.dmesh->verts;
  params.detailVertsCount = m.dmesh->nverts;
  params.detailTris = m.dmesh->tris;
  params.detailTriCount = m.dmesh->ntris;
  // Detour takes these three in world units, whereas cfg holds them in cells.
  params.walkableHeight = in.settings.agentHeight;
  params.walkableRadius = in.settings.agentRadius;
  params.walkableClimb = in.settings.maxClimb;
  params.tileX = tx;
  // Detour calls its second tile axis y, but it runs along world z: bake passes its row tz here.
  params.tileY = ty;
  params.tileLayer = 0;
  rcVcopy(params.bmin, m.pmesh->bmin);
  rcVcopy(params.bmax, m.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The tree lets a box query skip most of a tile's polygons instead of testing each one.
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    out.error = "creating the tile data failed";
  }
  return out;
}

// Detour pads each section of a tile to a multiple of 4 bytes: 5 becomes 8, and 8 stays 8.
std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Every index inside a tile stays inside the tile: Detour follows them
// without checks, so a damaged cache whose checksum still matches (or one
// written by anything else) must be refused here. The layout is Detour's own.
bool tileContentFits(const unsigned char* data, const dtMeshHeader& h) {
  std::size_t at = align4(sizeof(dtMeshHeader));
  // Gives the start of the next section and steps over it. The calls must follow the order of the
  // layout, including sections that aren't looked at here. It has no bounds check because
  // tileSizeFits has already shown that the sections fit the buffer.
  const auto take = [&](std::size_t bytes) {
    const unsigned char* p = data + at;
    at += align4(bytes);
    return p;
  };
  const auto n = [](int c) { return static_cast<std::size_t>(c); };
  take(sizeof(float) * 3 * n(h.vertCount));
  const auto* polys = reinterpret_cast<const unsigned char*>(take(sizeof(dtPoly) * n(h.polyCount)));
  take(sizeof(dtLink) * n(h.maxLinkCount));
  const auto* details = take(sizeof(dtPolyDetail) * n(h.detailMeshCount));
  take(sizeof(float) * 3 * n(h.detailVertCount));
  const auto* tris = take(4 * n(h.detailTriCount));
  const auto* nodes = take(sizeof(dtBVNode) * n(h.bvNodeCount));
  const auto* cons = take(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
  // When a tile is added, Detour ends its list of free links by writing to entry maxLinkCount - 1,
  // so there must be at least one.
  if (h.maxLinkCount <= 0 && h.polyCount > 0) return false;
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly p;
    // Copied out because the tile may lie at any offset in the file's bytes, without the alignment
    // a dtPoly needs.
    std::memcpy(&p, polys + sizeof(dtPoly) * n(i), sizeof p);
    if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return false;
    for (int v = 0; v < p.vertCount; ++v) {
      if (p.verts[v] >= h.vertCount) return false;
      // An edge holds 0 for no neighbour, a polygon's index plus one within the tile, or
      // DT_EXT_LINK for a tile border. That is why the count itself is allowed: with 10 polygons,
      // 10 names the last and 11 is refused.
      if (p.neis[v] != 0 && !(p.neis[v] & DT_EXT_LINK) && p.neis[v] > h.polyCount) return false;
    }
    dtPolyDetail d;
    std::memcpy(&d, details + sizeof(dtPolyDetail) * n(i), sizeof d);
    // Added as std::size_t: where that has 64 bits, a base near the 32-bit limit can't wrap round
    // to a small sum and pass.
    if (std::size_t(d.vertBase) + d.vertCount > n(h.detailVertCount) ||
        std::size_t(d.triBase) + d.triCount > n(h.detailTriCount)) {
      return false;
    }
    for (int t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = tris + 4 * (std::size_t(d.triBase) + n(t));
      for (int k = 0; k < 3; ++k) {
        // Corners number the polygon's own vertices first and its extra ones after them, so a quad
        // with 2 extra vertices allows 0 to 5.
        if (tri[k] >= p.vertCount + d.vertCount) return false;
      }
    }
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    dtBVNode node;
    std::memcpy(&node, nodes + sizeof(dtBVNode) * n(i), sizeof node);
    // A leaf names a polygon; an inner node holds a negative number, the distance to jump when its
    // box is missed. At i = 3, a value of -4 leads to node 7, and landing exactly on bvNodeCount
    // just ends the walk. INT32_MIN is refused first because the subtraction would overflow.
    if (node.i >= 0 ? node.i >= h.polyCount : (node.i == INT32_MIN || i - node.i > h.bvNodeCount)) return false;
  }
  for (int i = 0; i < h.offMeshConCount; ++i) {
    dtOffMeshConnection c;
    std::memcpy(&c, cons + sizeof(dtOffMeshConnection) * n(i), sizeof c);
    if (c.poly >= h.polyCount) return false;
  }
  // The first off-mesh polygon's index equals polyCount when a tile has none, so equality must
  // pass.
  return h.offMeshBase <= h.polyCount;
}

// The size Detour will read from a tile, computed from its own header, so a
// damaged cache can't make it read past the buffer.
bool tileSizeFits(const unsigned char* data, std::size_t size) {
  if (size < sizeof(dtMeshHeader)) return false;
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  for (int c : counts) {
    // The cap of 16,777,216 for each count keeps the products and their sum below well within a
    // 64-bit std::size_t.
    if (c < 0 || c > (1 << 24)) return false;
  }
  const auto n = [](int c) { return static_cast<std::size_t>(c); };
  const std::size_t need = align4(sizeof(dtMeshHeader)) + align4(sizeof(float) * 3 * n(h.vertCount)) +
                           align4(sizeof(dtPoly) * n(h.polyCount)) +
                           align4(sizeof(dtLink) * n(h.maxLinkCount)) +
                           align4(sizeof(dtPolyDetail) * n(h.detailMeshCount)) +
                           align4(sizeof(float) * 3 * n(h.detailVertCount)) +
                           align4(4 * n(h.detailTriCount)) +
                           align4(sizeof(dtBVNode) * n(h.bvNodeCount)) +
                           align4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
  // The order matters: the content is read only once the size is known to fit, and equal detail
  // and polygon counts let one index serve both arrays.
  return need <= size && h.detailMeshCount == h.polyCount && tileContentFits(data, h);
}

// A tile with more polygons than the mesh's references can number would make
// a reference of one polygon name another (in another tile).
bool polysFitRefs(const unsigned char* data, const dtNavMeshParams& params) {
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  return h.polyCount <= params.maxPolys;
}

}  // namespace

// --- Impl ---

NavMesh::Impl::~Impl() {
  // The query points into the mesh, so it is freed first. Either may still be null when a bake or
  // load stopped early.
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

// Works in two passes: the first gives each tile a range in one flat array of polygons, the second
// floods the links from each polygon not yet labelled. False means that memory ran out or that a
// reference or link doesn't fit the mesh, and the Impl must then be dropped.
bool NavMesh::Impl::finish() {
  query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(mesh, kMaxSearchNodes))) return false;
  filter.setIncludeFlags(kWalkFlag);
  filter.setExcludeFlags(0);

  // Flood the polygon links once so reachability is a lookup, and a search
  // towards another island never has to exhaust the node pool to fail.
  const dtNavMesh& nav = *mesh;
  tileBase.assign(static_cast<std::size_t>(nav.getMaxTiles()), 0);
  std::uint32_t total = 0;
  stats.tiles = 0;
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    // Tiles with 10, 0 and 5 polygons get the bases 0, 10 and 10, so polygon 3 of the third tile
    // has slot 13. Unused tile slots get a base too, so a tile number indexes this array directly.
    tileBase[static_cast<std::size_t>(t)] = total;
    const dtMeshTile* tile = nav.getTile(t);
    if (tile && tile->header && tile->header->polyCount > 0) {
      total += static_cast<std::uint32_t>(tile->header->polyCount);
      ++stats.tiles;
    }
  }
  stats.polygons = static_cast<int>(total);
  islands.assign(total, kNoIsland);
  std::uint32_t next = 0;
  std::vector<dtPolyRef> stack;
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav.getTile(t);
    if (!tile || !tile->header) continue;
    const dtPolyRef base = nav.getPolyRefBase(tile);
    // Parameters a loaded file chose may not leave room to number every
    // polygon of the tile; such a mesh is refused rather than misread.
    const dtPolyRef last = base | static_cast<dtPolyRef>(tile->header->polyCount - 1);
    // Testing the last polygon is enough: if the highest index survives the trip through the
    // reference's bits, the lower ones do too.
    if (tile->header->polyCount > 0 &&
        (nav.decodePolyIdTile(last) != static_cast<unsigned int>(t) ||
         nav.decodePolyIdPoly(last) != static_cast<unsigned int>(tile->header->polyCount - 1) ||
         !nav.isValidPolyRef(last))) {
      return false;
    }
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const std::size_t slot = tileBase[static_cast<std::size_t>(t)] + static_cast<std::size_t>(p);
      if (islands[slot] != kNoIsland) continue;
      const std::uint32_t id = next++;
      islands[slot] = id;
      stack.assign(1, base | static_cast<dtPolyRef>(p));
      // A stack of its own instead of recursion, so a large island can't exhaust the thread's call
      // stack.
      while (!stack.empty()) {
        const dtPolyRef ref = stack.back();
        stack.pop_back();
        const dtMeshTile* rt = nullptr;
        const dtPoly* rp = nullptr;
        nav.getTileAndPolyByRefUnsafe(ref, &rt, &rp);
        for (unsigned int l = rp->firstLink; l != DT_NULL_LINK; l = rt->links[l].next) {
          // A loaded mesh could link anywhere: such a mesh is refused, not followed.
          if (l >= static_cast<unsigned int>(rt->header->maxLinkCount)) return false;
          const dtPolyRef nb = rt->links[l].ref;
          if (!nb) continue;
          // The reference is taken apart and range-checked before it is pushed, because the
          // unchecked lookup above trusts what comes off the stack.
          const unsigned int nt = nav.decodePolyIdTile(nb), np = nav.decodePolyIdPoly(nb);
          const dtMeshTile* ntile = nt < static_cast<unsigned int>(nav.getMaxTiles()) ? nav.getTile(int(nt)) : nullptr;
          if (!ntile || !ntile->header || np >= static_cast<unsigned int>(ntile->header->polyCount)) return false;
          const std::size_t ns = tileBase[nt] + np;
          if (islands[ns] == kNoIsland) {
            // Labelled when pushed, not when popped, so a polygon enters the stack only once
            // however many neighbours link to it.
            islands[ns] = id;
            stack.push_back(nb);
          }
        }
      }
    }
  }
  stats.islands = static_cast<int>(next);
  return true;
}

// Finds the nearest polygon that the filter accepts and returns 0 when there is none within ext.
// The point is written only on success, and snapped may be null when only the polygon matters.
dtPolyRef NavMesh::Impl::snap(glm::vec3 point, glm::vec3 ext, glm::vec3* snapped) const {
  dtPolyRef ref = 0;
  glm::vec3 out{};
  if (dtStatusFailed(query->findNearestPoly(ptr(point), ptr(ext), &filter, &ref, ptr(out))) || !ref) {
    return 0;
  }
  // Detour clamps the search box into each tile's bounds, so a point far
  // above or below a tile can still find a polygon: hold it to the extents.
  const glm::vec3 off = glm::abs(out - point);
  // The small tolerance keeps rounding from refusing a hit on the box's edge: with ext.y at 4, a
  // height difference of 4.0005 passes and 4.01 doesn't.
  if (off.x > ext.x + 1e-3f || off.y > ext.y + 1e-3f || off.z > ext.z + 1e-3f) return 0;
  if (snapped) *snapped = out;
  return ref;
}

// Uses the same slot sum as finish, so ref must be a valid reference into this mesh, such as a
// non-zero result of snap.
std::uint32_t NavMesh::Impl::islandOf(dtPolyRef ref) const {
  const std::size_t slot = tileBase[mesh->decodePolyIdTile(ref)] + mesh->decodePolyIdPoly(ref);
  return slot < islands.size() ? islands[slot] : kNoIsland;
}

// --- NavMesh ---

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
NavMesh::~NavMesh() = default;

// Building is kept apart from adding: buildTile writes only its own tile's result and can run in
// parallel, while addTile changes the shared mesh and so stays on one thread. A failure returns
// null.
std::unique_ptr<NavMesh> NavMesh::bake(const NavGeometry& geometry, const NavMeshSettings& s) {
  const auto started = std::chrono::steady_clock::now();
  const std::optional<navplan::BakePlan> plan = navplan::plan(geometry, s);
  if (!plan) return nullptr;

  BakeInput in;
  in.settings = s;
  in.verts = &geometry.vertices.front().x;
  in.vertCount = static_cast<int>(geometry.vertices.size());
  const float* bmin = plan->bmin;
  const navplan::CellConfig& c = plan->cell;
  rcConfig& cfg = in.base;
  cfg.cs = c.cs;
  cfg.ch = c.ch;
  cfg.walkableSlopeAngle = c.walkableSlopeAngle;
  cfg.walkableHeight = c.walkableHeight;
  cfg.walkableClimb = c.walkableClimb;
  cfg.walkableRadius = c.walkableRadius;
  cfg.maxEdgeLen = c.maxEdgeLen;
  cfg.maxSimplificationError = c.maxSimplificationError;
  cfg.minRegionArea = c.minRegionArea;
  cfg.mergeRegionArea = c.mergeRegionArea;
  cfg.maxVertsPerPoly = c.maxVertsPerPoly;
  cfg.detailSampleDist = c.detailSampleDist;
  cfg.detailSampleMaxError = c.detailSampleMaxError;
  cfg.tileSize = c.tileSize;
  cfg.borderSize = c.borderSize;
  const std::size_t tileCount = plan->tileCount();
  const int tilesX = plan->tilesX;

  // Given its full size before the workers start and not resized while they run, so each can write
  // its own element without a lock.
  std::vector<TileData> tiles(tileCount);
  const auto buildOne = [&](std::size_t i) {
    // The index runs along x first: with tilesX at 4, tile 6 is tx 2, tz 1.
    const int tx = static_cast<int>(i) % tilesX;
    const int tz = static_cast<int>(i) / tilesX;
    float tmin[3];
    float tmax[3];
    plan->tileBounds(i, tmin, tmax);
    tiles[i] = buildTile(in, plan->buckets[i], tx, tz, tmin, tmax);
  };
  // Zero or less picks the count automatically. hardware_concurrency may report 0 when it doesn't
  // know, which the clamp turns into 1.
  unsigned threads = s.threads > 0 ? static_cast<unsigned>(s.threads)
                                   : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  threads = std::min<unsigned>(threads, static_cast<unsigned>(tileCount));
  if (threads <= 1) {
    for (std::size_t i = 0; i < tileCount; ++i) buildOne(i);
  } else {
    std::atomic<std::size_t> nextTile{0};
    // The jthreads join when this block ends, so the tiles are complete before they are read
    // below. The counter is declared first so that it outlives the workers that use it.
    std::vector<std::jthread> workers;
    for (unsigned w = 0; w < threads; ++w) {
      workers.emplace_back([&] {
        // The atomic counter gives out each index once, and a worker held up by a slow tile
        // doesn't delay the others.
        for (std::size_t i = nextTile++; i < tileCount; i = nextTile++) buildOne(i);
      });
    }
  }

  auto impl = std::make_unique<Impl>();
  impl->extents = s.queryExtents;
  impl->key = cacheKey(geometry, s);
  impl->mesh = dtAllocNavMesh();
  dtNavMeshParams params{};
  rcVcopy(params.orig, bmin);
  params.tileWidth = plan->tileWidth;
  params.tileHeight = plan->tileHeight;
  params.maxTiles = plan->maxTiles;
  params.maxPolys = plan->maxPolys;
  bool ok = impl->mesh && dtStatusSucceed(impl->mesh->init(&params));
  std::string error = ok ? "" : "out of memory for the nav mesh";
  // Goes through all tiles even after a failure, since their warnings still need logging and their
  // data still needs freeing.
  for (std::size_t i = 0; i < tileCount; ++i) {
    TileData& t = tiles[i];
    for (const std::string& w : t.warnings) log::warning("nav: tile " + std::to_string(i) + ": " + w);
    if (!t.error.empty() && error.empty()) {
      error = "tile " + std::to_string(i) + ": " + t.error;
      ok = false;
    }
    if (!t.data) continue;
    // With DT_TILE_FREE_DATA the mesh owns the data once addTile succeeds; after a refusal, or
    // when the bake has already failed, it is still ours and is freed below.
    if (ok && dtStatusSucceed(impl->mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      continue;
    }
    // Still ok at this point means that addTile itself refused, so an earlier error isn't
    // overwritten.
    if (ok) error = "tile " + std::to_string(i) + " has too many polygons";
    ok = false;
    dtFree(t.data);
  }
  if (!ok) {
    log::error("nav: bake failed: " + error);
    return nullptr;
  }
  if (!impl->finish()) {
    log::error("nav: bake failed: out of memory for the query");
    return nullptr;
  }
  if (!navplan::acceptBake(impl->stats, geometry, started)) return nullptr;
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// Writes the mesh parameters, the number of tiles, and then each tile's size and bytes. load reads
// them in the same order, so a change here needs the same change there.
std::vector<std::uint8_t> NavMesh::serialize() const {
  const dtNavMesh& nav = *impl_->mesh;
  navplan::Writer payload;
  payload.value(*nav.getParams());
  std::uint32_t count = 0;
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav.getTile(t);
    // Counts with the same test by which the loop below skips, or the number written would not
    // match the tiles that follow.
    count += tile && tile->header && tile->dataSize > 0;
  }
  payload.value(count);
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav.getTile(t);
    if (!tile || !tile->header || tile->dataSize <= 0) continue;
    payload.value(static_cast<std::uint32_t>(tile->dataSize));
    payload.bytes(tile->data, static_cast<std::size_t>(tile->dataSize));
  }
  return navplan::wrap(impl_->key, payload.out);
}

// Rebuilds a mesh from what serialize wrote. The tiles are copied, so the caller's bytes need not
// outlive the call.
std::unique_ptr<NavMesh> NavMesh::load(std::span<const std::uint8_t> bytes, std::uint64_t expectedKey,
                                       glm::vec3 queryExtents) {
  const auto started = std::chrono::steady_clock::now();
  const auto payload = navplan::unwrap(bytes, expectedKey);
  if (!payload) return nullptr;

  navplan::Reader p(*payload);
  dtNavMeshParams params{};
  std::uint32_t count = 0;
  auto impl = std::make_unique<Impl>();
  impl->key = expectedKey;
  impl->extents = queryExtents;
  impl->mesh = dtAllocNavMesh();
  // The order of the tests matters: the values are read first, and init comes last because it
  // allocates by the tile count that has just been bounded.
  if (!p.value(params) || !p.value(count) || params.maxTiles <= 0 || params.maxPolys <= 0 ||
      params.maxTiles > kMaxLoadedTiles || params.maxPolys > kMaxLoadedPolys ||
      count > static_cast<std::uint32_t>(params.maxTiles) || !impl->mesh ||
      dtStatusFailed(impl->mesh->init(&params))) {
    log::error("nav: cached mesh has a bad header");
    return nullptr;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t tileSize = 0;
    std::span<const std::uint8_t> tile;
    // take gives an empty span for a size of 0 as well as for a file that ends early, so both are
    // refused. tileSizeFits must pass before polysFitRefs reads the header.
    if (!p.value(tileSize) || (tile = p.take(tileSize)).empty() ||
        !tileSizeFits(tile.data(), tile.size()) || !polysFitRefs(tile.data(), params)) {
      log::error("nav: cached mesh has a bad tile " + std::to_string(i));
      return nullptr;
    }
    // The mesh releases its tiles with dtFree, so the copy has to come from Detour's allocator.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (!data) {
      log::error("nav: out of memory loading the cached mesh");
      return nullptr;
    }
    std::memcpy(data, tile.data(), tile.size());
    if (dtStatusFailed(
            impl->mesh->addTile(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      log::error("nav: cached mesh has a tile Detour refuses (" + std::to_string(i) + ")");
      return nullptr;
    }
  }
  if (!impl->finish() || impl->stats.polygons == 0) {
    log::error("nav: cached mesh holds no polygons");
    return nullptr;
  }
  // For a loaded mesh this field holds the time the load took.
  impl->stats.bakeMilliseconds = navplan::millisecondsSince(started);
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// Gives the corner points between the two snapped ends, or nothing when an end is off the mesh,
// the islands differ or the search fails.
std::vector<glm::vec3> NavMesh::findPath(glm::vec3 start, glm::vec3 end) const {
  Impl& m = *impl_;
  glm::vec3 s{};
  glm::vec3 e{};
  const dtPolyRef sRef = m.snap(start, &s);
  const dtPolyRef eRef = m.snap(end, &e);
  // Across islands Detour would search until it ran out and then return a path to the closest
  // polygon it reached.
  if (!sRef || !eRef || m.islandOf(sRef) != m.islandOf(eRef)) return {};

  std::vector<dtPolyRef> polys(Impl::kMaxPathPolys);
  int npolys = 0;
  const dtStatus st =
      m.query->findPath(sRef, eRef, ptr(s), ptr(e), &m.filter, polys.data(), &npolys, Impl::kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return {};
  // Detour also reports success for a partial path, so the last polygon has to be compared. As the
  // islands match, it is the search nodes or the polygon buffer that ran out.
  if (polys[static_cast<std::size_t>(npolys - 1)] != eRef) {
    log::warning("nav: path search ran out of room before reaching a reachable end");
    return {};
  }
  std::vector<glm::vec3> points(Impl::kMaxStraightPoints);
  int npoints = 0;
  // Pulls the chain of polygons tight into the points where the path turns; npoints then says how
  // much of the buffer was filled.
  if (dtStatusFailed(m.query->findStraightPath(ptr(s), ptr(e), polys.data(), npolys, &points[0].x,
                                               nullptr, nullptr, &npoints, Impl::kMaxStraightPoints))) {
    return {};
  }
  points.resize(static_cast<std::size_t>(npoints));
  return points;
}

std::optional<glm::vec3> NavMesh::nearestPoint(glm::vec3 point) const {
  return nearestPoint(point, impl_->extents);
}

std::optional<glm::vec3> NavMesh::nearestPoint(glm::vec3 point, glm::vec3 extents) const {
  glm::vec3 out{};
  if (!impl_->snap(point, extents, &out)) return std::nullopt;
  return out;
}

bool NavMesh::isReachable(glm::vec3 start, glm::vec3 end) const {
  const dtPolyRef a = impl_->snap(start, nullptr);
  const dtPolyRef b = impl_->snap(end, nullptr);
  // Both references are tested first, because islandOf can't be asked about the null reference.
  return a && b && impl_->islandOf(a) == impl_->islandOf(b);
}

// Runs the whole path search, so it costs as much as findPath; an unreachable end gives nothing
// rather than 0.
std::optional<float> NavMesh::pathLength(glm::vec3 start, glm::vec3 end) const {
  const std::vector<glm::vec3> path = findPath(start, end);
  if (path.empty()) return std::nullopt;
  return polylineLength(path);
}

std::vector<glm::vec3> NavMesh::debugTriangles() const {
  std::vector<glm::vec3> out;
  const dtNavMesh& nav = *impl_->mesh;
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav.getTile(t);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      // Off-mesh connections are stored as polygons of two points and have no surface to draw.
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      const dtPolyDetail& detail = tile->detailMeshes[p];
      for (int j = 0; j < detail.triCount; ++j) {
        // Each detail triangle takes four bytes, three corners and one of flags. For a quad with
        // vertBase 20, corner 5 is detail vertex 20 + 5 - 4 = 21.
        const unsigned char* tri = &tile->detailTris[(detail.triBase + static_cast<unsigned>(j)) * 4];
        for (int k = 0; k < 3; ++k) {
          // Detail triangles index the polygon's own vertices first, then its extra detail vertices.
          const float* v = tri[k] < poly.vertCount
                               ? &tile->verts[poly.verts[tri[k]] * 3]
                               : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
          out.emplace_back(v[0], v[1], v[2]);
        }
      }
    }
  }
  return out;
}

const NavMeshStats& NavMesh::stats() const { return impl_->stats; }
std::uint64_t NavMesh::key() const { return impl_->key; }
glm::vec3 NavMesh::queryExtents() const { return impl_->extents; }

}  // namespace bt
