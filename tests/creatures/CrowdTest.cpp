// Creatures over a floor with a baked navigation mesh: every one of them in
// the crowd, at the speed its scene sets, and never inside a rock.
#include "creatures/CreatureTestSupport.h"
#include "creatures/EnemyMove.h"
#include "platform/world/CharacterController.h"
#include "platform/world/Navigation.h"

namespace bt::test {
namespace {

const std::string kWalker = std::string(kWalkerCapsule) + R"({ "type": "EnemyMove" },)";

// A floor 20 m wide and 240 m long along Z, baked into the mesh.
std::string longFloor() {
  return R"({ "name": "Floor", "position": [0, -0.5, 0],
    "components": [ { "type": "BoxCollider", "fields": { "size": [20, 1, 240] } } ] })";
}

std::string follower(const std::string& name, Vec3 feet, int speed) {
  return R"({ "name": ")" + name + R"(", "tag": "Ally", "position": )" + vec(feet) + R"(, "components": [ )" + kWalker +
         R"(
        { "type": "EnemyAnimations", "fields": { "mainModel": ")" + name + R"(_model", "idle": "idle", "run": "run" } },
        { "type": "PlayerFollow", "fields": { "Player": "Player", "mainModel": ")" + name + R"(_model", "MoveSpeed": )" +
         std::to_string(speed) + R"(, "MinDist": 2 } } ],
        "children": [ { "id": ")" + name + R"(_model", "name": ")" + name + R"(Model", "scale": 2, "components": [
          { "type": "Model", "fields": { "model": "rabbit" } }, { "type": "Animation", "fields": { "clip": "idle" } } ] } ] })";
}

std::string chaser(const std::string& name, Vec3 feet, int speed, int detect = 200) {
  return enemyObject(name, feet,
                     R"(, "MoveSpeed": )" + std::to_string(speed) + R"(, "DetectDistance": )" + std::to_string(detect),
                     "", kWalker);
}

struct Crowd : CreatureWorldTest {
  NavCrowd& crowd() {
    NavCrowd* c = world->service<Navigation>()->crowd();
    if (!c) ADD_FAILURE() << "no crowd: the mesh was not baked";
    return *c;
  }
  static float flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
};

// The crowd's own default speed (3.5) is neither of these: a speed the crowd
// ignored would show. The far chaser steps every fourth frame and must still
// cover its ground.
TEST_F(Crowd, ChasersAndFollowersRunAtTheSpeedTheirSceneSets) {
  struct Case {
    const char* what;
    bool chase;
    int speed;
    float apart;
  } cases[] = {
      {"a slow chaser", true, 2, 30},     {"a fast chaser", true, 6, 30},
      {"a slow follower", false, 2, 30},  {"a fast follower", false, 6, 30},
      {"a chaser far from the player", true, 3, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec3 start{0, 0, -c.apart / 2};
    reload(longFloor() + "," + sideObject("Player", "Player", {0, 0, c.apart / 2}) + "," +
           (c.chase ? chaser("Walker", start, c.speed) : follower("Walker", start, c.speed)));
    frames(60);
    EXPECT_EQ(crowd().agentCount(), 1);
    const Vec3 before = at("Walker");
    frames(120);
    const float speed = flat(at("Walker"), before) / 2.0f;
    EXPECT_NEAR(speed, float(c.speed), 0.1f * float(c.speed));
    EXPECT_NEAR(at("Walker").x, 0.0f, 0.5f) << "it strayed from the straight way";
  }
}

// A walker's fall rides in its walk's own move: walking or standing, near the
// player or stepping every few frames far from it, gravity is counted once a
// frame, never twice nor not at all.
TEST_F(Crowd, GravityGrowsTheFallSpeedOnceAFrameWalkingOrStanding) {
  // The scorpion's own order (gravity after the chase, which takes the fall into
  // its walk) and the other (gravity moves first, the walk after it on its own).
  const auto gravityLast = [](std::string object) {
    const std::string gravity = R"({ "type": "EnemyMove" },)";
    object.erase(object.find(gravity), gravity.size());
    object.insert(object.find(R"({ "type": "EnemyAttack")"), gravity);
    return object;
  };
  struct Case {
    const char* what;
    bool chase, last;
    int detect;
    float apart;
  } cases[] = {
      {"a chaser walking", true, true, 200, 30},
      {"a chaser walking, gravity first", true, false, 200, 30},
      {"a chaser standing, the player beyond its sight", true, true, 1, 30},
      {"a chaser walking far from the player", true, true, 200, 90},
      {"a chaser walking far from the player, gravity first", true, false, 200, 90},
      {"a follower walking", false, false, 0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec3 start{0, 0, -c.apart / 2};
    std::string walker = c.chase ? chaser("Walker", start, 3, c.detect) : follower("Walker", start, 3);
    if (c.last) walker = gravityLast(walker);
    reload(longFloor() + "," + sideObject("Player", "Player", {0, 0, c.apart / 2}) + "," + walker);
    frames(60);
    const float before = get<EnemyMove>("Walker").moveDirection.y;
    const Vec3 from = at("Walker");
    frames(120);
    const float gained = before - get<EnemyMove>("Walker").moveDirection.y;
    EXPECT_NEAR(gained, 20.0f * 2.0f, 0.1f * 40.0f);
    EXPECT_NEAR(at("Walker").y, 0.0f, 0.1f) << "it left the ground";
    if (c.detect != 1) {
      EXPECT_GT(flat(at("Walker"), from), 3.0f) << "it did not walk";
    }
  }
}

// The player on a rock 5 m high, too small to be walked on: off the mesh, and
// too far above it for the mesh's own snap. The walkers come to its foot and
// never stand in it.
TEST_F(Crowd, AWalkerAfterATargetOnARockTopComesToItsFootAndNeverInsideIt) {
  const Vec3 rock{0, 2.5f, 0};
  const Vec3 size{3, 5, 3};
  for (bool chase : {true, false}) {
    SCOPED_TRACE(chase ? "a chaser" : "a follower");
    reload(floorObject() + R"(, { "name": "Rock", "position": )" + vec(rock) +
           R"(, "components": [ { "type": "BoxCollider", "fields": { "size": )" + vec(size) + R"( } } ] },)" +
           sideObject("Player", "Player", {0, 5, 0}) + "," +
           (chase ? chaser("Walker", {-3, 0, -12}, 3) : follower("Walker", {-3, 0, -12}, 3)));
    ASSERT_FALSE(world->service<Navigation>()->nearestPoint(at("Player")).has_value());
    const float radius = get<CharacterController>("Walker").radius;
    float nearest = 1e9f;
    for (int i = 0; i < 8 * 60; ++i) {
      frames(1);
      const Vec3 w = at("Walker");
      // How far the capsule's axis is from the rock's sides, across the ground.
      const float dx = std::max(std::abs(w.x - rock.x) - size.x / 2, 0.0f);
      const float dz = std::max(std::abs(w.z - rock.z) - size.z / 2, 0.0f);
      const float gap = glm::length(Vec2(dx, dz));
      nearest = std::min(nearest, gap);
      ASSERT_GT(gap, radius - 0.05f) << "inside the rock at frame " << i;
    }
    EXPECT_LT(nearest, 1.0f) << "never came to the rock's foot";
  }
}

// Not on the mesh at first: dropped from above it, the walker falls straight
// down before it walks; standing on ground beside the mesh, it walks onto it.
// Either way it joins the crowd and reaches the player.
TEST_F(Crowd, AWalkerOffTheMeshFallsOrWalksOntoItAndJoins) {
  const std::string besideGround = R"({ "name": "Shelf", "position": [27, -0.5, 0], "components": [
      { "type": "BoxCollider", "fields": { "size": [14, 1, 10], "navigation": false } } ] })";
  struct Case {
    const char* what;
    Vec3 start;
  } cases[] = {{"dropped from 8 m", {-6, 8, -6}}, {"on the ground beside the mesh", {26, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reload(floorObject() + "," + besideGround + "," + sideObject("Player", "Player", {0, 0, 8}) + "," +
           chaser("Walker", c.start, 4));
    ASSERT_FALSE(world->service<Navigation>()->nearestPoint(c.start).has_value());
    bool joined = false;
    for (int i = 0; i < 10 * 60 && glm::distance(at("Walker"), at("Player")) > 2.5f; ++i) {
      frames(1);
      if (!get<CharacterController>("Walker").isGrounded() && at("Walker").y > 0.5f) {
        ASSERT_LT(flat(at("Walker"), c.start), 1e-3f) << "it walked in the air at frame " << i;
      }
      joined = joined || crowd().agentCount() == 1;
    }
    EXPECT_TRUE(joined);
    EXPECT_LE(glm::distance(at("Walker"), at("Player")), 2.5f);
    EXPECT_NEAR(at("Walker").y, 0.0f, 0.2f);
  }
}

// More walkers than the crowd's first room: the level's scorpions, all in it.
TEST_F(Crowd, AHundredWalkersInOneLevelAreAllInTheCrowd) {
  std::string pack;
  for (int i = 0; i < 100; ++i) {
    const std::string id = "S" + std::to_string(i);
    const Vec3 at{-13.5f + 3.0f * float(i % 10), 0, -15.0f + 3.0f * float(i / 10)};
    pack += R"(, { "id": ")" + id + R"(", "name": ")" + id + R"(", "prefab": "prefabs/creatures/scorpion.json",
        "position": )" + vec(at) + R"(, "components": [
        { "type": "PlayerFind", "fields": { "Player": "Player", "DetectDistance": 60 } } ] })";
  }
  reload(floorObject() + "," + sideObject("Player", "Player", {0, 0, 17}, 1e6f) + pack);
  frames(30);
  EXPECT_EQ(crowd().agentCount(), 100);
  EXPECT_GE(crowd().capacity(), 100);
}

// Fifty scorpions piled on the player: their capsules no longer sweep against
// one another, so the crowd's separation alone must keep them apart. No
// creature's centre ever comes inside another's capsule, nor the player's.
TEST_F(Crowd, APileOfFiftyOnThePlayerKeepsEveryCreatureOutOfTheOthers) {
  std::string pack;
  std::vector<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    ids.push_back("S" + std::to_string(i));
    const float a = 6.2831853f * float(i) / 50.0f, r = 8.0f + 2.0f * float(i % 3);
    const Vec3 at{r * std::cos(a), 0, r * std::sin(a)};
    pack += R"(, { "id": ")" + ids.back() + R"(", "name": ")" + ids.back() + R"(", "prefab": "prefabs/creatures/scorpion.json",
        "position": )" + vec(at) + R"(, "components": [
        { "type": "PlayerFind", "fields": { "Player": "Player", "DetectDistance": 60 } },
        { "type": "EnemyAttack", "fields": { "attackDamage": 0 } } ] })";
  }
  reload(floorObject() + "," + sideObject("Player", "Player", {0, 0, 0}, 1e6f) + pack);
  const float radius = get<CharacterController>(ids.front()).radius;
  float closest = 1e9f;
  for (int i = 0; i < 10 * 60; ++i) {
    frames(1);
    if (i < 5 * 60) continue;  // the pile gathers first
    for (std::size_t a = 0; a < ids.size(); ++a) {
      const Vec3 pa = at(ids[a]);
      ASSERT_GT(flat(pa, at("Player")), 0.5f - 0.05f) << ids[a] << " is inside the player at frame " << i;
      for (std::size_t b = a + 1; b < ids.size(); ++b) {
        const float d = flat(pa, at(ids[b]));
        closest = std::min(closest, d);
        ASSERT_GT(d, radius) << ids[a] << " and " << ids[b] << " at frame " << i;
      }
    }
  }
  EXPECT_LT(closest, 4.0f * radius) << "they never piled up: nothing was tested";
}

}  // namespace
}  // namespace bt::test
