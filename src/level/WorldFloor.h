#pragma once
// Where the world ends underneath: a body this far below the ground under it
// (the terrain's height, or its edge height past the grid) has fallen out and
// will not come back by itself. Without a terrain the floor is a fixed depth.

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bt {

class Terrain;
class World;

class WorldFloor {
 public:
  // Deep enough that a jump into the pond or a drop off a terrace never counts.
  static constexpr float kDepth = 10.0f;
  static constexpr float kNoTerrainFloor = -60.0f;

  [[nodiscard]] bool below(World& world, const Vec3& p);
  // The ground height the test measures from.
  [[nodiscard]] float groundAt(World& world, float x, float z);

 private:
  Ref<Terrain> terrain_;
  bool looked_ = false;
  bool hadTerrain_ = false;
};

}  // namespace bt
