// The navigation mesh of the web build: the same plan, tiles and cache file as
// the desktop's (NavMesh.cpp), baked and queried by Recast and Detour in the
// browser's Recast module through web/nav.js. One bake is one call there, and
// so is each query.

#include <chrono>
#include <string>

#include "platform/log/Log.h"
#include "platform/nav/NavBakePlan.h"
#include "platform/nav/NavBridge.h"
#include "platform/nav/NavMesh.h"

namespace bt {
namespace {

// Expects the order tiles, polygons, islands that a successful bake or load leaves in the array.
// After a failed load slot 0 can hold a tile number instead, so call this only once the handle has
// been checked.
void setStats(NavMeshStats& stats, const int* counts) {
  stats.tiles = counts[0];
  stats.polygons = counts[1];
  stats.islands = counts[2];
}

}  // namespace

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::bake(const NavGeometry& geometry, const NavMeshSettings& s) {
  const auto started = std::chrono::steady_clock::now();
  const std::optional<navplan::BakePlan> plan = navplan::plan(geometry, s);
  if (!plan) return nullptr;

  // Settings cross to the module as two flat arrays addressed by the kBake indices. Both start
  // zeroed, so a slot left unfilled below arrives as 0 rather than as garbage.
  float f[kBakeFloatCount] = {};
  int n[kBakeIntCount] = {};
  const navplan::CellConfig& c = plan->cell;
  // Each of these three indices opens a run of three consecutive slots, for x, y and z.
  for (int k = 0; k < 3; ++k) {
    f[kBakeBmin + k] = plan->bmin[k];
    f[kBakeBmax + k] = plan->bmax[k];
    f[kBakeExtents + k] = s.queryExtents[k];
  }
  f[kBakeCs] = c.cs;
  f[kBakeCh] = c.ch;
  f[kBakeSlope] = c.walkableSlopeAngle;
  f[kBakeMaxError] = c.maxSimplificationError;
  f[kBakeDetailDist] = c.detailSampleDist;
  f[kBakeDetailError] = c.detailSampleMaxError;
  f[kBakeTileWorld] = plan->tileWorld;
  f[kBakeAgentHeight] = s.agentHeight;
  f[kBakeAgentRadius] = s.agentRadius;
  f[kBakeMaxClimb] = s.maxClimb;
  f[kBakeTileWidth] = plan->tileWidth;
  f[kBakeTileHeight] = plan->tileHeight;
  n[kBakeWalkableHeight] = c.walkableHeight;
  n[kBakeWalkableClimb] = c.walkableClimb;
  n[kBakeWalkableRadius] = c.walkableRadius;
  n[kBakeMaxEdgeLen] = c.maxEdgeLen;
  n[kBakeMinRegion] = c.minRegionArea;
  n[kBakeMergeRegion] = c.mergeRegionArea;
  n[kBakeVertsPerPoly] = c.maxVertsPerPoly;
  n[kBakeTileSize] = c.tileSize;
  n[kBakeBorder] = c.borderSize;
  n[kBakeTilesX] = plan->tilesX;
  n[kBakeTilesZ] = plan->tilesZ;
  n[kBakeMaxTiles] = plan->maxTiles;
  n[kBakeMaxPolys] = plan->maxPolys;
  n[kBakePartition] = static_cast<int>(s.partition);

  // The per-tile buckets are flattened into one index list, with triStart marking where each
  // begins. Buckets of 6, 0 and 3 entries give triStart 0, 6, 6, 9: bucket i spans triStart[i] to
  // triStart[i + 1], and an empty one has equal ends.
  std::vector<int> tris;
  std::vector<int> triStart;
  triStart.reserve(plan->tileCount() + 1);
  for (const std::vector<int>& bucket : plan->buckets) {
    triStart.push_back(static_cast<int>(tris.size()));
    tris.insert(tris.end(), bucket.begin(), bucket.end());
  }
  // The closing offset gives the last bucket its end; it is the extra entry in the reserve above.
  triStart.push_back(static_cast<int>(tris.size()));

  int counts[3] = {};
  char error[256] = {};
  auto impl = std::make_unique<Impl>();
  // The vertices go over as a flat run of floats starting at the first one's x, so the list must
  // not be empty.
  impl->handle = bt_nav_bake(&geometry.vertices.front().x, static_cast<int>(geometry.vertices.size()),
                             tris.data(), triStart.data(), f, n, counts, error, sizeof error);
  if (!impl->handle) {
    log::error(std::string("nav: bake failed: ") + error);
    return nullptr;
  }
  impl->extents = s.queryExtents;
  impl->key = cacheKey(geometry, s);
  setStats(impl->stats, counts);
  // Needs the counts from setStats, and can still turn down a mesh that the module baked
  // successfully.
  if (!navplan::acceptBake(impl->stats, geometry, started)) return nullptr;
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// Calls the module twice: with a null buffer to learn the size, then to fill a buffer of that
// size. The key is wrapped in with the payload, for load to check against the one it expects.
std::vector<std::uint8_t> NavMesh::serialize() const {
  std::vector<std::uint8_t> payload(static_cast<std::size_t>(bt_nav_serialize(impl_->handle, nullptr)));
  bt_nav_serialize(impl_->handle, payload.data());
  return navplan::wrap(impl_->key, payload);
}

std::unique_ptr<NavMesh> NavMesh::load(std::span<const std::uint8_t> bytes, std::uint64_t expectedKey,
                                       glm::vec3 queryExtents) {
  const auto started = std::chrono::steady_clock::now();
  const auto payload = navplan::unwrap(bytes, expectedKey);
  if (!payload) return nullptr;
  int counts[3] = {};
  auto impl = std::make_unique<Impl>();
  // The result is either a positive handle or an error code. For -2 and -3, counts[0] carries the
  // number of the offending tile.
  impl->handle = bt_nav_load(payload->data(), static_cast<int>(payload->size()), &queryExtents.x, counts);
  switch (impl->handle) {
    case -1:
      log::error("nav: cached mesh has a bad header");
      break;
    case -2:
      log::error("nav: cached mesh has a bad tile " + std::to_string(counts[0]));
      break;
    case -3:
      log::error("nav: cached mesh has a tile Detour refuses (" + std::to_string(counts[0]) + ")");
      break;
    case -4:
      log::error("nav: cached mesh holds no polygons");
      break;
    default:
      break;
  }
  // Clears the error code so that impl is not destroyed with it still standing in for a handle. A
  // plain 0 also ends here, without a log line.
  if (impl->handle <= 0) {
    impl->handle = 0;
    return nullptr;
  }
  impl->key = expectedKey;
  impl->extents = queryExtents;
  setStats(impl->stats, counts);
  // For a loaded mesh this is the time spent unwrapping and loading, not baking.
  impl->stats.bakeMilliseconds = navplan::millisecondsSince(started);
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// The buffer is sized for the longest path allowed, then cut to the count returned. An empty
// result means no path; only a negative count is logged.
std::vector<glm::vec3> NavMesh::findPath(glm::vec3 start, glm::vec3 end) const {
  std::vector<glm::vec3> points(Impl::kMaxStraightPoints);
  const int n = bt_nav_find_path(impl_->handle, &start.x, &end.x, &points[0].x, Impl::kMaxStraightPoints);
  if (n < 0) log::warning("nav: path search ran out of room before reaching a reachable end");
  // Without the clamp a negative count would turn into an enormous size.
  points.resize(static_cast<std::size_t>(std::max(n, 0)));
  return points;
}

std::optional<glm::vec3> NavMesh::nearestPoint(glm::vec3 point) const {
  return nearestPoint(point, impl_->extents);
}

std::optional<glm::vec3> NavMesh::nearestPoint(glm::vec3 point, glm::vec3 extents) const {
  glm::vec3 out{};
  if (!bt_nav_nearest(impl_->handle, &point.x, &extents.x, &out.x)) return std::nullopt;
  return out;
}

bool NavMesh::isReachable(glm::vec3 start, glm::vec3 end) const {
  return bt_nav_reachable(impl_->handle, &start.x, &end.x) != 0;
}

// An empty path gives nullopt rather than 0, so a search that ran out of room looks the same as no
// route.
std::optional<float> NavMesh::pathLength(glm::vec3 start, glm::vec3 end) const {
  const std::vector<glm::vec3> path = findPath(start, end);
  if (path.empty()) return std::nullopt;
  return polylineLength(path);
}

std::vector<glm::vec3> NavMesh::debugTriangles() const {
  // The first call only counts triangles; each takes three corners, so 10 triangles need 30
  // points.
  std::vector<glm::vec3> out(static_cast<std::size_t>(bt_nav_debug_triangles(impl_->handle, nullptr)) * 3);
  // With no triangles there is no out[0] to point at, so the filling call is skipped.
  if (!out.empty()) bt_nav_debug_triangles(impl_->handle, &out[0].x);
  return out;
}

const NavMeshStats& NavMesh::stats() const { return impl_->stats; }
std::uint64_t NavMesh::key() const { return impl_->key; }
glm::vec3 NavMesh::queryExtents() const { return impl_->extents; }

}  // namespace bt
