// Creatures walking over the navigation mesh: round what stands in their way,
// apart from each other, to the distances their chase or follow keeps.
#include "creatures/CreatureTestSupport.h"
#include "creatures/PlayerFollow.h"
#include "platform/world/CharacterController.h"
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

// A pack round a moving rabbit, with a kid standing by: every frame, no enemy's
// middle is inside the rabbit's capsule or the kid's. The rabbit walks through
// its capsule (the pack shoves and the rabbit pushes back) and once is put down
// in the pack's midst, as a respawn would.
TEST_F(Paths, APackKeepsToARingRoundItsPreyAndNeverStandsInsideThePlayerOrTheFamily) {
  std::string pack;
  const Vec3 spots[] = {{-4, 0, -5}, {4, 0, -5}, {-5, 0, 3}, {5, 0, 4}, {0, 0, 7}};
  for (int i = 0; i < 5; ++i) {
    // The levels' scorpion: its capsule, gravity and bite as placed.
    const std::string id = "E" + std::to_string(i);
    pack += R"(, { "id": ")" + id + R"(", "name": ")" + id + R"(", "prefab": "prefabs/creatures/scorpion.json",
        "position": )" + vec(spots[i]) + R"(, "components": [
        { "type": "PlayerFind", "fields": { "Player": "Player", "DetectDistance": 30 } } ] })";
  }
  reload(floorObject() + "," + sideObject("Player", "Player", {0, 0, 0}, 1e6f) + "," +
         sideObject("Kid", "Ally", {2.5f, 0, 0.5f}, 1e6f) + pack);
  const float gap = 0.6f + 0.5f - 1e-3f;  // the two capsules' radii
  float closest = 1e9f;
  int near = 0;
  for (int i = 0; i < 10 * 60; ++i) {
    const float t = float(i) / 60.0f;
    // A slow circle of 2 m round the start, which brushes past the kid.
    const Vec3 step = Vec3(std::cos(t), 0.0f, -std::sin(t)) * (-2.0f / 60.0f);
    if (i == 6 * 60) {
      object("Player").transform().setPosition(at("E0") + Vec3(0.2f, 0, 0.1f));
    } else {
      get<CharacterController>("Player").Move(step);
    }
    frames(1);
    for (int e = 0; e < 5; ++e) {
      const Vec3 enemy = at("E" + std::to_string(e));
      const float d = flatDistance(enemy, at("Player"));
      closest = std::min(closest, d);
      near += d < 2.2f;
      ASSERT_GE(d, gap) << "E" << e << " inside the rabbit at frame " << i;
      ASSERT_GE(flatDistance(enemy, at("Kid")), gap) << "E" << e << " inside the kid at frame " << i;
    }
  }
  EXPECT_GT(near, 5 * 60 * 3) << "the pack kept away instead of biting";
  EXPECT_LT(closest, 1.2f);
  EXPECT_LT(get<PlayerHealthBehaviour>("Player").health, 1e6f);
}

// The push out of the player's capsule is a move like any other: put down
// inside the rabbit with a rock on its far side (so that the push leads into
// the rock), a scorpion stops at the rock and never stands in it, and is out of
// the rabbit once the rabbit has stepped off the rock.
TEST_F(Paths, APushOutOfThePlayerStopsAtARockAndIsDoneOnceThereIsRoom) {
  const float rockFace = 1.1f;
  reload(floorObject() + "," + obstacle("Rock", {rockFace + 1.0f, 1, 0}, {2, 2, 6}) + "," +
         sideObject("Player", "Player", {0, 0, 0}, 1e6f) + R"(, { "id": "E", "name": "E",
         "prefab": "prefabs/creatures/scorpion.json", "position": [0.3, 0, 0], "components": [
         { "type": "PlayerFind", "fields": { "Player": "Player", "DetectDistance": 30, "MinDist": 6 } } ] })");
  const float radius = get<CharacterController>("E").radius;
  for (int i = 0; i < 120; ++i) {
    if (i >= 30) get<CharacterController>("Player").Move(Vec3(-3.0f / 60.0f, 0, 0));
    frames(1);
    ASSERT_LE(at("E").x, rockFace - radius + 0.05f) << "inside the rock at frame " << i;
  }
  EXPECT_GE(flatDistance(at("E"), at("Player")), radius + 0.5f - 1e-3f);
}

}  // namespace
}  // namespace bt::test
