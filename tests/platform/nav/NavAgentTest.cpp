/*
 * Drives a single agent over baked meshes and checks its position, velocity, facing and path state
 * after each kind of command. Most tests follow one sequence: build an agent on the fixture's
 * mesh, place it with warp, give it a destination, then step it with update until hasPath turns
 * false. The order matters, because a destination is refused until the agent has been placed. Path
 * lengths from the mesh serve as an independent measure of what the agent reports. The last test
 * leaves the fixture and bakes its own tiled terrain.
 */
#include "platform/nav/NavAgent.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "NavTestMesh.h"

namespace bt {
namespace {

using test::Footprint;
using test::kIsland;
using test::kNorth;
using test::kSouth;
using test::kWall;

constexpr float kStep = 1.0f / 60.0f;

class NavAgentTest : public test::BakedMeshTest<test::islandScene> {
 protected:
  // Steps until the agent stops or the time runs out; returns the time taken.
  static float run(NavAgent& agent, float maxSeconds, float dt = kStep) {
    float t = 0.0f;
    // The time limit ends the loop for an agent that never stops. A timeout is not reported as a
    // failure here, so callers check the agent's end state themselves.
    while (agent.hasPath() && t < maxSeconds) {
      agent.update(dt);
      t += dt;
    }
    return t;
  }
};

TEST_F(NavAgentTest, WalksAroundTheWallAndStopsAtTheDestination) {
  NavAgent agent(mesh(), {.speed = 4.0f});
  ASSERT_TRUE(agent.warp(kSouth));
  ASSERT_TRUE(agent.setDestination(kNorth));
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
  EXPECT_TRUE(agent.hasPath());
  const float length = *mesh().pathLength(kSouth, kNorth);
  EXPECT_NEAR(agent.remainingDistance(), length, 0.01f);

  float t = 0.0f;
  float lastRemaining = agent.remainingDistance();
  // The cap is generous: a 16 m path at 4 m/s takes about 4 s.
  while (agent.hasPath() && t < 30.0f) {
    const glm::vec3 before = agent.position();
    agent.update(kStep);
    t += kStep;
    const glm::vec3 p = agent.position();
    EXPECT_FALSE(kWall.contains(p)) << "t=" << t;
    // Checking the point alone would miss a step that starts on one side of the wall and ends on
    // the other, so the segment between the two positions is tested as well.
    EXPECT_FALSE(test::segmentCrosses(before, p, kWall)) << "t=" << t;
    const auto onMesh = mesh().nearestPoint(p);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(onMesh.has_value());
    EXPECT_LT(glm::distance(*onMesh, p), 0.05f) << "left the mesh at t=" << t;
    // One frame covers at most 4 / 60 = 0.067 m. This is an upper bound and not an equality, since
    // a step that turns a corner has a net displacement shorter than the distance walked.
    EXPECT_LE(glm::distance(before, p), 4.0f * kStep + 1e-3f) << "too fast at t=" << t;
    EXPECT_LE(agent.remainingDistance(), lastRemaining + 1e-3f) << "went backwards at t=" << t;
    lastRemaining = agent.remainingDistance();
  }
  EXPECT_FALSE(agent.hasPath());
  EXPECT_TRUE(agent.arrived());
  EXPECT_LT(glm::distance(agent.position(), kNorth), 0.05f);
  EXPECT_NEAR(agent.remainingDistance(), 0.0f, 0.01f);
  // Moving at full speed all the way: the walk takes length / speed, give or take a frame.
  EXPECT_NEAR(t, length / 4.0f, 2.0f * kStep);

  // Stopped for good: further updates leave it where it is.
  const glm::vec3 rest = agent.position();
  agent.update(kStep);
  EXPECT_EQ(agent.position(), rest);
  EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
}

TEST_F(NavAgentTest, StopsAtTheStoppingDistance) {
  // The stopping distance is measured along the path, not as the crow flies: with 7 the agent
  // halts when 7 m of walking are left.
  for (float stop : {0.5f, 2.0f, 7.0f}) {
    SCOPED_TRACE(stop);
    NavAgent agent(mesh(), {.speed = 3.0f, .stoppingDistance = stop});
    ASSERT_TRUE(agent.warp(kSouth));
    ASSERT_TRUE(agent.setDestination(kNorth));
    run(agent, 30.0f);
    EXPECT_TRUE(agent.arrived());
    EXPECT_NEAR(agent.remainingDistance(), stop, 0.01f);
    // Asks the mesh for a fresh path from the resting place, so the check does not depend on the
    // agent's own count of what remains.
    EXPECT_NEAR(*mesh().pathLength(agent.position(), kNorth), stop, 0.05f);
  }
}

TEST_F(NavAgentTest, StartingWithinTheStoppingDistanceStopsAtOnce) {
  NavAgent agent(mesh(), {.stoppingDistance = 3.0f});
  ASSERT_TRUE(agent.warp(kSouth));
  // The offset is sqrt(2) = 1.41 m, well inside the 3 m stopping distance.
  ASSERT_TRUE(agent.setDestination(kSouth + glm::vec3(1.0f, 0.0f, 1.0f)));
  // Setting the destination does not itself compare it with the stopping distance; the first
  // update does, and ends the path without moving.
  EXPECT_TRUE(agent.hasPath());
  agent.update(kStep);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_TRUE(agent.arrived());
  EXPECT_LT(glm::distance(agent.position(), kSouth), 1e-4f);
  EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
}

TEST_F(NavAgentTest, UnreachableDestinationGivesAPartialWalk) {
  NavAgent agent(mesh(), {.speed = 5.0f});
  ASSERT_TRUE(agent.warp(kSouth));
  // A destination that lies on the mesh but cannot be reached is still accepted. The Partial
  // status is what tells it from a full path.
  ASSERT_TRUE(agent.setDestination(kIsland));
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Partial);
  // The path ends on the home floor's east edge, as near the island as it gets.
  EXPECT_GT(agent.pathEnd().x, 9.0f);
  // The floor ends at x = 10 and the walkable area stops an agent radius short of that.
  EXPECT_LT(agent.pathEnd().x, 10.0f);
  run(agent, 30.0f);
  EXPECT_FALSE(agent.hasPath());
  // Reaching the end of a partial path does not count as arriving, so hasPath and arrived are both
  // false here.
  EXPECT_FALSE(agent.arrived());
  EXPECT_LT(glm::distance(agent.position(), agent.pathEnd()), 0.05f);
  EXPECT_GT(glm::distance(agent.position(), kIsland), 6.0f);
}

TEST_F(NavAgentTest, RefusesWhatIsOffTheMesh) {
  NavAgent agent(mesh());
  EXPECT_FALSE(agent.isOnMesh());
  EXPECT_FALSE(agent.setDestination(kNorth)) << "never placed";
  EXPECT_FALSE(agent.warp({50.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(agent.isOnMesh());

  ASSERT_TRUE(agent.warp(kSouth));
  ASSERT_TRUE(agent.setDestination(kNorth));
  EXPECT_FALSE(agent.warp({50.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(agent.hasPath()) << "a failed warp changes nothing";
  EXPECT_EQ(agent.position(), kSouth);

  // Unlike a failed warp, a refused destination drops the path the agent already had.
  EXPECT_FALSE(agent.setDestination({50.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::None);
  // Without a path an update must not move the agent, even though the earlier destination was
  // valid.
  agent.update(kStep);
  EXPECT_EQ(agent.position(), kSouth);
}

TEST_F(NavAgentTest, WarpSnapsAndDropsThePath) {
  NavAgent agent(mesh());
  // The point floats 1 m above the floor, and the agent has to end up on the floor.
  ASSERT_TRUE(agent.warp({3.0f, 1.0f, -4.0f}));
  EXPECT_NEAR(agent.position().y, 0.0f, 0.05f);
  ASSERT_TRUE(agent.setDestination(kNorth));
  // Half a second of walking first, so the warp has real progress to discard.
  agent.update(0.5f);
  ASSERT_TRUE(agent.warp(kSouth));
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::None);
  EXPECT_EQ(agent.position(), kSouth);
  agent.update(kStep);
  EXPECT_EQ(agent.position(), kSouth);
}

TEST_F(NavAgentTest, DisabledAgentHoldsStillAndKeepsItsPath) {
  // Being disabled blocks movement only: placing the agent and planning its path still work.
  NavAgent agent(mesh(), {.speed = 2.0f, .enabled = false});
  ASSERT_TRUE(agent.warp(kSouth));
  ASSERT_TRUE(agent.setDestination(kNorth));
  // At 2 m/s these ten steps would otherwise cover about 0.33 m.
  for (int i = 0; i < 10; ++i) agent.update(kStep);
  EXPECT_EQ(agent.position(), kSouth);
  EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
  // The stored path is resumed without setting the destination again.
  agent.setEnabled(true);
  agent.update(kStep);
  EXPECT_NE(agent.position(), kSouth);
  agent.setEnabled(false);
  // The velocity drops to zero as soon as the agent is disabled, with no update in between.
  EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
  EXPECT_TRUE(agent.hasPath());
}

TEST_F(NavAgentTest, VelocityAndFacingFollowThePath) {
  NavAgent agent(mesh(), {.speed = 2.5f});
  // An agent that has not moved yet faces +z.
  EXPECT_EQ(agent.facing(), glm::vec3(0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(agent.warp(kSouth));
  ASSERT_TRUE(agent.setDestination(kNorth));
  const std::vector<glm::vec3> path = mesh().findPath(kSouth, kNorth);
  // With three or more points path[1] is a corner and not the destination, which makes the
  // steering check below meaningful.
  ASSERT_GE(path.size(), 3u);
  EXPECT_LT(glm::distance(agent.steeringTarget(), path[1]), 1e-3f);
  agent.update(kStep);
  EXPECT_NEAR(glm::length(agent.velocity()), 2.5f, 1e-3f);
  // Height is left out because the facing is kept horizontal.
  const glm::vec3 towardCorner = glm::normalize(glm::vec3(path[1].x - kSouth.x, 0.0f, path[1].z - kSouth.z));
  // The dot product of two unit vectors is 1 when they point the same way; 0.999 still allows
  // about 2.6 degrees.
  EXPECT_NEAR(glm::dot(agent.facing(), towardCorner), 1.0f, 1e-3f);
  EXPECT_NEAR(glm::length(agent.facing()), 1.0f, 1e-4f);
  EXPECT_EQ(agent.facing().y, 0.0f);

  run(agent, 30.0f);
  // With no path left, the steering target falls back to the agent's own position.
  EXPECT_EQ(agent.steeringTarget(), agent.position());
  const glm::vec3 lastFacing = agent.facing();
  agent.update(kStep);
  EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
  EXPECT_EQ(agent.facing(), lastFacing) << "facing is kept after stopping";
  // Normalizing the zero velocity would give NaN, so the unit length also shows that the old
  // facing was held.
  EXPECT_NEAR(glm::length(agent.facing()), 1.0f, 1e-4f);
}

TEST_F(NavAgentTest, SpeedChangeTakesEffectNextStep) {
  NavAgent agent(mesh(), {.speed = 1.0f});
  ASSERT_TRUE(agent.warp(kSouth));
  ASSERT_TRUE(agent.setDestination(kNorth));
  agent.update(0.1f);
  EXPECT_NEAR(glm::length(agent.velocity()), 1.0f, 1e-3f);
  agent.setSpeed(6.0f);
  // Both steps are short, 0.1 m and then 0.6 m, so the agent is still on its first straight leg
  // and its net velocity equals its speed.
  agent.update(0.1f);
  EXPECT_NEAR(glm::length(agent.velocity()), 6.0f, 1e-3f);
  agent.setSpeed(0.0f);
  const glm::vec3 held = agent.position();
  agent.update(0.1f);
  EXPECT_EQ(agent.position(), held);
  // Zero speed is a pause, not an arrival: the path survives.
  EXPECT_TRUE(agent.hasPath());
}

// One huge step still follows the corners instead of cutting through the wall.
TEST_F(NavAgentTest, LongStepTurnsCorners) {
  NavAgent agent(mesh(), {.speed = 100.0f});
  ASSERT_TRUE(agent.warp(kSouth));
  ASSERT_TRUE(agent.setDestination(kNorth));
  // The step could cover 100 m, far more than the path, so the agent has to take all corners and
  // stop at the end within one update.
  agent.update(1.0f);
  EXPECT_TRUE(agent.arrived());
  EXPECT_LT(glm::distance(agent.position(), kNorth), 0.05f);
  const float length = *mesh().pathLength(kSouth, kNorth);
  // With a step of 1 s the velocity equals the displacement in number, so it is about 10 m/s here
  // and not the set 100.
  EXPECT_NEAR(glm::length(agent.velocity()), glm::distance(kSouth, kNorth), 0.1f)
      << "velocity is the net displacement, path length was " << length;
}

TEST_F(NavAgentTest, NewDestinationReplansFromWhereItIs) {
  NavAgent agent(mesh(), {.speed = 4.0f});
  ASSERT_TRUE(agent.warp(kSouth));
  ASSERT_TRUE(agent.setDestination(kNorth));
  agent.update(0.5f);
  // After 0.5 s at 4 m/s the agent is 2 m along its path, so a plan made from kSouth would give a
  // different length.
  const glm::vec3 mid = agent.position();
  const glm::vec3 back{-3.0f, 0.0f, -8.0f};
  ASSERT_TRUE(agent.setDestination(back));
  EXPECT_NEAR(agent.remainingDistance(), *mesh().pathLength(mid, back), 0.01f);
  run(agent, 30.0f);
  EXPECT_TRUE(agent.arrived());
  EXPECT_LT(glm::distance(agent.position(), back), 0.05f);
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// Across many tiles of rolling ground: the corridor must carry the agent over
// tile seams and past the obstacles, on the ground the whole way.
TEST(NavAgentTerrain, CrossesTilesAroundObstacles) {
  const test::Terrain terrain = test::rollingTerrain(60, 40);
  NavMeshSettings s;
  s.tileSize = 32;
  const auto mesh = NavMesh::bake(terrain.geometry, s);
  ASSERT_TRUE(mesh);
  // Enough tiles that a walk from corner to corner has to cross seams.
  ASSERT_GT(mesh->stats().tiles, 16);
  const glm::vec3 a{2.0f, test::rollingHeight(2, 58), 58.0f};
  const glm::vec3 b{58.0f, test::rollingHeight(58, 2), 2.0f};
  ASSERT_TRUE(std::any_of(terrain.obstacles.begin(), terrain.obstacles.end(),
                          [&](const Footprint& f) { return test::segmentCrosses(a, b, f); }))
      << "the straight line must be blocked for this test to mean anything";

  NavAgent agent(*mesh, {.speed = 6.0f, .stoppingDistance = 0.5f});
  ASSERT_TRUE(agent.warp(a));
  ASSERT_TRUE(agent.setDestination(b));
  ASSERT_EQ(agent.pathStatus(), NavPathStatus::Complete);
  float t = 0.0f;
  // The straight line is 56 * sqrt(2) = 79 m, about 13 s at 6 m/s, which leaves ample room for
  // detours.
  while (agent.hasPath() && t < 60.0f) {
    const glm::vec3 before = agent.position();
    agent.update(kStep);
    t += kStep;
    const glm::vec3 p = agent.position();
    EXPECT_NEAR(p.y, test::rollingHeight(p.x, p.z), 0.3f) << "t=" << t;
    for (const Footprint& f : terrain.obstacles) {
      // Shrunk by 5 cm on each side so that brushing along an obstacle's edge is not taken for
      // walking through it.
      const Footprint inner{f.x0 + 0.05f, f.z0 + 0.05f, f.x1 - 0.05f, f.z1 - 0.05f};
      ASSERT_FALSE(test::segmentCrosses(before, p, inner)) << "walked through an obstacle at t=" << t;
    }
  }
  EXPECT_TRUE(agent.arrived());
  EXPECT_NEAR(agent.remainingDistance(), 0.5f, 0.01f);
  // The straight distance cannot exceed the 0.5 m left along the path; the extra 0.1 m is
  // tolerance.
  EXPECT_LT(glm::distance(agent.position(), b), 0.6f);
}

}  // namespace
}  // namespace bt
