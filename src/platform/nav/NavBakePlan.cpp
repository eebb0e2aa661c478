/*
 * Prepares a nav mesh bake and guards its cached result. plan() checks the input, converts the
 * settings from world units to cells, lays out the tile grid and sorts triangles into a bucket per
 * tile. wrap() and unwrap() put a header with key and checksum around the baked bytes and check it
 * again, and cacheKey() makes the key that ties a cached mesh to its input. Rejected input is
 * logged and reported as an empty optional or false.
 */
#include "platform/nav/NavBakePlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log/Log.h"

namespace bt {
namespace {

constexpr int kMaxVertsPerPoly = 6;  // DT_VERTS_PER_POLYGON
constexpr std::uint32_t kMagic = 0x564e5442;  // "BTNV"
// Stored in the header and hashed into the cache key, so raising it makes older cached meshes fail
// to load. Do so when the layout of the payload changes.
constexpr std::uint32_t kFormatVersion = 1;

// FNV-1a: the cache key only has to tell inputs apart, not resist anyone.
class Hasher {
 public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      // Both cache keys and checksums rest on this exact order, XOR before multiply; changing it
      // would invalidate stored meshes.
      h_ = (h_ ^ p[i]) * 0x100000001b3ull;
    }
  }
  template <typename T>
  void value(const T& v) {
    // Hashes the raw object bytes, so pass only types without padding.
    bytes(&v, sizeof v);
  }
  [[nodiscard]] std::uint64_t result() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

std::uint64_t checksum(std::span<const std::uint8_t> data) {
  Hasher h;
  h.bytes(data.data(), data.size());
  return h.result();
}

// Returns the problem as text, or an empty string when the input can be baked.
std::string validate(const NavGeometry& geometry, const NavMeshSettings& s) {
  if (geometry.indices.empty() || geometry.indices.size() % 3 != 0) {
    return "the geometry has no triangles (or an index count that is not a multiple of 3)";
  }
  // Keeps three coordinates per vertex countable in an int, which also lets plan() cast vertex
  // indices to int without loss.
  if (geometry.vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3)) {
    return "the geometry has too many vertices";
  }
  // plan() looks up vertices by these indices without a further check.
  for (std::uint32_t i : geometry.indices) {
    if (i >= geometry.vertices.size()) {
      return "index " + std::to_string(i) + " is out of range (" +
             std::to_string(geometry.vertices.size()) + " vertices)";
    }
  }
  for (const glm::vec3& v : geometry.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      return "the geometry has a non-finite vertex";
    }
  }
  // The comparisons are negated so that NaN fails as well: NaN > 0 is false, so !(NaN > 0) rejects
  // it.
  if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) ||
      !(s.agentRadius >= 0.0f) || !(s.maxClimb >= 0.0f) ||
      !(s.maxSlopeDegrees >= 0.0f && s.maxSlopeDegrees < 90.0f) || s.tileSize < 0 ||
      !(s.queryExtents.x > 0.0f && s.queryExtents.y > 0.0f && s.queryExtents.z > 0.0f)) {
    return "the settings are out of range";
  }
  // A tile size of 0 is allowed and means one tile for the whole mesh.
  if (s.tileSize > 0 && s.tileSize < 16) return "the tile size is below 16 cells";
  return {};
}

// Gives the smallest number of bits with 2^bits >= v: 1 gives 0, 5 gives 3 and 8 gives 3. Expects
// v to be at most 2^31, or the shift would run out of range.
int log2Ceil(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

// The number of cells along one side of a box (rcCalcGridSize).
int gridCells(float lo, float hi, float cell) { return static_cast<int>((hi - lo) / cell + 0.5f); }

}  // namespace

namespace navplan {

// Tiles are numbered along x first: with 4 tiles per row, tile 6 is column 2, row 1. The height
// range is that of the whole mesh, and an untiled plan gets the full box. The last column or row
// may reach past bmax, since tiles keep their full size.
void BakePlan::tileBounds(std::size_t tile, float* tmin, float* tmax) const {
  for (int k = 0; k < 3; ++k) {
    tmin[k] = bmin[k];
    tmax[k] = bmax[k];
  }
  if (cell.tileSize <= 0) return;
  const int tx = static_cast<int>(tile) % tilesX;
  const int tz = static_cast<int>(tile) / tilesX;
  tmin[0] = bmin[0] + static_cast<float>(tx) * tileWorld;
  tmin[2] = bmin[2] + static_cast<float>(tz) * tileWorld;
  tmax[0] = tmin[0] + tileWorld;
  tmax[2] = tmin[2] + tileWorld;
}

// Later steps build on earlier ones: the bounds give the grid, the grid gives the tile count, and
// the tile count decides how the polygon reference bits are split.
std::optional<BakePlan> plan(const NavGeometry& geometry, const NavMeshSettings& s) {
  if (std::string problem = validate(geometry, s); !problem.empty()) {
    log::error("nav: can't bake: " + problem);
    return std::nullopt;
  }
  BakePlan p;
  float* bmin = p.bmin;
  float* bmax = p.bmax;
  // There is a first vertex, because validation demands at least one index and has them all in
  // range.
  for (int k = 0; k < 3; ++k) bmin[k] = bmax[k] = geometry.vertices.front()[k];
  for (const glm::vec3& v : geometry.vertices) {
    for (int k = 0; k < 3; ++k) {
      bmin[k] = std::min(bmin[k], v[k]);
      bmax[k] = std::max(bmax[k], v[k]);
    }
  }
  // Gives a flat floor some height: at y = 0 with cells 0.1 high, the box runs from -0.05 to 0.1.
  bmin[1] -= 0.5f * s.cellHeight;
  bmax[1] += s.cellHeight;
  // Flat-on geometry (a lone wall) must still span at least one cell.
  bmax[0] = std::max(bmax[0], bmin[0] + s.cellSize);
  bmax[2] = std::max(bmax[2], bmin[2] + s.cellSize);

  CellConfig& cfg = p.cell;
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  // Settings are usually whole multiples of the cell (0.4 / 0.1): keep float
  // noise from rounding them a cell the wrong way.
  const auto cellsUp = [](float v, float cell) { return static_cast<int>(std::ceil(v / cell - 1e-3f)); };
  const auto cellsDown = [](float v, float cell) { return static_cast<int>(std::floor(v / cell + 1e-3f)); };
  // Height and radius round up so the clearance is not understated, while climb rounds down so it
  // is not overstated. With cells of 0.1, a radius of 0.45 becomes 5 cells and a climb of 0.45
  // becomes 4.
  cfg.walkableHeight = cellsUp(s.agentHeight, cfg.ch);
  cfg.walkableClimb = cellsDown(s.maxClimb, cfg.ch);
  cfg.walkableRadius = cellsUp(s.agentRadius, cfg.cs);
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxEdgeError;
  // Areas are divided by the area of a cell: 2 square units with cells of 0.5 make 8 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = kMaxVertsPerPoly;
  // Recast takes a distance of 0 as no extra height samples, so settings below 0.9 cells switch
  // the sampling off.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailMaxError;
  cfg.tileSize = s.tileSize;
  // Tiles see a little past their edges so erosion and regions agree across seams.
  cfg.borderSize = s.tileSize > 0 ? cfg.walkableRadius + 3 : 0;

  const int gridW = gridCells(bmin[0], bmax[0], cfg.cs);
  const int gridH = gridCells(bmin[2], bmax[2], cfg.cs);
  // Rounds up so a part-filled last tile is kept: 100 cells in tiles of 48 give (100 + 47) / 48 =
  // 3 tiles.
  p.tilesX = s.tileSize > 0 ? (gridW + s.tileSize - 1) / s.tileSize : 1;
  p.tilesZ = s.tileSize > 0 ? (gridH + s.tileSize - 1) / s.tileSize : 1;
  p.tileWorld = s.tileSize > 0 ? static_cast<float>(s.tileSize) * cfg.cs : 0.0f;
  // 32-bit polygon refs: tile bits + polygon bits may not exceed 22.
  constexpr long long kMaxTiles = 1 << 14;
  // Widened before multiplying, so a huge grid can't overflow int and slip under the limit.
  const long long wantedTiles = static_cast<long long>(p.tilesX) * p.tilesZ;
  if (gridW <= 0 || gridH <= 0 || wantedTiles > kMaxTiles) {
    log::error("nav: can't bake: " + std::to_string(wantedTiles) +
               " tiles is too many; raise the tile size or the cell size");
    return std::nullopt;
  }
  // Without tiles the whole grid is built in one piece, so its cell count has a limit of its own.
  if (s.tileSize == 0 && static_cast<long long>(gridW) * gridH > 4096LL * 4096LL) {
    log::error("nav: can't bake: a single tile of " + std::to_string(gridW) + " x " +
               std::to_string(gridH) + " cells is too big; use tiles");
    return std::nullopt;
  }
  // Tiles and polygons share 22 bits: 100 tiles need 7, so maxTiles is 128 and 15 bits leave 32768
  // polygons per tile. At the limit of 16384 tiles, only 256 polygons per tile remain.
  const int tileBits = log2Ceil(static_cast<unsigned>(wantedTiles));
  p.tileWidth = s.tileSize > 0 ? p.tileWorld : bmax[0] - bmin[0];
  p.tileHeight = s.tileSize > 0 ? p.tileWorld : bmax[2] - bmin[2];
  p.maxTiles = 1 << tileBits;
  p.maxPolys = 1 << (22 - tileBits);

  // Triangles go to every tile whose padded box their footprint touches.
  const std::size_t tileCount = static_cast<std::size_t>(p.tilesX) * static_cast<std::size_t>(p.tilesZ);
  p.buckets.resize(tileCount);
  // The border in world units. Without this padding, a tile's border would lack the neighbouring
  // triangles it has to see.
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  for (std::size_t t = 0; t + 2 < geometry.indices.size(); t += 3) {
    const glm::vec3& a = geometry.vertices[geometry.indices[t]];
    const glm::vec3& b = geometry.vertices[geometry.indices[t + 1]];
    const glm::vec3& c = geometry.vertices[geometry.indices[t + 2]];
    // Without tiles the ranges stay 0, so the triangles all land in the single bucket.
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    if (s.tileSize > 0) {
      const auto cell = [&](float v, float origin) {
        return static_cast<int>(std::floor((v - origin) / p.tileWorld));
      };
      // With tiles 10 wide, a pad of 1 and a triangle from x = 8 to 9.5 past the origin, the range
      // is 7 to 10.5, which is tiles 0 and 1. The clamp is needed because the pad can reach beyond
      // the outer tiles.
      x0 = std::clamp(cell(std::min({a.x, b.x, c.x}) - pad, bmin[0]), 0, p.tilesX - 1);
      x1 = std::clamp(cell(std::max({a.x, b.x, c.x}) + pad, bmin[0]), 0, p.tilesX - 1);
      z0 = std::clamp(cell(std::min({a.z, b.z, c.z}) - pad, bmin[2]), 0, p.tilesZ - 1);
      z1 = std::clamp(cell(std::max({a.z, b.z, c.z}) + pad, bmin[2]), 0, p.tilesZ - 1);
    }
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        auto& bucket = p.buckets[static_cast<std::size_t>(z * p.tilesX + x)];
        // A triangle near a seam is stored in several buckets. The indices still refer to the
        // vertex array of the whole geometry, not to a list per tile.
        bucket.insert(bucket.end(), {static_cast<int>(geometry.indices[t]),
                                     static_cast<int>(geometry.indices[t + 1]),
                                     static_cast<int>(geometry.indices[t + 2])});
      }
    }
  }
  return p;
}

std::vector<std::uint8_t> wrap(std::uint64_t key, std::span<const std::uint8_t> payload) {
  Writer w;
  // The extra 32 bytes are the header: 4 + 4 for magic and version, then 8 each for key, size and
  // checksum.
  w.out.reserve(payload.size() + 32);
  w.value(kMagic);
  w.value(kFormatVersion);
  w.value(key);
  w.value(static_cast<std::uint64_t>(payload.size()));
  w.value(checksum(payload));
  w.bytes(payload.data(), payload.size());
  // A member of a local is not moved implicitly on return, so without std::move the buffer would
  // be copied.
  return std::move(w.out);
}

// Reads the header fields in the order wrap() writes them; change both together. The result is a
// view of the payload, so the buffer behind `bytes` must outlive it.
std::optional<std::span<const std::uint8_t>> unwrap(std::span<const std::uint8_t> bytes,
                                                     std::uint64_t expectedKey) {
  Reader r(bytes);
  std::uint32_t magic = 0;
  std::uint32_t version = 0;
  std::uint64_t key = 0;
  std::uint64_t size = 0;
  std::uint64_t sum = 0;
  if (!r.value(magic) || magic != kMagic || !r.value(version)) {
    log::error("nav: cached mesh is not a nav mesh file");
    return std::nullopt;
  }
  // Tested before reading on, since another format may lay out the rest differently.
  if (version != kFormatVersion) {
    log::warning("nav: cached mesh has format " + std::to_string(version) + ", expected " +
                 std::to_string(kFormatVersion));
    return std::nullopt;
  }
  // The size must match exactly, so surplus bytes at the end are refused as well as missing ones.
  if (!r.value(key) || !r.value(size) || !r.value(sum) || size != r.rest().size()) {
    log::error("nav: cached mesh is truncated");
    return std::nullopt;
  }
  // A changed level makes this an ordinary case, hence a warning. Testing it before the checksum
  // saves hashing a payload that is stale anyway.
  if (key != expectedKey) {
    log::warning("nav: cached mesh was baked from other geometry or settings");
    return std::nullopt;
  }
  const std::span<const std::uint8_t> payload = r.rest();
  if (checksum(payload) != sum) {
    log::error("nav: cached mesh is damaged (checksum mismatch)");
    return std::nullopt;
  }
  return payload;
}

// Uses the steady clock, so a change of the system time can't distort the measured duration.
double millisecondsSince(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// The caller fills in the polygon and tile counts first; only the time is set here, and only on
// success.
bool acceptBake(NavMeshStats& stats, const NavGeometry& geometry, std::chrono::steady_clock::time_point started) {
  if (stats.polygons == 0) {
    log::error("nav: bake failed: nothing in the geometry is walkable with these settings");
    return false;
  }
  stats.bakeMilliseconds = millisecondsSince(started);
  log::info("nav: baked " + std::to_string(stats.polygons) + " polygons in " + std::to_string(stats.tiles) +
            " tiles from " + std::to_string(geometry.triangleCount()) + " triangles in " +
            std::to_string(static_cast<int>(stats.bakeMilliseconds)) + " ms");
  return true;
}

}  // namespace navplan

// The counts go in before their arrays, so bytes can't shift between vertices and indices and give
// the same input stream. The query extents are not hashed, so changing them alone keeps a cached
// mesh valid. A new setting that shapes the bake must be added here, or old meshes would still be
// accepted.
std::uint64_t NavMesh::cacheKey(const NavGeometry& geometry, const NavMeshSettings& s) {
  Hasher h;
  h.value(kFormatVersion);
  h.value(static_cast<std::uint64_t>(geometry.vertices.size()));
  h.bytes(geometry.vertices.data(), geometry.vertices.size() * sizeof(glm::vec3));
  h.value(static_cast<std::uint64_t>(geometry.indices.size()));
  h.bytes(geometry.indices.data(), geometry.indices.size() * sizeof(std::uint32_t));
  // Field by field: padding bytes must not leak into the key.
  h.value(s.cellSize);
  h.value(s.cellHeight);
  h.value(s.agentRadius);
  h.value(s.agentHeight);
  h.value(s.maxClimb);
  h.value(s.maxSlopeDegrees);
  h.value(s.minRegionArea);
  h.value(s.mergeRegionArea);
  h.value(s.maxEdgeLength);
  h.value(s.maxEdgeError);
  h.value(s.detailSampleDistance);
  h.value(s.detailMaxError);
  h.value(s.tileSize);
  // Cast to a fixed width so the key doesn't depend on the enum's underlying type.
  h.value(static_cast<std::uint8_t>(s.partition));
  return h.result();
}

float polylineLength(std::span<const glm::vec3> points) {
  float sum = 0.0f;
  // Starts at the second point, so an empty list or a single point gives 0.
  for (std::size_t i = 1; i < points.size(); ++i) sum += glm::distance(points[i - 1], points[i]);
  return sum;
}

}  // namespace bt
