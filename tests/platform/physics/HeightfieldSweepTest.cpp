// Sweeps against terrain where the sphere first meets an edge or a corner of
// the grid's triangles rather than a face.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/PhysicsTestSupport.h"

namespace bt::test {
namespace {

// 5 x 5 samples a metre apart from the origin, flat at 0 but for a ridge along
// z at x = 2 (height 2) or a single peak at (2, 2) (height 2).
ColliderId addRidgeOrPeak(PhysicsWorld& world, bool peak) {
  HeightfieldShape field;
  field.columns = 5;
  field.rows = 5;
  field.cellSize = 1.0f;
  field.heights.assign(25, 0.0f);
  for (int r = 0; r < 5; ++r)
    if (!peak || r == 2) field.heights[static_cast<std::size_t>(r * 5 + 2)] = 2.0f;
  ColliderSettings s;
  s.shape = std::move(field);
  s.tag = "Ground";
  return world.createCollider(s);
}

struct EdgeCase {
  std::string name;
  bool peak;
  glm::vec3 origin;
  glm::vec3 direction;
  float distance;
  glm::vec3 normal;
};

class TerrainEdgeSweepTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(TerrainEdgeSweepTest, SphereStopsOnTheEdgeOrCorner) {
  const EdgeCase& c = GetParam();
  PhysicsWorld world;
  const ColliderId ground = addRidgeOrPeak(world, c.peak);
  const auto hit = world.sphereCast(c.origin, 0.5f, c.direction, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, ground);
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-3f);
  EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-3f);
  EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Terrain, TerrainEdgeSweepTest,
    ::testing::Values(
        // Straight down onto the ridge line, and 0.3 m beside it: its rim meets
        // the line at 2 + √(0.5² - 0.3²).
        EdgeCase{"DownOntoTheRidge", false, {2.0f, 5.0f, 2.0f}, {0, -1, 0}, 2.5f, {0, 1, 0}},
        EdgeCase{"DownBesideTheRidge", false, {2.3f, 5.0f, 2.0f}, {0, -1, 0}, 2.6f, {0.6f, 0.8f, 0}},
        EdgeCase{"DownOntoThePeak", true, {2.0f, 5.0f, 2.0f}, {0, -1, 0}, 2.5f, {0, 1, 0}},
        // Level over the ridge at 2.4: the sphere's underside clips the line
        // 0.3 m before it is above it.
        EdgeCase{"AcrossAboveTheRidge", false, {4.0f, 2.4f, 2.0f}, {-1, 0, 0}, 1.7f, {0.6f, 0.8f, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(TerrainEdgeSweepTest, CapsuleStandsOnAPeakGrounded) {
  PhysicsWorld world;
  addRidgeOrPeak(world, true);
  const ColliderId id = world.createCharacter(capsuleAt({2.0f, 4.0f, 2.0f}));
  CollisionFlags flags = CollisionFlags::None;
  for (int i = 0; i < 30; ++i) flags = world.move(id, {0.0f, -0.2f, 0.0f});
  EXPECT_TRUE(hasFlag(flags, CollisionFlags::Below));
  EXPECT_NEAR(world.pose(id)->position.y, 3.0f + 0.02f, 0.01f);
}

}  // namespace
}  // namespace bt::test
