#pragma once
// Internal to bt_nav on the web: the functions of web/nav.js, which run Recast
// and Detour in the browser's Recast module. Meshes, agents and crowds there
// are named by handles (0 = none); points are three floats.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/nav/NavMesh.h"

extern "C" {

// Indices into bt_nav_bake's configuration arrays.
enum BtNavBakeFloat {
  kBakeBmin = 0, kBakeBmax = 3, kBakeCs = 6, kBakeCh, kBakeSlope, kBakeMaxError, kBakeDetailDist,
  kBakeDetailError, kBakeTileWorld, kBakeAgentHeight, kBakeAgentRadius, kBakeMaxClimb, kBakeTileWidth,
  kBakeTileHeight, kBakeExtents, kBakeFloatCount = kBakeExtents + 3
};
enum BtNavBakeInt {
  kBakeWalkableHeight = 0, kBakeWalkableClimb, kBakeWalkableRadius, kBakeMaxEdgeLen, kBakeMinRegion,
  kBakeMergeRegion, kBakeVertsPerPoly, kBakeTileSize, kBakeBorder, kBakeTilesX, kBakeTilesZ,
  kBakeMaxTiles, kBakeMaxPolys, kBakePartition, kBakeIntCount
};

int bt_nav_bake(const float* verts, int vertCount, const int* tris, const int* triStart, const float* cfgF,
                const int* cfgI, int* stats, char* error, int errorSize);
int bt_nav_load(const std::uint8_t* payload, int size, const float* extents, int* stats);
void bt_nav_free(int mesh);
int bt_nav_serialize(int mesh, std::uint8_t* out);
int bt_nav_nearest(int mesh, const float* point, const float* extents, float* out);
int bt_nav_reachable(int mesh, const float* a, const float* b);
int bt_nav_find_path(int mesh, const float* a, const float* b, float* out, int maxPoints);
int bt_nav_debug_triangles(int mesh, float* out);

int bt_nav_agent_new(int mesh);
void bt_nav_agent_free(int agent);
int bt_nav_agent_warp(int agent, const float* point, float* out);
void bt_nav_agent_reset(int agent);
int bt_nav_agent_set_destination(int agent, const float* point, float* out);
int bt_nav_agent_update(int agent, float step, float stop, float* out);
int bt_nav_agent_steering_target(int agent, float* out);

int bt_nav_crowd_new(int mesh, int maxAgents, float maxAgentRadius);
void bt_nav_crowd_free(int crowd);
int bt_nav_crowd_add(int crowd, const float* point, const float* settings);
void bt_nav_crowd_remove(int crowd, int index);
int bt_nav_crowd_active(int crowd, int index);
int bt_nav_crowd_set_target(int crowd, int index, const float* point);
void bt_nav_crowd_stop(int crowd, int index);
void bt_nav_crowd_set_speed(int crowd, int index, float speed);
void bt_nav_crowd_update(int crowd, float dt);
void bt_nav_crowd_state(int crowd, int index, float* out);
}

namespace bt {

// What NavAgent and NavCrowd need of a web NavMesh.
struct NavMesh::Impl {
  static constexpr int kMaxStraightPoints = 2048;
  ~Impl() { bt_nav_free(handle); }
  int handle = 0;
  NavMeshStats stats;
  std::uint64_t key = 0;
  glm::vec3 extents{2.0f, 4.0f, 2.0f};
};

}  // namespace bt
