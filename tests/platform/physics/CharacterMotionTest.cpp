/*
 * Moves capsules through small physics scenes and checks where they end up and which contacts they
 * report. A test builds floor, boxes or terrain first, then creates the capsule, then moves it
 * either by a displacement through world.move or by a velocity through Walker::frame, and finally
 * compares flags, grounded state and pose with values worked out from the geometry. The grounded
 * state follows from moves, so a new capsule has to be moved down onto something before it counts
 * as standing. Expected positions rest on a radius of 0.5, a half height of 1 and a skin of 0.02.
 * The shared fixture gives each of its tests a fresh world, while the parameterised slope and step
 * tests and the determinism run make their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "PhysicsTestSupport.h"

namespace bt::test {
namespace {

// Centre height of a default capsule resting on y = 0 (half height plus skin).
constexpr float kRestY = 1.0f + 0.02f;

class CharacterMotionTest : public ::testing::Test {
 protected:
  // Needs the ground to be in the world already. Callers pass a centre 1.05 above it, 0.03 over
  // the rest height, so the 0.1 drop reaches the ground and leaves the capsule resting and
  // grounded.
  ColliderId settledCapsule(glm::vec3 at) {
    ColliderId id = world.createCharacter(capsuleAt(at));
    world.move(id, {0.0f, -0.1f, 0.0f});
    return id;
  }
  PhysicsWorld world;
};

TEST_F(CharacterMotionTest, RestingOnFlatGroundStaysGroundedWithoutDrift) {
  addFloor(world);
  ColliderId id = settledCapsule({0.0f, 1.05f, 0.0f});
  Walker walker{world, id};
  for (int i = 0; i < 120; ++i) {
    const CollisionFlags flags = walker.frame({0.0f, 0.0f, 0.0f});
    // Compared as a whole, not with hasFlag, so a stray Sides or Above contact on flat ground
    // fails as well.
    ASSERT_EQ(flags, CollisionFlags::Below) << "frame " << i;
  }
  const glm::vec3 p = walker.position();
  EXPECT_NEAR(p.x, 0.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  EXPECT_NEAR(p.y, kRestY, 0.01f);
}

TEST_F(CharacterMotionTest, FallingCapsuleLandsOnceAndStaysGrounded) {
  addFloor(world);
  ColliderId id = world.createCharacter(capsuleAt({0.0f, 5.0f, 0.0f}));
  Walker walker{world, id};
  // Stays -1 while the capsule falls; the first frame with a Below contact sets it and switches
  // the loop from the falling checks to the standing ones.
  int landedAt = -1;
  float previousY = walker.position().y;
  for (int i = 0; i < 120; ++i) {
    const CollisionFlags flags = walker.frame({0.0f, 0.0f, 0.0f});
    const float y = walker.position().y;
    // 1.0 is the half height without the skin: landing may use up the 0.02 gap but never enter the
    // floor.
    ASSERT_GE(y, 1.0f) << "sank into the floor at frame " << i;
    if (landedAt < 0) {
      if (hasFlag(flags, CollisionFlags::Below)) {
        landedAt = i;
        // The landing frame itself must already end at the rest height, not sink in and be
        // corrected later.
        EXPECT_NEAR(y, kRestY, 0.01f);
      } else {
        EXPECT_LT(y, previousY) << "frame " << i;
        EXPECT_FALSE(world.isGrounded(id)) << "frame " << i;
        EXPECT_EQ(flags, CollisionFlags::None) << "frame " << i;
      }
    } else {
      EXPECT_TRUE(world.isGrounded(id)) << "frame " << i;
      EXPECT_EQ(flags, CollisionFlags::Below) << "frame " << i;
      EXPECT_NEAR(y, kRestY, 0.01f) << "frame " << i;
    }
    previousY = y;
  }
  // Four metres under 20 m/s² take about 0.63 s.
  EXPECT_GE(landedAt, 34);
  // The fall is 5 - 1.02 = 3.98 m, which takes √(2 · 3.98 / 20) = 0.63 s or about 38 frames,
  // inside the window of 34 to 40.
  EXPECT_LE(landedAt, 40);
}

TEST_F(CharacterMotionTest, JumpLeavesTheGroundAndLandsAgain) {
  addFloor(world);
  ColliderId id = settledCapsule({0.0f, 1.05f, 0.0f});
  ASSERT_TRUE(world.isGrounded(id));
  // Jump speed 8 with gravity 20: apex 1.6 above the start, 0.8 s in the air.
  glm::vec3 v{0.0f, 8.0f, 0.0f};
  float apex = 0.0f;
  int frames = 0;
  // The capsule is still grounded here, so the condition must come after the first move; tested
  // first, it would end the loop before the jump. The limit of 200 frames ends a jump that never
  // lands.
  do {
    // Gravity is taken off before the move, so the stepped arc peaks at about 1.53 rather than the
    // ideal 1.6, which the 0.1 tolerance allows for.
    v.y -= kGravity * kDt;
    world.move(id, v * kDt);
    apex = std::max(apex, world.pose(id)->position.y - kRestY);
    ++frames;
  } while (!world.isGrounded(id) && frames < 200);
  EXPECT_NEAR(apex, 1.6f, 0.1f);
  EXPECT_NEAR(frames * kDt, 0.8f, 0.05f);
}

TEST_F(CharacterMotionTest, EverGrowingFallSpeedStillStopsOnTheGround) {
  // An enemy's vertical speed is never reset while it stands; after a minute
  // a frame's drop is twenty metres.
  addTerrainRamp(world, 2.0f, 20.0f);
  ColliderId id = world.createCharacter(capsuleAt({0.0f, 1.05f, 0.0f}, "Enemy"));
  for (int i = 0; i < 30; ++i) {
    const CollisionFlags flags = world.move(id, {0.1f, -20.0f, 0.0f});
    ASSERT_TRUE(hasFlag(flags, CollisionFlags::Below)) << "frame " << i;
  }
  const glm::vec3 p = world.pose(id)->position;
  // The thirty moves of 0.1 must add up to x = 3, one metre up the ramp. If the blocked part of
  // the 20 m drop were turned into sliding, it would drag the capsule downhill and x would fall
  // short.
  EXPECT_NEAR(p.x, 3.0f, 0.05f);
  const float surface = (p.x - 2.0f) * std::tan(glm::radians(20.0f));
  // At x = 3 the surface is at tan 20° = 0.36, so the centre has to lie between about 1.31 and
  // 1.56.
  EXPECT_GT(p.y, surface + 0.95f);
  EXPECT_LT(p.y, surface + 1.2f);
}

TEST_F(CharacterMotionTest, CeilingStopsAJumpAndReportsAbove) {
  addFloor(world);
  addBox(world, {0.0f, 3.5f, 0.0f}, {5.0f, 0.5f, 5.0f}, "Ceiling");  // underside at y = 3
  ColliderId id = settledCapsule({0.0f, 1.05f, 0.0f});
  // Unhindered, the move would lift the centre from 1.02 to 2.52. The head is 1 above the centre,
  // so the ceiling at 3 less the skin stops it at 1.98.
  const CollisionFlags flags = world.move(id, {0.0f, 1.5f, 0.0f});
  EXPECT_TRUE(hasFlag(flags, CollisionFlags::Above));
  EXPECT_FALSE(hasFlag(flags, CollisionFlags::Below));
  EXPECT_NEAR(world.pose(id)->position.y, 2.0f - 0.02f, 0.01f);
}

TEST_F(CharacterMotionTest, DiagonalMoveIntoAWallKeepsTheTangentialPart) {
  addFloor(world);
  addBox(world, {0.0f, 2.0f, 2.5f}, {20.0f, 2.0f, 0.5f});  // face at z = 2
  ColliderId id = settledCapsule({0.0f, 1.05f, 1.4f});
  // Contact comes at z = 1.5, the face less the radius, so of the 1 m along z less than 0.1 m is
  // free while the full metre along x must survive. The slight downward part makes the same move
  // report the floor too.
  const CollisionFlags flags = world.move(id, {1.0f, -0.01f, 1.0f});
  EXPECT_TRUE(hasFlag(flags, CollisionFlags::Sides));
  EXPECT_TRUE(hasFlag(flags, CollisionFlags::Below));
  const glm::vec3 p = world.pose(id)->position;
  EXPECT_NEAR(p.x, 1.0f, 0.03f);
  EXPECT_LE(p.z, 1.5f);
  EXPECT_GE(p.z, 1.45f);
}

TEST_F(CharacterMotionTest, RunningAlongAWallAtAnAngleNeverPassesIt) {
  addFloor(world);
  addBox(world, {0.0f, 2.0f, 2.5f}, {40.0f, 2.0f, 0.5f});
  ColliderId id = settledCapsule({-10.0f, 1.05f, 0.0f});
  Walker walker{world, id};
  for (int i = 0; i < 180; ++i) {
    // The wall stops the z part after 1.5 m, half a second in, so for the remaining frames the
    // capsule is pressed against it while sliding.
    walker.frame({5.0f, 0.0f, 3.0f});
    ASSERT_LE(walker.position().z, 1.5f + 1e-3f) << "frame " << i;
  }
  // Three seconds at 5 m/s along x, the z part absorbed by the wall.
  EXPECT_NEAR(walker.position().x, 5.0f, 0.3f);
}

TEST_F(CharacterMotionTest, CornerBetweenTwoWallsStopsTheCapsule) {
  addFloor(world);
  addBox(world, {0.0f, 2.0f, 2.5f}, {10.0f, 2.0f, 0.5f});  // face at z = 2
  addBox(world, {2.5f, 2.0f, 0.0f}, {0.5f, 2.0f, 10.0f});  // face at x = 2
  ColliderId id = settledCapsule({0.0f, 1.05f, 0.0f});
  Walker walker{world, id};
  // Free travel would be 8 m along each axis. Sliding off one wall leads into the other, so both
  // have to hold at once and leave the centre a radius from each face, at 1.5.
  for (int i = 0; i < 120; ++i) walker.frame({4.0f, 0.0f, 4.0f});
  const glm::vec3 p = walker.position();
  EXPECT_NEAR(p.x, 1.5f, 0.03f);
  EXPECT_NEAR(p.z, 1.5f, 0.03f);
  EXPECT_TRUE(world.isGrounded(id));
}

enum class Surface { Mesh, Terrain };

// One slope and whether the capsule must get up it. The table goes from 40° that climbs to 50°
// that does not, on both surfaces, so it pins the limit only to somewhere between the two.
struct SlopeCase {
  float degrees;
  bool climbs;
  Surface surface = Surface::Mesh;
};

class SlopeTest : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(SlopeTest, ClimbsOnlySlopesWithinTheLimit) {
  const SlopeCase c = GetParam();
  PhysicsWorld world;
  // The box floor is added only for the mesh ramp; the terrain ramp also provides the flat ground
  // the capsule starts on.
  if (c.surface == Surface::Mesh) {
    addFloor(world);
    addRamp(world, 2.0f, c.degrees, 8.0f);
  } else {
    addTerrainRamp(world, 2.0f, c.degrees);
  }
  ColliderId id = world.createCharacter(capsuleAt({0.0f, 1.05f, 0.0f}));
  Walker walker{world, id};
  // 150 frames at 3 m/s add up to 7.5 m, of which the first 2 m are level.
  for (int i = 0; i < 150; ++i) walker.frame({3.0f, 0.0f, 0.0f});
  const glm::vec3 p = walker.position();
  if (c.climbs) {
    // Five seconds at 3 m/s: the slope costs no horizontal speed.
    EXPECT_GT(p.x, 7.3f);
    // The upper bound catches a capsule that gains speed from the slope, the lower one a capsule
    // that loses it.
    EXPECT_LT(p.x, 7.55f);
    // On the ramp: the centre is about a capsule half height above the surface.
    const float surface = (p.x - 2.0f) * std::tan(glm::radians(c.degrees));
    EXPECT_GT(p.y, surface + 0.9f);
    // A radius further uphill the surface is 0.5 · tan higher, which bounds how far the rounded
    // bottom can lift the centre. At 40° the limit is 1 + 0.42 + 0.1 = 1.52 above the surface.
    EXPECT_LT(p.y, surface + 1.0f + 0.5f * std::tan(glm::radians(c.degrees)) + 0.1f);
    EXPECT_TRUE(world.isGrounded(id));
  } else {
    // The capsule may press against the foot of the slope, and its rounded bottom may ride up a
    // little, but it must not make headway.
    EXPECT_LT(p.x, 2.5f);
    EXPECT_LT(p.y, kRestY + 0.35f);
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, SlopeTest,
                         ::testing::Values(SlopeCase{10.0f, true}, SlopeCase{30.0f, true}, SlopeCase{40.0f, true},
                                           SlopeCase{50.0f, false}, SlopeCase{60.0f, false},
                                           SlopeCase{75.0f, false}, SlopeCase{20.0f, true, Surface::Terrain},
                                           SlopeCase{40.0f, true, Surface::Terrain},
                                           SlopeCase{50.0f, false, Surface::Terrain},
                                           SlopeCase{70.0f, false, Surface::Terrain}),
                         [](const auto& info) {
                           // GoogleTest wants unique names made of letters, digits and
                           // underscores. The surface goes in front because 40 and 50 degrees
                           // occur on both, giving Mesh40deg and Terrain40deg.
                           return std::string(info.param.surface == Surface::Mesh ? "Mesh" : "Terrain") +
                                  std::to_string(static_cast<int>(info.param.degrees)) + "deg";
                         });

// One ledge and whether it is climbed. The cases place the step offset between 0.25, which must
// work, and 0.35, which must not.
struct StepCase {
  float height;
  bool climbs;
};

class StepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepTest, ClimbsLedgesUpToTheStepOffset) {
  const StepCase c = GetParam();
  PhysicsWorld world;
  addFloor(world);
  // The centre is at half the height so that the box stands on the floor and its top is exactly
  // c.height.
  addBox(world, {7.0f, 0.5f * c.height, 0.0f}, {5.0f, 0.5f * c.height, 5.0f}, "Step");  // front face at x = 2
  ColliderId id = world.createCharacter(capsuleAt({0.0f, 1.05f, 0.0f}));
  Walker walker{world, id};
  // 90 frames at 3 m/s are 4.5 m, enough to be well onto the ledge at x = 2 or to have pushed
  // against it for a while.
  for (int i = 0; i < 90; ++i) walker.frame({3.0f, 0.0f, 0.0f});
  const glm::vec3 p = walker.position();
  EXPECT_TRUE(world.isGrounded(id));
  if (c.climbs) {
    EXPECT_GT(p.x, 3.0f);
    EXPECT_NEAR(p.y, kRestY + c.height, 0.02f);
  } else {
    // Against the face, or on a low ledge against its rim (the rounded bottom
    // meets a 0.35 m rim at x = 1.53).
    EXPECT_GT(p.x, 1.45f);
    // The window covers both ways of being stopped: 1.5 against a tall face, and 1.53 at the 0.35
    // rim, where the ball's centre is 0.52 - 0.35 = 0.17 higher and √(0.5² - 0.17²) = 0.47 away.
    EXPECT_LT(p.x, 1.55f);
    EXPECT_NEAR(p.y, kRestY, 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, StepTest,
                         ::testing::Values(StepCase{0.1f, true}, StepCase{0.25f, true}, StepCase{0.35f, false},
                                           StepCase{0.6f, false}),
                         [](const auto& info) {
                           // Whole centimetres, such as 25cm, because a decimal point is not
                           // allowed in a test name. Heights that agree in whole centimetres would
                           // clash.
                           return std::to_string(static_cast<int>(info.param.height * 100)) + "cm";
                         });

TEST_F(CharacterMotionTest, NoStepClimbingInTheAir) {
  addFloor(world);
  addBox(world, {7.0f, 0.125f, 0.0f}, {5.0f, 0.125f, 5.0f}, "Step");  // 0.25 high, face at x = 2
  // Fresh (never grounded) capsule against the face, its bottom 0.2 below the top.
  ColliderId id = world.createCharacter(capsuleAt({1.45f, 1.05f, 0.0f}));
  // StepTest shows a standing capsule climbing this same 0.25 ledge, so what prevents it here is
  // the lack of ground. The drop of 0.001 is too small to reach the floor 0.05 below and ground
  // the capsule.
  const CollisionFlags flags = world.move(id, {0.2f, -0.001f, 0.0f});
  EXPECT_FALSE(hasFlag(flags, CollisionFlags::Below));
  // The rounded bottom meets the rim at x = 1.6 and stays below the top.
  EXPECT_LT(world.pose(id)->position.x, 1.61f);
  // The ball's centre is at 0.55, 0.3 above the rim, so contact comes √(0.5² - 0.3²) = 0.4 before
  // the edge. Going any further would mean being lifted, which this rules out.
  EXPECT_LE(world.pose(id)->position.y, 1.05f);
}

TEST_F(CharacterMotionTest, WalkingDownStairsKeepsGrounded) {
  addFloor(world);
  // Five 0.2 m steps descending along +x from a 1 m platform.
  for (int i = 0; i < 5; ++i) {
    // The tops run 1.0, 0.8, 0.6, 0.4, 0.2. Each stair is 1 m deep and the last ends at x = 4.5,
    // where one more 0.2 drop leads to the floor.
    const float top = 1.0f - 0.2f * static_cast<float>(i);
    addBox(world, {static_cast<float>(i) * 1.0f, 0.5f * top, 0.0f}, {0.5f, 0.5f * top, 5.0f}, "Stair");
  }
  ColliderId id = world.createCharacter(capsuleAt({0.0f, 2.05f, 0.0f}));
  world.move(id, {0.0f, -0.1f, 0.0f});
  ASSERT_TRUE(world.isGrounded(id));
  Walker walker{world, id};
  for (int i = 0; i < 120; ++i) {
    walker.frame({3.0f, 0.0f, 0.0f});
    // Falling 0.2 m freely takes √(2 · 0.2 / 20) = 0.14 s, about eight frames, so the flag holds
    // on every frame only if the capsule is kept on the ground over each edge.
    ASSERT_TRUE(world.isGrounded(id)) << "left the stairs at frame " << i << " x " << walker.position().x;
  }
  EXPECT_GT(walker.position().x, 5.0f);
  EXPECT_NEAR(walker.position().y, kRestY, 0.02f);
}

TEST_F(CharacterMotionTest, WalkingOffALedgeFalls) {
  addFloor(world);
  addBox(world, {0.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 5.0f}, "Ledge");  // 2 m high, ends at x = 2
  ColliderId id = world.createCharacter(capsuleAt({0.0f, 3.05f, 0.0f}));
  Walker walker{world, id};
  int airborneFrames = 0;
  for (int i = 0; i < 120; ++i) {
    walker.frame({3.0f, 0.0f, 0.0f});
    if (!world.isGrounded(id)) ++airborneFrames;
  }
  // The counterpart to the stairs: a 2 m drop must be a real fall, about 0.45 s or 27 frames, and
  // not a snap down to the floor.
  EXPECT_GT(airborneFrames, 10);
  EXPECT_TRUE(world.isGrounded(id));
  EXPECT_NEAR(walker.position().y, kRestY, 0.02f);
  EXPECT_GT(walker.position().x, 4.0f);
}

TEST_F(CharacterMotionTest, TriggersAndDisabledCollidersDoNotBlock) {
  addFloor(world);
  addBox(world, {2.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 2.0f}, "Checkpoint", true);
  ColliderId wall = addBox(world, {4.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 2.0f});
  world.setEnabled(wall, false);
  ColliderId id = settledCapsule({0.0f, 1.05f, 0.0f});
  // A single 6 m move passes through both boxes, at x 1.5 to 2.5 and 3.5 to 4.5, and must arrive
  // at its full length.
  world.move(id, {6.0f, -0.01f, 0.0f});
  EXPECT_NEAR(world.pose(id)->position.x, 6.0f, 1e-4f);
}

TEST_F(CharacterMotionTest, CapsulesBlockEachOther) {
  addFloor(world);
  ColliderId enemy = settledCapsule({3.0f, 1.05f, 0.0f});
  ColliderId player = settledCapsule({0.0f, 1.05f, 0.0f});
  const CollisionFlags flags = world.move(player, {4.0f, -0.01f, 0.0f});
  EXPECT_TRUE(hasFlag(flags, CollisionFlags::Sides));
  // Two radii of 0.5 put contact at x = 2, and the skin keeps the mover 0.02 short of it.
  EXPECT_NEAR(world.pose(player)->position.x, 2.0f - 0.02f, 0.02f);
  // The capsule that is hit must stay put: a move blocks on other characters and does not push
  // them.
  EXPECT_NEAR(world.pose(enemy)->position.x, 3.0f, 1e-5f);
}

TEST_F(CharacterMotionTest, CapsuleTeleportedIntoABoxIsPushedOut) {
  addFloor(world);
  addBox(world, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});  // side faces at x = ±1
  ColliderId id = settledCapsule({-5.0f, 1.05f, 0.0f});
  world.setPosition(id, {-1.3f, 1.05f, 0.0f});  // 0.2 inside the -x face
  // This move goes almost nowhere; its job is to have the overlap left by setPosition resolved,
  // out through the near side to a radius from the face at x = -1.5.
  world.move(id, {0.0f, -0.01f, 0.0f});
  EXPECT_LE(world.pose(id)->position.x, -1.5f + 1e-3f);
  EXPECT_TRUE(world.isGrounded(id));
}

TEST_F(CharacterMotionTest, RisingPlatformCarriesTheCapsuleUp) {
  ColliderId lift = addBox(world, {0.0f, -0.5f, 0.0f}, {2.0f, 0.5f, 2.0f}, "Lift");  // top at y = 0
  ColliderId id = settledCapsule({0.0f, 1.05f, 0.0f});
  Walker walker{world, id};
  for (int i = 1; i <= 30; ++i) {
    // The lift rises first, 0.05 per frame and so further than the 0.02 skin. It therefore
    // overlaps the capsule when the walker's frame runs, and that frame has to lift the capsule
    // out while keeping it grounded.
    world.setPosition(lift, {0.0f, -0.5f + 0.05f * static_cast<float>(i), 0.0f});
    walker.frame({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(world.isGrounded(id)) << "frame " << i;
  }
  EXPECT_NEAR(walker.position().y, 1.5f + kRestY, 0.03f);
}

TEST_F(CharacterMotionTest, UprightWhateverTheObjectRotation) {
  addFloor(world);
  ColliderId id = settledCapsule({0.0f, 1.05f, 0.0f});
  // A tilted enemy (facing a player above it) must not lie its capsule down.
  world.setPose(id, {0.0f, 1.05f, 0.0f}, glm::angleAxis(glm::radians(80.0f), glm::vec3{1.0f, 0.0f, 0.0f}));
  auto hit = world.raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->tag, "Player");
  // Upright, the top is 1.05 + 1 = 2.05. Tilted by 80° it would be at 1.05 + 0.5 · cos 80° + 0.5 =
  // 1.64, so the ray tells the two apart.
  EXPECT_NEAR(hit->point.y, 2.05f, 0.01f);
}

// Gentle hills: the steepest slope is under 30 degrees.
HeightfieldShape hills(int n, float cell) {
  HeightfieldShape h;
  h.columns = n;
  h.rows = n;
  h.cellSize = cell;
  h.heights.resize(static_cast<std::size_t>(n * n));
  // Rows run along z and columns along x, stored row by row. The heights stay between 1.5 and 4.5,
  // and the steepest rise is 1.5 · 0.3 = 0.45, about 24°.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      h.heights[static_cast<std::size_t>(r * n + c)] =
          1.5f * std::sin(0.3f * static_cast<float>(c) * cell) * std::cos(0.2f * static_cast<float>(r) * cell) + 3.0f;
  return h;
}

TEST_F(CharacterMotionTest, WalksAcrossHeightfieldHillsGrounded) {
  ColliderSettings terrain;
  terrain.shape = hills(41, 1.0f);
  // 41 samples a metre apart span 40 m from the corner, so this offset centres the terrain on the
  // origin.
  terrain.position = {-20.0f, 0.0f, -20.0f};
  terrain.tag = "Ground";
  ColliderId ground = world.createCollider(terrain);
  ASSERT_TRUE(ground.isValid());
  ColliderId id = world.createCharacter(capsuleAt({-15.0f, 8.0f, -3.0f}));
  Walker walker{world, id};
  // Falls from above the highest hill until it lands; the frame limit keeps a capsule that misses
  // the ground from looping forever, and the assertion after it reports that.
  for (int i = 0; i < 90 && !world.isGrounded(id); ++i) walker.frame({0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(world.isGrounded(id));
  int airborne = 0;
  // 300 frames carry it 25 m along x and 5 m along z, from (-15, -3) to about (10, 2), so it stays
  // over the terrain throughout.
  for (int i = 0; i < 300; ++i) {
    walker.frame({5.0f, 0.0f, 1.0f});
    if (!world.isGrounded(id)) ++airborne;
    const glm::vec3 p = walker.position();
    // The ray starts inside the capsule, so the capsule's own id is passed to leave it out and let
    // the ground be the first hit.
    auto below = world.raycast(p, {0.0f, -1.0f, 0.0f}, 10.0f, id);
    ASSERT_TRUE(below) << "frame " << i;
    EXPECT_EQ(below->collider, ground);
    // Centre about half a capsule above the terrain; on a slope the rounded
    // bottom touches uphill, so it sits a little higher.
    EXPECT_GT(below->distance, 0.98f) << "frame " << i;
    EXPECT_LT(below->distance, 1.3f) << "frame " << i;
  }
  // Not one frame may leave the ground, even over the crests at 5 m/s, where a capsule moving
  // straight on would take off.
  EXPECT_EQ(airborne, 0);
  EXPECT_GT(walker.position().x, 8.0f);
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

// Scripted walk over terrain, a step and a wall; returns every frame's position and flags.
std::vector<std::pair<glm::vec3, CollisionFlags>> scriptedRun() {
  // The world is local, so two runs share no colliders or contact state and can differ only if the
  // simulation itself is not repeatable.
  PhysicsWorld world;
  addTerrainRamp(world, 6.0f, 25.0f);
  addBox(world, {3.0f, 0.1f, 0.0f}, {0.5f, 0.1f, 3.0f}, "Step");
  addBox(world, {0.0f, 1.0f, 3.5f}, {10.0f, 1.0f, 0.5f});
  ColliderId id = world.createCharacter(capsuleAt({-2.0f, 1.5f, 0.0f}));
  Walker walker{world, id};
  std::vector<std::pair<glm::vec3, CollisionFlags>> trace;
  for (int i = 0; i < 240; ++i) {
    // The heading turns 0.02 rad per frame, about three quarters of a circle in all, at a constant
    // 4 m/s, so the moves meet obstacles at changing angles.
    const float a = 0.02f * static_cast<float>(i);
    const CollisionFlags f = walker.frame({4.0f * std::cos(a), 0.0f, 4.0f * std::sin(a)});
    trace.emplace_back(walker.position(), f);
  }
  return trace;
}

TEST(CharacterDeterminismTest, IdenticalRunsMatchExactly) {
  const auto first = scriptedRun();
  const auto second = scriptedRun();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Compared without tolerance on purpose: even a difference in the last bit would grow over
    // later frames.
    ASSERT_EQ(first[i].first, second[i].first) << "frame " << i;
    ASSERT_EQ(first[i].second, second[i].second) << "frame " << i;
  }
}

// Crowd members' moves pass through one another (their steering keeps them
// apart), never through the level, the player or a character outside the crowd.
TEST_F(CharacterMotionTest, ACrowdMemberPassesOnlyThroughOtherCrowdMembers) {
  // Each case sets one mover against one blocker 2.5 m ahead. Passing needs both to be in the
  // crowd, so the last case has a mover outside it run into a member.
  enum class Blocker { CrowdMember, Player, Wall };
  struct Case {
    const char* what;
    bool moverInCrowd;
    Blocker blocker;
    bool passes;
  } cases[] = {
      {"a member through a member", true, Blocker::CrowdMember, true},
      {"a member into the player", true, Blocker::Player, false},
      {"a member into a wall", true, Blocker::Wall, false},
      {"one outside the crowd into a member", false, Blocker::CrowdMember, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world per case keeps the blocker of one case out of the way of the next.
    PhysicsWorld w;
    addFloor(w);
    // The mover is tagged Enemy in every case, so its tag cannot explain the different outcomes;
    // the crowd setting has to.
    CharacterSettings mover = capsuleAt({0.0f, 1.05f, 0.0f}, "Enemy");
    mover.crowd = c.moverInCrowd;
    const ColliderId id = w.createCharacter(mover);
    if (c.blocker == Blocker::Wall) {
      addBox(w, {2.5f, 1.0f, 0.0f}, {0.25f, 1.0f, 2.0f});
    } else {
      CharacterSettings other = capsuleAt({2.5f, 1.05f, 0.0f}, c.blocker == Blocker::Player ? "Player" : "Enemy");
      other.crowd = c.blocker == Blocker::CrowdMember;
      (void)w.createCharacter(other);
    }
    Walker walker{w, id};
    for (int i = 0; i < 120; ++i) walker.frame({3.0f, 0.0f, 0.0f});  // 6 m along +x
    const float x = walker.position().x;
    if (c.passes) {
      // The free walk is 6 m. A blocking capsule stops the mover near x = 1.5 and the wall near
      // 1.75, so 5 and 2 separate the outcomes clearly.
      EXPECT_GT(x, 5.0f);
    } else {
      EXPECT_LT(x, 2.0f);
    }
  }
}

// The neighbours a member finds round it: crowd members near enough, never itself, nor the player.
TEST_F(CharacterMotionTest, ACrowdMemberFindsOnlyTheCrowdMembersNearIt) {
  addFloor(world);
  auto member = [&](glm::vec3 at, const char* tag, bool crowd) {
    CharacterSettings s = capsuleAt(at, tag);
    s.crowd = crowd;
    return world.createCharacter(s);
  };
  const ColliderId self = member({0.0f, 1.05f, 0.0f}, "Enemy", true);
  (void)member({1.5f, 1.05f, 0.0f}, "Enemy", true);     // near
  (void)member({0.0f, 1.05f, -1.8f}, "Player", false);  // near, not of the crowd
  (void)member({9.0f, 1.05f, 0.0f}, "Enemy", true);     // far
  std::vector<PhysicsWorld::CrowdNeighbour> near;
  // The player at 1.8 m and the asking member itself at 0 are both within 2.5 m, so distance
  // cannot be what leaves them out. Only the member at 9 m is out of range, which leaves a single
  // result.
  world.crowdNear(self, {0.0f, 1.05f, 0.0f}, 2.5f, near);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_NEAR(near[0].centre.x, 1.5f, 0.05f);
  EXPECT_FLOAT_EQ(near[0].radius, 0.5f);
}

}  // namespace
}  // namespace bt::test
