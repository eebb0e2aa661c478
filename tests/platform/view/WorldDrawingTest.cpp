#include <gtest/gtest.h>

#include "platform/view/WorldDrawing.h"

namespace bt::test {
namespace {

TEST(FarModelName, KeepsTheFormTheSceneUsed) {
  const struct {
    const char* name;
    const char* far;
  } cases[] = {
      {"tree_jungle", "tree_jungle_far"},
      {"tree_jungle.glb", "tree_jungle_far.glb"},
      {"models/rock_a.glb", "models/rock_a_far.glb"},
      {".glb", ".glb_far"},  // no stem to put the suffix on
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(farModelName(c.name), c.far) << c.name;
}

TEST(SceneryLod, SwitchesOnTheAreasNearestEdgeNotItsCentre) {
  constexpr float kCell = 16.0f, kFar = 26.0f;
  const struct {
    Vec3 eye;
    int cellX, cellZ;
    SceneryLod want;
  } cases[] = {
      {{8, 0, 8}, 0, 0, SceneryLod::Near},           // standing in it
      {{-26, 0, 8}, 0, 0, SceneryLod::Near},         // exactly at the switch
      {{-26.5f, 0, 8}, 0, 0, SceneryLod::Far},
      {{42, 0, 8}, 0, 0, SceneryLod::Near},          // past the far edge by the switch
      {{42.5f, 0, 8}, 0, 0, SceneryLod::Far},
      {{-19, 0, -19}, 0, 0, SceneryLod::Far},        // off a corner: 26.9 m
      {{-18, 0, -18}, 0, 0, SceneryLod::Near},       // 25.5 m
      {{8, 500, 8}, 0, 0, SceneryLod::Near},         // height does not count
      {{-40, 0, -40}, -3, -3, SceneryLod::Near},     // negative cells: [-48, -32)
      {{-40, 0, 0}, -3, -3, SceneryLod::Far},        // 32 m above its top edge
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sceneryLodAt(c.eye, c.cellX, c.cellZ, kCell, kFar), c.want)
        << c.eye.x << "," << c.eye.z << " cell " << c.cellX << "," << c.cellZ;
  }
}

}  // namespace
}  // namespace bt::test
