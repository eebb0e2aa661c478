#pragma once
// Navigation mesh baked from static geometry, and the path queries on it.
//
// Bake once when a scene loads (or load a cached bake, see serialize() and
// load()), then query. Points handed to a query are snapped to the nearest
// walkable polygon within NavMeshSettings::queryExtents; a point with no
// polygon that close counts as off the mesh.
//
// Threading: bake() and load() may run on a worker thread (they touch nothing
// shared). The queries are not reentrant (they share one search state): use
// one NavMesh from one thread at a time, normally the main thread.
// Lifetime: a NavAgent keeps a pointer to its NavMesh; the mesh must outlive
// its agents.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/NavGeometry.h"

namespace bt {

// How the walkable area is cut into regions before it becomes polygons.
// Watershed gives the best polygons and is the slowest; Monotone is fastest
// but makes long thin polygons; Layers sits between.
enum class NavPartition : std::uint8_t { Watershed, Monotone, Layers };

struct NavMeshSettings {
  float cellSize = 0.3f;        // horizontal voxel size (m)
  // Vertical voxel size (m). Mesh heights lie within about one cell of the
  // geometry (a little more on top of low, climbable steps).
  float cellHeight = 0.1f;
  float agentRadius = 0.4f;     // the walkable area keeps this far from walls (m)
  float agentHeight = 1.8f;     // minimum free height above a walkable floor (m)
  float maxClimb = 0.4f;        // highest step an agent walks up or down (m)
  float maxSlopeDegrees = 45.0f;
  float minRegionArea = 6.0f;   // smaller isolated patches are dropped (m^2)
  float mergeRegionArea = 36.0f;  // smaller regions merge into neighbours (m^2)
  float maxEdgeLength = 12.0f;  // longest polygon border edge (m); 0 = no limit
  float maxEdgeError = 1.3f;    // how far a border may stray from the voxels (cells)
  float detailSampleDistance = 6.0f;  // height detail sampling step (cells); 0 = no detail
  float detailMaxError = 1.0f;        // height detail tolerance (cell heights)
  // Tile edge in cells; 0 bakes the whole geometry as a single tile. Tiles
  // bake independently (in parallel) and keep each tile's data small.
  int tileSize = 64;
  // Worker threads for a tiled bake; 0 = one per hardware thread (capped at 8).
  int threads = 0;
  NavPartition partition = NavPartition::Watershed;
  // Half size of the box searched for the nearest polygon when a point is snapped (m).
  glm::vec3 queryExtents{2.0f, 4.0f, 2.0f};
};

struct NavMeshStats {
  int tiles = 0;      // tiles holding polygons
  int polygons = 0;
  int islands = 0;    // groups of polygons connected to each other
  double bakeMilliseconds = 0.0;  // wall time of bake(), or of load() for a cached mesh
};

class NavMesh {
 public:
  // Bakes the geometry. Returns null (and logs why) when the geometry is
  // invalid (no triangles, an index out of range, a non-finite vertex), the
  // settings are out of range, or nothing walkable is left.
  [[nodiscard]] static std::unique_ptr<NavMesh> bake(const NavGeometry& geometry,
                                                     const NavMeshSettings& settings = {});

  // Key for a cached bake: a hash of the geometry and of every setting that
  // changes the baked result (not of `threads`).
  [[nodiscard]] static std::uint64_t cacheKey(const NavGeometry& geometry,
                                              const NavMeshSettings& settings);

  // The baked mesh as bytes (this machine's byte order), tagged with the key
  // it was baked for. The query extents are not stored; load() takes them.
  [[nodiscard]] std::vector<std::uint8_t> serialize() const;

  // Loads bytes written by serialize(). Returns null (and logs why) when the
  // bytes are damaged, from another format version, or were baked for a
  // different key; a stale cache then simply means a fresh bake.
  [[nodiscard]] static std::unique_ptr<NavMesh> load(std::span<const std::uint8_t> bytes,
                                                     std::uint64_t expectedKey,
                                                     glm::vec3 queryExtents = NavMeshSettings{}.queryExtents);

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // The corners of the shortest path from start to end, both snapped to the
  // mesh: first point = snapped start, last point = snapped end. Empty when
  // either point is off the mesh or the end can't be reached from the start.
  [[nodiscard]] std::vector<glm::vec3> findPath(glm::vec3 start, glm::vec3 end) const;

  // The nearest point on the mesh within the query extents, if any.
  [[nodiscard]] std::optional<glm::vec3> nearestPoint(glm::vec3 point) const;
  [[nodiscard]] std::optional<glm::vec3> nearestPoint(glm::vec3 point, glm::vec3 extents) const;

  // Whether both points are on the mesh and connected. Cheap: it compares the
  // islands of the two polygons and runs no path search.
  [[nodiscard]] bool isReachable(glm::vec3 start, glm::vec3 end) const;

  // Length of findPath(start, end), or nothing when it is empty.
  [[nodiscard]] std::optional<float> pathLength(glm::vec3 start, glm::vec3 end) const;

  // The walkable surface as a triangle list (three points per triangle), for
  // debug drawing. Built on each call.
  [[nodiscard]] std::vector<glm::vec3> debugTriangles() const;

  [[nodiscard]] const NavMeshStats& stats() const;
  [[nodiscard]] std::uint64_t key() const;
  [[nodiscard]] glm::vec3 queryExtents() const;

  struct Impl;

 private:
  friend class NavAgent;
  friend class NavCrowd;
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Sum of the segment lengths of a polyline (0 for fewer than two points).
[[nodiscard]] float polylineLength(std::span<const glm::vec3> points);

}  // namespace bt
