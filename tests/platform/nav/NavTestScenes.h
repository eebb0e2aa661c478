#pragma once
// Small geometry builders shared by the nav tests and benchmarks.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"

namespace bt::test {

// A flat quad from (x0, z0) to (x1, z1) at height y, facing up.
inline void addFloor(NavGeometry& g, float x0, float z0, float x1, float z1, float y = 0.0f) {
  const glm::vec3 v[4] = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
  const std::uint32_t i[6] = {0, 2, 1, 0, 3, 2};
  g.addMesh(v, i);
}

// An axis-aligned box standing on y = base, given by its footprint and height.
inline void addBlock(NavGeometry& g, float x0, float z0, float x1, float z1, float height,
                     float base = 0.0f) {
  const glm::vec3 centre((x0 + x1) * 0.5f, base + height * 0.5f, (z0 + z1) * 0.5f);
  g.addBox(glm::translate(glm::mat4(1.0f), centre),
           glm::vec3((x1 - x0) * 0.5f, height * 0.5f, (z1 - z0) * 0.5f));
}

struct Footprint {
  float x0, z0, x1, z1;
  [[nodiscard]] bool contains(glm::vec3 p, float margin = 0.0f) const {
    return p.x > x0 - margin && p.x < x1 + margin && p.z > z0 - margin && p.z < z1 + margin;
  }
};

// The wall floor: a 20 x 20 m floor with a 12 m wall across its middle
// (z = -0.25 .. 0.25), and a spot on either side of the wall.
inline constexpr Footprint kWall{-6.0f, -0.25f, 6.0f, 0.25f};
inline constexpr glm::vec3 kSouth{0.0f, 0.0f, -5.0f};
inline constexpr glm::vec3 kNorth{0.0f, 0.0f, 5.0f};
// The middle of islandScene's island.
inline constexpr glm::vec3 kIsland{17.0f, 0.0f, 0.0f};

inline NavGeometry wallScene() {
  NavGeometry g;
  addFloor(g, -10, -10, 10, 10);
  addBlock(g, kWall.x0, kWall.z0, kWall.x1, kWall.z1, 2.0f);
  return g;
}

// The wall floor plus an island floor 4 m beyond its east edge.
inline NavGeometry islandScene() {
  NavGeometry g = wallScene();
  addFloor(g, 14, -4, 20, 4);
  return g;
}

inline NavMeshSettings smallTiles() {
  NavMeshSettings s;
  s.tileSize = 32;
  return s;
}

// Gently rolling ground: a few metres of relief over tens of metres.
inline float rollingHeight(float x, float z) {
  return 1.5f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + 0.8f * std::sin((x + z) * 0.11f);
}

struct Terrain {
  NavGeometry geometry;
  std::vector<Footprint> obstacles;
};

// A size x size metre heightfield (1 m samples) from the origin along +X/+Z,
// with `obstacleCount` boxes (3 m tall, 1-4 m wide) scattered by a fixed seed,
// keeping a clear square of `clearRadius` around each corner (start/end spots).
inline Terrain rollingTerrain(int size, int obstacleCount, float clearRadius = 6.0f) {
  Terrain t;
  const int n = size + 1;
  std::vector<float> heights(static_cast<std::size_t>(n * n));
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      heights[static_cast<std::size_t>(r * n + c)] =
          rollingHeight(static_cast<float>(c), static_cast<float>(r));
    }
  }
  t.geometry.addHeightfield(glm::vec3(0.0f), n, n, 1.0f, heights);
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> pos(2.0f, static_cast<float>(size) - 6.0f);
  std::uniform_real_distribution<float> width(1.0f, 4.0f);
  const float far = static_cast<float>(size);
  while (static_cast<int>(t.obstacles.size()) < obstacleCount) {
    const float x = pos(rng);
    const float z = pos(rng);
    const Footprint f{x, z, x + width(rng), z + width(rng)};
    const auto nearCorner = [&](float cx, float cz) {
      return f.contains(glm::vec3(cx, 0.0f, cz), clearRadius);
    };
    if (nearCorner(0, 0) || nearCorner(far, far) || nearCorner(0, far) || nearCorner(far, 0)) continue;
    const float base = rollingHeight((f.x0 + f.x1) * 0.5f, (f.z0 + f.z1) * 0.5f) - 2.0f;
    addBlock(t.geometry, f.x0, f.z0, f.x1, f.z1, 5.0f, base);
    t.obstacles.push_back(f);
  }
  return t;
}

// Does segment a-b cross the footprint (in the ground plane)? Slab test.
inline bool segmentCrosses(glm::vec3 a, glm::vec3 b, const Footprint& f) {
  float t0 = 0.0f;
  float t1 = 1.0f;
  const float from[2] = {a.x, a.z};
  const float delta[2] = {b.x - a.x, b.z - a.z};
  const float lo[2] = {f.x0, f.z0};
  const float hi[2] = {f.x1, f.z1};
  for (int k = 0; k < 2; ++k) {
    if (std::abs(delta[k]) < 1e-9f) {
      if (from[k] <= lo[k] || from[k] >= hi[k]) return false;
      continue;
    }
    float ta = (lo[k] - from[k]) / delta[k];
    float tb = (hi[k] - from[k]) / delta[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 >= t1) return false;
  }
  return true;
}

}  // namespace bt::test
