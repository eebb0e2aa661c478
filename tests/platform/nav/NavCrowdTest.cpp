/*
 * Drives agents over a baked 20 x 20 m floor with a wall across its middle and checks where they
 * go. The mesh is baked once for the whole suite and only read here, while each test builds its
 * own crowd on it. The usual path is add, which gives a handle, then setTarget, then repeated
 * update calls of a sixtieth of a second; nothing moves between updates. Positions come back as
 * optionals, so the tests dereference them only for handles known to be live. Expected values
 * follow from speed times frames, with slack for starting, braking and avoidance.
 */
#include "platform/nav/NavCrowd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "NavTestMesh.h"

namespace bt {
namespace {

using test::kNorth;
using test::kSouth;
using test::kWall;

constexpr float kStep = 1.0f / 60.0f;

using NavCrowdTest = test::BakedMeshTest<test::wallScene>;

TEST_F(NavCrowdTest, AgentWalksAroundTheWallToItsTarget) {
  NavCrowd crowd(mesh());
  const NavCrowdHandle a = crowd.add(kSouth, {.speed = 4.0f});
  ASSERT_TRUE(a.isSet());
  ASSERT_TRUE(crowd.setTarget(a, kNorth));
  float t = 0.0f;
  glm::vec3 before = *crowd.position(a);
  // The time limit ends the loop if the agent gets stuck; the checks on distance and time below
  // then fail instead of the test hanging.
  while (t < 20.0f && glm::distance(*crowd.position(a), kNorth) > 0.3f) {
    crowd.update(kStep);
    t += kStep;
    const glm::vec3 p = *crowd.position(a);
    EXPECT_FALSE(kWall.contains(p)) << "t=" << t;
    // Testing the end points alone would miss a step that clips a corner of the wall between two
    // frames, so the whole segment is tested.
    EXPECT_FALSE(test::segmentCrosses(before, p, kWall)) << "t=" << t;
    // At 4 m/s a frame covers at most 4 / 60 = 0.067 m; the extra millimetre absorbs rounding.
    EXPECT_LE(glm::distance(before, p), 4.0f * kStep + 1e-3f) << "too fast at t=" << t;
    before = p;
  }
  EXPECT_LT(glm::distance(*crowd.position(a), kNorth), 0.3f);
  // Around an end of the wall and back: well over the 10 m straight line.
  EXPECT_GT(t, 10.0f / 4.0f);
  EXPECT_LT(t, 20.0f);
}

TEST_F(NavCrowdTest, AgentsWalkingHeadOnKeepApart) {
  NavCrowd crowd(mesh());
  const glm::vec3 west{-8.0f, 0.0f, -5.0f};
  const glm::vec3 east{8.0f, 0.0f, -5.0f};
  const NavCrowdHandle a = crowd.add(west, {.radius = 0.5f, .speed = 3.0f});
  const NavCrowdHandle b = crowd.add(east, {.radius = 0.5f, .speed = 3.0f});
  ASSERT_TRUE(a.isSet() && b.isSet());
  ASSERT_TRUE(crowd.setTarget(a, east));
  ASSERT_TRUE(crowd.setTarget(b, west));
  float closest = 100.0f;
  // Eight seconds at 3 m/s allow 24 m for a 16 m walk, leaving time to step aside and come back.
  for (int i = 0; i < 8 * 60; ++i) {
    crowd.update(kStep);
    closest = std::min(closest, glm::distance(*crowd.position(a), *crowd.position(b)));
  }
  // Centres of two 0.5 m agents are 1 m apart when they touch, so 0.7 tolerates a 0.3 m overlap
  // while passing but not a walk straight through.
  EXPECT_GT(closest, 0.7f) << "two 0.5 m agents passed through each other";
  EXPECT_LT(glm::distance(*crowd.position(a), east), 1.0f);
  EXPECT_LT(glm::distance(*crowd.position(b), west), 1.0f);
}

TEST_F(NavCrowdTest, StopHaltsAndAnOffMeshTargetKeepsTheLastOneOrTheNearestMesh) {
  NavCrowd crowd(mesh());
  const NavCrowdHandle a = crowd.add(kSouth + glm::vec3(-5.0f, 0.0f, 0.0f), {.speed = 3.0f});
  ASSERT_TRUE(a.isSet());
  ASSERT_TRUE(crowd.setTarget(a, kSouth + glm::vec3(5.0f, 0.0f, 0.0f)));
  for (int i = 0; i < 30; ++i) crowd.update(kStep);
  EXPECT_GT(glm::length(crowd.velocity(a)), 2.5f);

  // Braking is bound by the acceleration: 3 m/s at 40 m/s^2 takes five frames.
  crowd.stop(a);
  for (int i = 0; i < 6; ++i) crowd.update(kStep);
  EXPECT_LT(glm::length(crowd.velocity(a)), 0.05f);

  // Far from any mesh: the agent carries on to the target it had.
  ASSERT_TRUE(crowd.setTarget(a, kSouth + glm::vec3(5.0f, 0.0f, 0.0f)));
  for (int i = 0; i < 30; ++i) crowd.update(kStep);
  EXPECT_FALSE(crowd.setTarget(a, {50.0f, 0.0f, 0.0f}));
  // Six frames would be enough to brake to a halt, so a refused target that also stopped the agent
  // would show in the speed below.
  for (int i = 0; i < 6; ++i) crowd.update(kStep);
  EXPECT_GT(glm::length(crowd.velocity(a)), 2.5f);

  // Beyond the mesh's own extents (6 m up, 3 m past its edge) but within the
  // wider search: it walks to the nearest mesh there.
  crowd.setSpeed(a, 4.0f);
  const glm::vec3 offMesh{-13.0f, 6.0f, -5.0f};
  // Proves that the mesh's default search misses this point, so the success of setTarget below
  // must come from the crowd's wider one.
  EXPECT_FALSE(mesh().nearestPoint(offMesh).has_value());
  ASSERT_TRUE(crowd.setTarget(a, offMesh));
  for (int i = 0; i < 6 * 60; ++i) crowd.update(kStep);
  EXPECT_LT(crowd.position(a)->x, -8.5f) << "stopped short of the mesh edge nearest the target";

  crowd.setSpeed(a, 1.0f);
  ASSERT_TRUE(crowd.setTarget(a, kSouth + glm::vec3(-5.0f, 0.0f, 0.0f)));
  // The new target lies over 3 m away and one second at 1 m/s covers only 1 m, so the agent is
  // still in full walk when measured.
  for (int i = 0; i < 60; ++i) crowd.update(kStep);
  EXPECT_NEAR(glm::length(crowd.velocity(a)), 1.0f, 0.05f);
}

// A full crowd grows: the agents it had keep their handles, places and walks.
TEST_F(NavCrowdTest, AFullCrowdGrowsAndItsAgentsWalkOn) {
  NavCrowd crowd(mesh(), {.maxAgents = 2});
  const NavCrowdHandle a = crowd.add(kSouth + glm::vec3(-5.0f, 0.0f, 0.0f), {.speed = 2.0f});
  const NavCrowdHandle b = crowd.add(kNorth, {});
  ASSERT_TRUE(a.isSet() && b.isSet());
  ASSERT_TRUE(crowd.setTarget(a, kSouth + glm::vec3(5.0f, 0.0f, 0.0f)));
  crowd.stop(b);
  for (int i = 0; i < 30; ++i) crowd.update(kStep);
  const glm::vec3 aBefore = *crowd.position(a), bBefore = *crowd.position(b);
  std::vector<NavCrowdHandle> more;
  for (int i = 0; i < 7; ++i) {
    // The newcomers stand 1.5 m apart from x = -6 to 3 at z = 8, at least 3 m from b, so they do
    // not start by pushing it.
    more.push_back(crowd.add(kNorth + glm::vec3(-6.0f + 1.5f * float(i), 0.0f, 3.0f), {}));
    ASSERT_TRUE(more.back().isSet()) << i;
  }
  EXPECT_GE(crowd.capacity(), 9);
  // No update has run since the positions were read, so a difference here could only come from the
  // growth itself.
  EXPECT_LT(glm::distance(*crowd.position(a), aBefore), 1e-3f);
  EXPECT_LT(glm::distance(*crowd.position(b), bBefore), 1e-3f);
  EXPECT_FLOAT_EQ(crowd.maxSpeed(a), 2.0f);
  for (int i = 0; i < 60; ++i) crowd.update(kStep);
  EXPECT_NEAR(crowd.position(a)->x - aBefore.x, 2.0f, 0.15f) << "the walk went on at its speed";
  EXPECT_LT(glm::distance(*crowd.position(b), bBefore), 0.3f) << "the standing one still stands";
  for (const NavCrowdHandle& h : more) EXPECT_TRUE(crowd.contains(h));
}

TEST_F(NavCrowdTest, HandlesOfRemovedAgentsReadAsAbsent) {
  NavCrowd crowd(mesh(), {.maxAgents = 2});
  EXPECT_FALSE(crowd.add({50.0f, 0.0f, 0.0f}, {}).isSet()) << "off the mesh";
  const NavCrowdHandle a = crowd.add(kSouth, {});
  const NavCrowdHandle b = crowd.add(kNorth, {});
  ASSERT_TRUE(a.isSet() && b.isSet());
  EXPECT_LT(glm::distance(*crowd.position(a), kSouth), 0.05f);

  crowd.remove(a);
  EXPECT_FALSE(crowd.contains(a));
  EXPECT_FALSE(crowd.position(a).has_value());
  EXPECT_EQ(crowd.velocity(a), glm::vec3(0.0f));
  EXPECT_FALSE(crowd.setTarget(a, kNorth));
  // Removing through a stale handle must change nothing: b has to stay, and the freed slot must
  // still be there for c.
  crowd.remove(a);
  const NavCrowdHandle c = crowd.add(kSouth, {});
  ASSERT_TRUE(c.isSet());
  EXPECT_EQ(c.index, a.index) << "the slot is reused";
  // Both handles share an index, so something else in them has to tell the old agent from the new
  // one.
  EXPECT_FALSE(crowd.contains(a)) << "a stale handle does not name the new agent";
  EXPECT_TRUE(crowd.contains(c));
  EXPECT_TRUE(crowd.contains(b));
  EXPECT_FALSE(crowd.contains(NavCrowdHandle{}));
}

}  // namespace
}  // namespace bt
