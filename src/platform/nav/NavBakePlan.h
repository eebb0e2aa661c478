#pragma once
// Internal to bt_nav: what both navigation back ends (Detour on the desktop,
// the Recast module in the browser) share, so they bake the same tiles from
// the same numbers and read and write the same cache files: the checks on the
// input, the Recast configuration and tile grid, the cache key, the cache
// file's envelope and the bake's closing report.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/nav/NavMesh.h"

namespace bt::navplan {

// Recast's configuration, in cells, for the settings (rcConfig's fields).
struct CellConfig {
  float cs = 0.0f;
  float ch = 0.0f;
  float walkableSlopeAngle = 0.0f;
  int walkableHeight = 0;
  int walkableClimb = 0;
  int walkableRadius = 0;
  int maxEdgeLen = 0;
  float maxSimplificationError = 0.0f;
  int minRegionArea = 0;
  int mergeRegionArea = 0;
  int maxVertsPerPoly = 0;
  float detailSampleDist = 0.0f;
  float detailSampleMaxError = 0.0f;
  int tileSize = 0;
  int borderSize = 0;
};

struct BakePlan {
  float bmin[3] = {};
  float bmax[3] = {};
  CellConfig cell;
  int tilesX = 1;
  int tilesZ = 1;
  float tileWorld = 0.0f;  // a tile's edge in metres; 0 for a single tile
  // The nav mesh's tile grid (dtNavMeshParams).
  float tileWidth = 0.0f;
  float tileHeight = 0.0f;
  int maxTiles = 1;
  int maxPolys = 1;
  // Per tile (index z * tilesX + x): the triangles whose footprint touches
  // its padded box, three vertex indices each.
  std::vector<std::vector<int>> buckets;

  [[nodiscard]] std::size_t tileCount() const { return buckets.size(); }
  // The tile's box before its border is added.
  void tileBounds(std::size_t tile, float* tmin, float* tmax) const;
};

// Checks the input and plans the bake; logs why ("nav: can't bake: ...") and
// returns nothing when the geometry or the settings can't be baked.
[[nodiscard]] std::optional<BakePlan> plan(const NavGeometry& geometry, const NavMeshSettings& settings);

// The cache file: a header (format, key, size, checksum) around the mesh's own bytes.
[[nodiscard]] std::vector<std::uint8_t> wrap(std::uint64_t key, std::span<const std::uint8_t> payload);
// The mesh's bytes inside a cache file, once the header, the key and the
// checksum agree; nothing (with the reason logged) otherwise.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> unwrap(std::span<const std::uint8_t> bytes,
                                                                   std::uint64_t expectedKey);

// Reads values as they lay in memory; a read past the end fails and moves nothing.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  template <typename T>
  bool value(T& v) {
    if (in_.size() - pos_ < sizeof v) return false;
    std::memcpy(&v, in_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return true;
  }
  // The next n bytes; empty when fewer are left.
  std::span<const std::uint8_t> take(std::size_t n) {
    if (in_.size() - pos_ < n) return {};
    auto s = in_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  [[nodiscard]] std::span<const std::uint8_t> rest() const { return in_.subspan(pos_); }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

class Writer {
 public:
  template <typename T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  std::vector<std::uint8_t> out;
};

[[nodiscard]] double millisecondsSince(std::chrono::steady_clock::time_point started);

// The end of a bake: refuses (logging why) a mesh with nothing walkable;
// otherwise records the bake's time in `stats` and logs what was baked.
[[nodiscard]] bool acceptBake(NavMeshStats& stats, const NavGeometry& geometry,
                              std::chrono::steady_clock::time_point started);

}  // namespace bt::navplan
