#include <fstream>

#include "level/GameManager.h"
#include "level/Register.h"
#include "missions/GuideTrail.h"
#include "missions/Register.h"
#include "platform/scene/WorldKit.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"
#include "platform/world/WorldTestSupport.h"  // the world layer's test fixture

namespace bt::test {
namespace {

struct Trail : WorldTest {
  TempDir assetDir{"bt-trail"};
  std::filesystem::path assets = assetDir.path();
  Trail() {
    registerUiComponents(types);
    registerKitComponents(types);
    registerLevelComponents(types);
    registerMissionComponents(types);
    std::filesystem::create_directories(assets / "prefabs");
    std::ofstream(assets / "prefabs" / "print.json") << R"({"root": {"name": "Print"}})";
    WorldServicesSettings s;
    s.assetDir = assets;
    world = std::make_unique<World>(WorldSettings{assets, &types});
    s.cacheDir = cacheDir;
    s.loadImages = false;
    services = installWorldServices(*world, s);
  }

  void trail(Vec3 player, Vec3 goal, float stopping) {
    auto v = [](Vec3 p) {
      return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    load(floorBox() + R"(,
      {"id": "player", "name": "Player", "position": )" + v(player) + R"(},
      {"id": "gm", "name": "GM", "components": [ {"type": "GameManager", "fields": {"Player": "player"}} ]},
      {"id": "goal", "name": "Goal", "position": )" + v(goal) + R"(},
      {"id": "walker", "name": "Walker", "components": [
        {"type": "NavMeshAgent", "enabled": false},
        {"type": "NavMeshMove", "enabled": false, "fields": {"Destination": "goal", "StoppingDistance": )" +
         std::to_string(stopping) + R"(, "speed": 5}} ]},
      {"name": "Trail", "components": [ {"type": "FootPrint_Instan", "fields": {
        "NavObj": "walker", "FootPrint": "prefabs/print.json", "heightAdjustment": 0.05}} ]})");
  }
  int prints() { return object("Trail").transform().childCount(); }
  bool walkerThere() {
    for (GameObject* o : world->objects()) {
      if (o->name() == "Walker") return true;
    }
    return false;
  }
};

TEST_F(Trail, AWalkerStartingAtTheGoalLaysOneFootprintAndGoesAfterAFifthOfASecond) {
  trail({0, 0, 0}, {1, 0, 0}, 3.0f);
  frames(1);  // the trail starts
  frames(6);  // 0.1 s: the first footprint
  EXPECT_EQ(prints(), 1);
  EXPECT_TRUE(walkerThere());
  frames(7);  // 0.2 s after the start
  EXPECT_EQ(prints(), 1);
  EXPECT_FALSE(walkerThere());
}

TEST_F(Trail, FootprintsFollowTheWalkToTheGoalThenStop) {
  trail({-10, 0, 0}, {10, 0, 0}, 1.0f);
  frames(60 * 6);
  EXPECT_FALSE(walkerThere());
  const int n = prints();
  // Twenty metres at five metres a second is four seconds: about forty footprints.
  EXPECT_GT(n, 30);
  EXPECT_LT(n, 50);
  const Transform& first = *object("Trail").transform().child(0);
  const Transform& last = *object("Trail").transform().child(n - 1);
  EXPECT_LT(first.position().x, -8.0f);  // the walk began at the player
  EXPECT_GT(last.position().x, 8.0f);
  EXPECT_NEAR(last.position().y, 0.05f, 0.2f);
  frames(60);
  EXPECT_EQ(prints(), n);
}

TEST_F(Trail, AGoalThatMovesLaterKeepsThePathButEndsTheTrailByWhereItIsNow) {
  trail({-10, 0, 0}, {10, 0, 0}, 1.0f);
  frames(10);
  object("Goal").transform().setPosition({10, 0, 15});  // away from the walk's end
  frames(60 * 8);
  // The walker arrived where the goal was, more than a stopping distance from where it is.
  EXPECT_TRUE(walkerThere());
  EXPECT_NEAR(object("Walker").transform().position().x, 10.0f, 1.5f);
  EXPECT_NEAR(object("Walker").transform().position().z, 0.0f, 1.5f);
}

}  // namespace
}  // namespace bt::test
