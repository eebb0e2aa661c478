#pragma once
// Places copies of prefabs (trees, bushes, rocks, grass) over a terrain when
// the scene loads: seeded, so every run grows the same jungle. Copies keep off
// the terrain's clearings, paths and pond, and off each other.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class Terrain;

class Scatter : public Component {
 public:
  Ref<Terrain> terrain;
  std::vector<Prefab> prefabs;  // picked at random for each copy
  int count = 50;
  int seed = 1;
  Vec2 areaCenter{0.0f};  // x, z in world space
  Vec2 areaSize{100.0f, 100.0f};
  float spacing = 4.0f;   // least distance between copies of this scatter
  float keepOff = 1.5f;   // margin around clearings and paths
  float scaleMin = 0.85f;
  float scaleMax = 1.2f;
  float sink = 0.05f;     // pushed into the ground so slopes show no gap

  static void reflect(Reflector<Scatter>& r);

  // World positions of the copies made (for tests and the minimap).
  const std::vector<Vec3>& placed() const { return placed_; }

 protected:
  void awake() override;

 private:
  std::vector<Vec3> placed_;
};

void registerTerrainComponents(TypeRegistry& types);

}  // namespace bt
