/*
 * Checks which collider a ray or a moving sphere meets first in a PhysicsWorld, and the distance,
 * point, normal, tag and user value reported for it. The walls and caster capsule of one fixture
 * serve the tests in front, which remove, move or relayer them before casting; the later tests
 * build their own worlds for reach, terrain and rotated boxes. A query may name a collider to
 * leave out, or take a QueryFilter that adds a layer mask. Expected distances follow from the
 * shapes' sizes, less the radius when a sphere is swept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/physics/PhysicsWorld.h"

namespace bt::test {
namespace {

const glm::vec3 kPlusX{1.0f, 0.0f, 0.0f};

// Two walls across +x (faces at x = 2.5 and x = 5.5) and a caster capsule at the origin.
class QueryTest : public ::testing::Test {
 protected:
  QueryTest() {
    nearWall = addBox(world, {3.0f, 0.0f, 0.0f}, {0.5f, 2.0f, 2.0f}, "Tree");
    farWall = addBox(world, {6.0f, 0.0f, 0.0f}, {0.5f, 2.0f, 2.0f}, "Wall");
    // The capsule has radius 0.5 and half height 1, so a query starting at (0, 0.5, 0) begins
    // inside it. That is why casts from there name the caster as the collider to leave out.
    caster = world.createCharacter(capsuleAt({0.0f, 0.0f, 0.0f}, "Enemy"));
  }
  PhysicsWorld world;
  ColliderId nearWall, farWall, caster;
};

TEST_F(QueryTest, RayStopsAtTheFirstOfTwoColliders) {
  auto hit = world.raycast({0.0f, 0.5f, 0.0f}, kPlusX, 20.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, nearWall);
  EXPECT_EQ(hit->tag, "Tree");
  EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hit->point.x, 2.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
}

// The distance comes back in metres, not in multiples of the direction vector. Were it scaled by
// the vector's length of 7, the wall at 2.5 would read about 0.36.
TEST_F(QueryTest, RayDirectionNeedNotBeUnitLength) {
  auto hit = world.raycast({0.0f, 0.5f, 0.0f}, kPlusX * 7.0f, 20.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
}

// The first ray, with nothing left out, proves the caster really is in the way: from x = -2 to its
// side at x = -0.5 is 1.5. Leaving it out lets the same ray run on to the near wall, 2.5 + 2 =
// 4.5.
TEST_F(QueryTest, RayPassesThroughTheIgnoredCaster) {
  const glm::vec3 behind{-2.0f, 0.5f, 0.0f};
  auto own = world.raycast(behind, kPlusX, 20.0f);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->collider, caster);
  EXPECT_NEAR(own->distance, 1.5f, 1e-3f);
  auto hit = world.raycast(behind, kPlusX, 20.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, nearWall);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  // Starting inside the caster changes nothing.
  hit = world.raycast({0.0f, 0.5f, 0.0f}, kPlusX, 20.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, nearWall);
}

// One way of taking the near wall out of a query's path. A plain function pointer is enough
// because the lambdas below capture nothing.
struct PassThroughCase {
  const char* name;
  void (*prepare)(PhysicsWorld&, ColliderId nearWall);
};

// QueryTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RayPassesTest : public QueryTest, public ::testing::WithParamInterface<PassThroughCase> {};

TEST_P(RayPassesTest, ReachesTheFarWall) {
  GetParam().prepare(world, nearWall);
  auto ray = world.raycast({0.0f, 0.5f, 0.0f}, kPlusX, 20.0f, caster);
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray->collider, farWall);
  EXPECT_NEAR(ray->distance, 5.5f, 1e-3f);
  auto sweep = world.sphereCast({0.0f, 0.5f, 0.0f}, 0.25f, kPlusX, 20.0f, caster);
  ASSERT_TRUE(sweep);
  EXPECT_EQ(sweep->collider, farWall);
  EXPECT_NEAR(sweep->distance, 5.25f, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RayPassesTest,
    ::testing::Values(
        PassThroughCase{"TriggerInFront",
                        [](PhysicsWorld& w, ColliderId near) {
                          // The near wall goes first, otherwise it would stop the ray at 2.5
                          // whatever the trigger did. The trigger then spans x 1 to 3, squarely
                          // across the path.
                          w.remove(near);
                          ColliderId t = addBox(w, {2.0f, 0.0f, 0.0f}, {1.0f, 3.0f, 3.0f}, "Checkpoint", true);
                          // Guards against a pass for the wrong reason, since a trigger that was
                          // never created could not block either. ASSERT_TRUE needs a function
                          // returning void, which this lambda is.
                          ASSERT_TRUE(t.isValid());
                        }},
        PassThroughCase{"StartsInsideTrigger",
                        [](PhysicsWorld& w, ColliderId near) {
                          w.remove(near);
                          addBox(w, {0.0f, 0.0f, 0.0f}, {2.0f, 3.0f, 3.0f}, "Zone", true);
                        }},
        PassThroughCase{"DisabledCollider", [](PhysicsWorld& w, ColliderId near) { w.setEnabled(near, false); }},
        PassThroughCase{"RemovedCollider", [](PhysicsWorld& w, ColliderId near) { w.remove(near); }},
        PassThroughCase{"MovedAway",
                        [](PhysicsWorld& w, ColliderId near) { w.setPosition(near, {3.0f, 10.0f, 0.0f}); }},
        PassThroughCase{"OnNoLayer", [](PhysicsWorld& w, ColliderId near) { w.setLayers(near, 0u); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The ray starts at the centre of the near wall, which spans x 2.5 to 3.5, and nothing is left
// out. A ray does not report the solid it starts in, unlike a sphere sweep, which reports a
// starting overlap at distance 0.
TEST_F(QueryTest, RayStartingInsideAColliderPassesOutOfIt) {
  auto hit = world.raycast({3.0f, 0.5f, 0.0f}, kPlusX, 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, farWall);
}

// Layers and masks are compared as bits: the near wall on 2 meets mask 2 but not mask 4. The
// second query also shows that the far wall, left on its default layer, does not answer to mask 4.
TEST_F(QueryTest, LayerMaskSelectsWhatARayMeets) {
  world.setLayers(nearWall, 2u);
  QueryFilter onlyTwo{caster, 2u};
  auto hit = world.raycast({0.0f, 0.5f, 0.0f}, kPlusX, 20.0f, onlyTwo);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, nearWall);
  QueryFilter onlyFour{caster, 4u};
  EXPECT_FALSE(world.raycast({0.0f, 0.5f, 0.0f}, kPlusX, 20.0f, onlyFour));
}

TEST_F(QueryTest, NothingWithinRangeIsAMiss) {
  EXPECT_FALSE(world.raycast({0.0f, 0.5f, 0.0f}, kPlusX, 2.4f, caster));
  EXPECT_FALSE(world.raycast({0.0f, 0.5f, 0.0f}, -kPlusX, 20.0f, caster));
  EXPECT_FALSE(world.raycast({0.0f, 0.5f, 0.0f}, glm::vec3{0.0f}, 20.0f, caster));
  EXPECT_FALSE(world.raycast({0.0f, 0.5f, 0.0f}, kPlusX, 0.0f, caster));
  EXPECT_FALSE(world.sphereCast({0.0f, 0.5f, 0.0f}, 0.25f, kPlusX, 2.2f, caster));
}

// The value needs 40 bits, so a result cut down to 32 bits on its way through the world would show
// here.
TEST_F(QueryTest, RayHitReportsTheUserValue) {
  world.setUserValue(farWall, 0xABCDEF0123ull);
  world.remove(nearWall);
  auto hit = world.raycast({0.0f, 0.5f, 0.0f}, kPlusX, 20.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->userValue, 0xABCDEF0123ull);
}

// The centre stops one radius short of the face, 2.5 - 0.5 = 2.0, while the reported point lies on
// the wall itself at 2.5.
TEST_F(QueryTest, SphereSweepDistanceIsCentreTravel) {
  auto hit = world.sphereCast({0.0f, 0.5f, 0.0f}, 0.5f, kPlusX, 20.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, nearWall);
  EXPECT_NEAR(hit->distance, 2.0f, 1e-2f);
  EXPECT_NEAR(hit->point.x, 2.5f, 1e-2f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-2f);
}

TEST_F(QueryTest, SphereSweepStartingInsideAnEnemyHitsItAtDistanceZero) {
  world.remove(nearWall);
  world.remove(caster);
  ColliderId enemy = world.createCharacter(capsuleAt({1.5f, 0.0f, 0.0f}, "Enemy"));
  ColliderId player = world.createCharacter(capsuleAt({-1.5f, 0.0f, 0.0f}, "Player"));
  // A radius-2 sweep from in front of the player overlaps the enemy at once
  // (and the player itself, which is the caster).
  auto hit = world.sphereCast({-0.5f, 0.5f, 0.0f}, 2.0f, kPlusX, 1.0f, player);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, enemy);
  EXPECT_EQ(hit->tag, "Enemy");
  EXPECT_EQ(hit->distance, 0.0f);
  EXPECT_NEAR(hit->point.x, 1.0f, 0.05f);  // the enemy capsule's near side
  EXPECT_LT(hit->normal.x, -0.5f);         // facing the caster
}

// The sweep heads along -x, towards the shallow box and away from the near wall, yet the wall must
// win: depth decides between starting overlaps, not direction. The caster is removed because it
// would lie inside the sphere as well.
TEST_F(QueryTest, OverlapAtStartPrefersTheDeepestCollider) {
  world.remove(caster);
  ColliderId shallow = addBox(world, {-1.4f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Shallow");  // 0.1 inside
  // The near wall's face at 2.5 is 0.5 inside a radius-2 sphere at x = 1.
  auto hit = world.sphereCast({1.0f, 0.0f, 0.0f}, 2.0f, -kPlusX, 5.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, nearWall);
  EXPECT_EQ(hit->distance, 0.0f);
  EXPECT_NE(hit->collider, shallow);
}

// The trigger and the caster both overlap the sphere at the start, and neither may produce a hit
// at distance 0. The sweep goes on to the far wall, 5.5 - 0.6 = 4.9.
TEST_F(QueryTest, OverlapAtStartIgnoresTriggersAndTheCaster) {
  world.remove(nearWall);
  addBox(world, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, "Checkpoint", true);
  auto hit = world.sphereCast({0.0f, 0.5f, 0.0f}, 0.6f, kPlusX, 20.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, farWall);
  EXPECT_NEAR(hit->distance, 4.9f, 1e-2f);
}

// The enemy is created before the ally, so a query that returned the first created collider
// instead of the nearest would fail. With the ally gone, the enemy's side at x = 4 still comes
// before the far wall at 5.5.
TEST_F(QueryTest, SphereSweepMeetsTheAllyInFrontOfTheEnemy) {
  world.remove(nearWall);
  ColliderId enemy = world.createCharacter(capsuleAt({4.5f, 0.0f, 0.0f}, "Enemy"));
  ColliderId ally = world.createCharacter(capsuleAt({2.5f, 0.0f, 0.0f}, "Ally"));
  auto hit = world.sphereCast({0.0f, 0.5f, 0.0f}, 0.5f, kPlusX, 10.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, ally);
  EXPECT_EQ(hit->tag, "Ally");
  world.remove(ally);
  hit = world.sphereCast({0.0f, 0.5f, 0.0f}, 0.5f, kPlusX, 10.0f, caster);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, enemy);
}

// The enemy's attack ray: from its centre raised by 0.5 along its facing, `range` long.
struct ReachCase {
  float playerX;
  float range;
  bool hits;
};

class EnemyReachTest : public ::testing::TestWithParam<ReachCase> {};

// The ray meets the player's side at playerX - 0.5. A player at 1.4 is touched at 0.9, within a
// range of 1; at 1.6 the side is at 1.1, out of range 1 but within 2; at 3.0 it is at 2.5, beyond
// 2.
TEST_P(EnemyReachTest, RayReachesOnlyWithinRange) {
  const ReachCase c = GetParam();
  PhysicsWorld world;
  // The capsule's underside is at -1, so this top face leaves a gap equal to its 0.02 skin width.
  addFloor(world, -1.02f);
  ColliderId enemy = world.createCharacter(capsuleAt({0.0f, 0.0f, 0.0f}, "Enemy"));
  ColliderId player = world.createCharacter(capsuleAt({c.playerX, 0.0f, 0.0f}, "Player"));
  auto hit = world.raycast(glm::vec3{0.0f, 0.5f, 0.0f}, kPlusX, c.range, enemy);
  // A miss and a hit on some other collider both count as not reaching the player.
  EXPECT_EQ(hit.has_value() && hit->collider == player, c.hits);
}

INSTANTIATE_TEST_SUITE_P(Ranges, EnemyReachTest,
                         ::testing::Values(ReachCase{1.4f, 1.0f, true}, ReachCase{1.6f, 1.0f, false},
                                           ReachCase{1.6f, 2.0f, true}, ReachCase{3.0f, 2.0f, false}));

// Pins the layout of a heightfield: heights run row by row, columns along x and rows along z, and
// the collider's position is the corner of sample (0, 0), not the middle. Sample (2, 1) is
// heights[5] = 5, so it sits at x 14, z 22 and y 5 - 1 = 4.
TEST(HeightfieldQueryTest, SamplesSitAtTheGridCornerOrigin) {
  PhysicsWorld world;
  HeightfieldShape field;
  field.columns = 3;
  field.rows = 4;
  field.cellSize = 2.0f;
  field.heights = {0.0f, 1.0f, 2.0f,  //
                   3.0f, 4.0f, 5.0f,  //
                   6.0f, 7.0f, 8.0f,  //
                   9.0f, 10.0f, 11.0f};
  ColliderSettings s;
  // Copied rather than moved, because the loop below still reads field.heights.
  s.shape = field;
  s.position = {10.0f, -1.0f, 20.0f};
  ColliderId id = world.createCollider(s);
  ASSERT_TRUE(id.isValid());
  for (int r = 0; r < field.rows; ++r) {
    for (int c = 0; c < field.columns; ++c) {
      // Nudged inside the grid so the border samples are not hit on their edge.
      const float nx = c == 0 ? 1e-3f : -1e-3f;
      // The surface climbs 0.5 per metre along x and 1.5 along z, so a nudge of 0.001 on both axes
      // shifts the height by at most 0.002, inside the 0.005 tolerance.
      const float nz = r == 0 ? 1e-3f : -1e-3f;
      const glm::vec3 top{10.0f + 2.0f * static_cast<float>(c) + nx, 50.0f,
                          20.0f + 2.0f * static_cast<float>(r) + nz};
      auto hit = world.raycast(top, {0.0f, -1.0f, 0.0f}, 100.0f);
      ASSERT_TRUE(hit) << "sample " << c << "," << r;
      EXPECT_EQ(hit->collider, id);
      EXPECT_NEAR(hit->point.y, field.heights[static_cast<std::size_t>(r * 3 + c)] - 1.0f, 5e-3f)
          << "sample " << c << "," << r;
    }
  }
  // Outside the grid there is nothing.
  EXPECT_FALSE(world.raycast({9.0f, 50.0f, 21.0f}, {0.0f, -1.0f, 0.0f}, 100.0f));
  EXPECT_FALSE(world.raycast({15.0f, 50.0f, 21.0f}, {0.0f, -1.0f, 0.0f}, 100.0f));
}

// Covers a face met head-on and one met at a slant. At y = 0.6 the sphere's underside clears the
// flat part by 0.1, so the rise is what stops it, after 4.6 - 0.707 = 3.893 of travel.
TEST(HeightfieldQueryTest, SphereSweepsMeetTheTerrain) {
  PhysicsWorld world;
  addTerrainRamp(world, 2.0f, 45.0f);  // flat at y = 0 up to x = 2, then a 45 degree rise
  auto down = world.sphereCast({0.0f, 5.0f, 0.0f}, 0.5f, {0.0f, -1.0f, 0.0f}, 10.0f);
  ASSERT_TRUE(down);
  EXPECT_NEAR(down->distance, 4.5f, 1e-2f);
  EXPECT_NEAR(down->normal.y, 1.0f, 1e-3f);
  // Sideways into the rise (the face line is y = x - 2): a centre at y = 0.6
  // touches it at x = 2.6 - 0.5·√2.
  auto side = world.sphereCast({-2.0f, 0.6f, 0.0f}, 0.5f, kPlusX, 10.0f);
  ASSERT_TRUE(side);
  EXPECT_NEAR(side->distance, 4.6f - 0.5f * std::sqrt(2.0f), 2e-2f);
  EXPECT_NEAR(side->normal.x, -std::sqrt(0.5f), 1e-2f);
  EXPECT_NEAR(side->normal.y, std::sqrt(0.5f), 1e-2f);
  // Ignoring the terrain by layer finds nothing.
  EXPECT_FALSE(world.sphereCast({-2.0f, 0.6f, 0.0f}, 0.5f, kPlusX, 10.0f, QueryFilter{{}, 2u}));
}

// The turn swaps the half extents to 0.5 along x and 2 along y, so a ray at y = 1.5 meets the face
// at 5 - 0.5 = 4.5.
TEST(RotatedColliderQueryTest, RayMeetsTheRotatedFace) {
  PhysicsWorld world;
  ColliderSettings s;
  s.shape = BoxShape{{2.0f, 0.5f, 2.0f}};
  s.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3{0.0f, 0.0f, 1.0f});  // now 0.5 thick along x
  s.position = {5.0f, 0.0f, 0.0f};
  ColliderId id = world.createCollider(s);
  auto hit = world.raycast({0.0f, 1.5f, 0.0f}, kPlusX, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  // The quaternion is written w first, so this is no rotation. The box is again 0.5 high either
  // side of y = 0 and the ray at 1.5 passes over it, which shows that queries follow a changed
  // pose.
  world.setPose(id, {5.0f, 0.0f, 0.0f}, glm::quat{1.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(world.raycast({0.0f, 1.5f, 0.0f}, kPlusX, 10.0f));
}

}  // namespace
}  // namespace bt::test
