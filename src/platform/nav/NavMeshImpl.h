#pragma once
// Internal to bt_nav: the Detour objects behind NavMesh, shared with NavAgent.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/NavMesh.h"

namespace bt {

struct NavMesh::Impl {
  // Enough for an A* across a whole 200 m level; Detour caps node indices at 16 bits.
  static constexpr int kMaxSearchNodes = 32768;
  static constexpr int kMaxPathPolys = 4096;
  static constexpr int kMaxStraightPoints = 2048;
  static constexpr std::uint32_t kNoIsland = 0xffffffffu;

  ~Impl();

  // Finishes a mesh whose tiles are all added: query, islands, stats.
  [[nodiscard]] bool finish();

  // Nearest polygon to `point` within `extents`; 0 when none.
  dtPolyRef snap(glm::vec3 point, glm::vec3 extents, glm::vec3* snapped) const;
  dtPolyRef snap(glm::vec3 point, glm::vec3* snapped) const { return snap(point, extents, snapped); }
  [[nodiscard]] std::uint32_t islandOf(dtPolyRef ref) const;

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  NavMeshStats stats;
  std::uint64_t key = 0;
  glm::vec3 extents{2.0f, 4.0f, 2.0f};
  // Island id per polygon: islands[tileBase[tileIndex] + polyIndex].
  std::vector<std::uint32_t> tileBase;
  std::vector<std::uint32_t> islands;
};

inline const float* ptr(const glm::vec3& v) { return &v.x; }
inline float* ptr(glm::vec3& v) { return &v.x; }

}  // namespace bt
