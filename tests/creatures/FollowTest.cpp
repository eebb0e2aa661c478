/*
 * Steps a creature world frame by frame and checks when a follower notices the player, how fast it
 * runs, where it stops and that switching it off holds it still. Each scene call reloads the world
 * with the mate at the origin, so a test reads its progress as distance from there, next to the
 * follower's range and the clip being played.
 */
#include "creatures/CreatureTestSupport.h"
#include "creatures/PlayerFollow.h"

namespace bt::test {
namespace {

struct Follow : CreatureWorldTest {
  // The player at `player`; the mate at the origin, its clips on the rabbit model.
  void scene(Vec3 player, const std::string& fields = "") {
    reload(sideObject("Player", "Player", player) + R"(,
      { "name": "Mate", "tag": "Ally", "components": [ )" + kWalkerCapsule + R"(
        { "type": "EnemyAnimations", "fields": { "mainModel": "mate_model", "idle": "idle", "run": "run" } },
        { "type": "PlayerFollow", "fields": { "Player": "Player", "mainModel": "mate_model" )" + fields + R"( } } ],
        "children": [ { "id": "mate_model", "name": "MateModel", "scale": 2, "components": [
          { "type": "Model", "fields": { "model": "rabbit" } }, { "type": "Animation", "fields": { "clip": "idle" } } ] } ] })");
  }
  float moved() { return glm::length(at("Mate")); }
  PlayerFollow& follow() { return get<PlayerFollow>("Mate"); }
  Animation& clips() { return get<Animation>("MateModel"); }
};

TEST_F(Follow, ADistantFollowerPicksThePlayerUpOnceItsGrowingRangeReachesIt) {
  struct Case {
    float distance;
    // The expected ranges grow by 50 a frame and the edge counts as reached: 50, 100, 150 first
    // covers 120 in frame 3, and 1000 / 50 gives frame 20.
    int firstFrame;  // the frame in which it first moves
    float rangeThen;
  } cases[] = {{40, 1, 50}, {50, 1, 50}, {120, 3, 150}, {1000, 20, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    scene({0, 0, c.distance});
    frames(c.firstFrame - 1);
    EXPECT_FLOAT_EQ(moved(), 0.0f);
    frames(1);
    EXPECT_GT(moved(), 0.0f);
    EXPECT_FLOAT_EQ(follow().DetectDistance, c.rangeThen);
  }
}

TEST_F(Follow, ItRunsAtMoveSpeedFromMinDistAndIdlesBelowIt) {
  struct Case {
    float distance;
    bool moves;
  } cases[] = {{2.0f, true}, {1.9f, false}, {2.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    scene({0, 0, c.distance});
    frames(1);
    // One frame at the default speed covers 1/60, so that speed is 1 a second; at exactly 2.0 it
    // still runs, at 1.9 it does not.
    EXPECT_NEAR(moved(), c.moves ? 1.0f / 60.0f : 0.0f, 1e-5f);
    EXPECT_EQ(clips().IsPlaying("run"), c.moves);
  }
  scene({0, 0, 20}, R"(, "MoveSpeed": 6)");
  frames(60);
  EXPECT_NEAR(at("Mate").z, 6.0f, 0.05f);
  EXPECT_TRUE(clips().IsPlaying("run"));
  EXPECT_FALSE(clips().IsPlaying("idle"));  // the hard play ended the idle blend
}

TEST_F(Follow, TheRangeNeverShrinksSoAPlayerRunningFarIsStillFollowed) {
  scene({0, 0, 10});
  frames(1);
  // From 50 the range needs seven more frames of 50 to reach 400, so ten are enough.
  object("Player").transform().setPosition({0, 0, 400});
  frames(10);
  EXPECT_GE(follow().DetectDistance, 400.0f);
  const float before = moved();
  frames(1);
  EXPECT_GT(moved(), before);
}

TEST_F(Follow, ASwitchedOffFollowerStandsStill) {
  scene({0, 0, 10});
  frames(5);
  follow().setEnabled(false);
  const Vec3 before = at("Mate");
  frames(30);
  EXPECT_EQ(at("Mate"), before);
}

}  // namespace
}  // namespace bt::test
