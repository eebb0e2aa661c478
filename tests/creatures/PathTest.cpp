// Creatures walking over the navigation mesh: round what stands in their way,
// apart from each other, to the distances their chase or follow keeps.
#include "creatures/CreatureTestSupport.h"
#include "creatures/PlayerFollow.h"
#include "player/PlayerHealthBehaviour.h"

namespace bt::test {
namespace {

const char* kCapsule =
    R"({ "type": "CharacterController", "fields": { "center": [0, 0.6, 0], "radius": 0.5, "height": 1.2 } },
       { "type": "EnemyMove" },)";

// A static box standing on the floor, baked into the mesh: a rock, a log, a trunk.
std::string obstacle(const std::string& name, Vec3 centre, Vec3 size) {
  return R"({ "name": ")" + name + R"(", "position": )" + vec(centre) +
         R"(, "components": [ { "type": "BoxCollider", "fields": { "size": )" + vec(size) + " } } ] }";
}

struct Paths : CreatureWorldTest {
  // Steps until `done` holds or `seconds` ran out; true when it held.
  template <class F>
  bool within(double seconds, F done) {
    const double start = now();
    while (now() < start + seconds) {
      frames(1);
      if (done()) return true;
    }
    return false;
  }
  float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
};

TEST_F(Paths, AnEnemyRunsRoundARockOrALogInItsWayAndBites) {
  struct Case {
    const char* what;
    Vec3 centre, size;
  } cases[] = {
      {"a rock dead ahead", {0, 1, 0}, {2.5f, 2, 2.5f}},
      {"a log across the way", {0, 0.5f, 0}, {9, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reload(floorObject() + "," + obstacle("Block", c.centre, c.size) + "," +
           sideObject("Player", "Player", {0, 0, 6}) + "," +
           enemyObject("Enemy", {0, 0, -6}, R"(, "MoveSpeed": 3)", R"(, "hitRange": 3, "attackwait": 0.5)", kCapsule));
    EXPECT_TRUE(within(12.0, [&] { return get<PlayerHealthBehaviour>("Player").health < 100.0f; }));
    EXPECT_LE(glm::distance(at("Enemy"), at("Player")), 2.2f);
  }
}

// With no mesh to walk on, the enemy goes straight at the player, but through its own capsule:
// a wall between them (the rim's, or any) still holds it, even with no gravity of its own pressing
// the capsule out of what it was set into.
TEST_F(Paths, OffTheMeshAWallStillStopsAnEnemy) {
  const std::string unbaked = R"({ "name": "Floor", "position": [0, -0.5, 0], "components": [
      { "type": "BoxCollider", "fields": { "size": [40, 1, 40], "navigation": false } } ] },
    { "name": "Wall", "tag": "Wall", "position": [0, 2, 0], "components": [
      { "type": "BoxCollider", "fields": { "size": [30, 4, 1], "navigation": false } } ] })";
  reload(unbaked + "," + sideObject("Player", "Player", {0, 0, 6}) + "," +
         enemyObject("Enemy", {0, 0, -6}, R"(, "MoveSpeed": 3, "DetectDistance": 30)", "",
                     R"({ "type": "CharacterController", "fields": { "center": [0, 0.6, 0], "radius": 0.5, "height": 1.2 } },)"));
  frames(8 * 60);
  EXPECT_LT(at("Enemy").z, -0.5f) << "through the wall";
  EXPECT_GT(at("Enemy").z, -2.0f) << "never walked up to it";
  EXPECT_GT(at("Enemy").y, -0.1f) << "through the floor";
}

TEST_F(Paths, AFollowerWalksRoundATreeToItsStopDistanceAndStaysThere) {
  reload(floorObject() + "," + obstacle("Trunk", {0, 2, 0}, {1.5f, 4, 1.5f}) + "," +
         sideObject("Player", "Player", {0, 0, 5}) + R"(,
      { "name": "Mate", "tag": "Ally", "position": [0, 0, -5], "components": [ )" + kCapsule + R"(
        { "type": "EnemyAnimations", "fields": { "mainModel": "mate_model", "idle": "idle", "run": "run" } },
        { "type": "PlayerFollow", "fields": { "Player": "Player", "mainModel": "mate_model", "MoveSpeed": 4,
          "MinDist": 2 } } ],
        "children": [ { "id": "mate_model", "name": "MateModel", "scale": 2, "components": [
          { "type": "Model", "fields": { "model": "rabbit" } }, { "type": "Animation", "fields": { "clip": "idle" } } ] } ] })");
  EXPECT_TRUE(within(8.0, [&] { return glm::distance(at("Mate"), at("Player")) < 2.0f; }));
  frames(60);
  const Vec3 stopped = at("Mate");
  EXPECT_GT(glm::distance(stopped, at("Player")), 1.4f);
  frames(60);
  EXPECT_LT(flatDistance(at("Mate"), stopped), 0.05f);
  EXPECT_TRUE(get<Animation>("MateModel").IsPlaying("idle"));
}

TEST_F(Paths, TwoEnemiesChasingTogetherKeepApart) {
  reload(floorObject() + "," + sideObject("Player", "Player", {0, 0, 6}) + "," +
         enemyObject("A", {-0.3f, 0, -6}, R"(, "MoveSpeed": 3, "DetectDistance": 20)", "", kCapsule) + "," +
         enemyObject("B", {0.3f, 0, -6.5f}, R"(, "MoveSpeed": 3, "DetectDistance": 20)", "", kCapsule));
  float closest = 1e9f;
  for (int i = 0; i < 8 * 60; ++i) {
    frames(1);
    if (i > 60) closest = std::min(closest, flatDistance(at("A"), at("B")));
  }
  // Both reach the player, side by side rather than in one spot.
  EXPECT_LE(glm::distance(at("A"), at("Player")), 2.5f);
  EXPECT_LE(glm::distance(at("B"), at("Player")), 2.5f);
  EXPECT_GT(closest, 0.8f);
}

}  // namespace
}  // namespace bt::test
