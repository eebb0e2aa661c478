#include <fstream>

#include "level/GameManager.h"
#include "level/Register.h"
#include "missions/GuideTrail.h"
#include "missions/QuestGame.h"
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
  // The level's quest lists a far enemy, a near one and a nearer one that waits switched off;
  // the trail walks to the nearest live one, again a second after each walk.
  void enemyTrail(bool about = true) {
    const std::string active = about ? "true" : "false";
    load(floorBox() + R"(,
      {"id": "player", "name": "Player"},
      {"id": "far", "name": "Far", "active": )" + active + R"(, "position": [-15, 0, 0]},
      {"id": "near", "name": "Near", "active": )" + active + R"(, "position": [8, 0, 0]},
      {"id": "waiting", "name": "Waiting", "active": false, "position": [0, 0, 3]},
      {"id": "gm", "name": "GM", "components": [ {"type": "GameManager", "fields": {"Player": "player"}},
        {"type": "QuestGame", "fields": {"QID": [{"Enemies": ["far", "near", "waiting"]}]}} ]},
      {"id": "walker", "name": "Walker", "components": [
        {"type": "NavMeshAgent", "enabled": false},
        {"type": "NavMeshMove", "enabled": false, "fields": {"StoppingDistance": 1.5, "speed": 5}} ]},
      {"name": "Trail", "components": [ {"type": "FootPrint_Instan", "fields": {
        "NavObj": "walker", "FootPrint": "prefabs/print.json", "ToNearestEnemy": true, "Again": 1}} ]})");
  }
  // How far the footprints laid since `from` reach along x, each way.
  std::pair<float, float> reach(int from) {
    float lo = 0.0f, hi = 0.0f;
    for (int i = from; i < prints(); ++i) {
      const float x = object("Trail").transform().child(i)->position().x;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    return {lo, hi};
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

TEST_F(Trail, InAnEnemyQuestTheTrailLeadsToTheNearestLiveEnemyAndThenToTheNextOne) {
  enemyTrail();
  frames(60 * 3);  // eight metres at five a second, then a second's wait
  auto [lo, hi] = reach(0);
  EXPECT_GT(hi, 6.0f);    // to the near one, past where the waiting one stands
  EXPECT_GT(lo, -0.5f);   // not a step towards the far one, first in the list
  EXPECT_TRUE(walkerThere());
  // The near one dies; the next walk starts at the player again and goes to the far one.
  world->destroy(object("Near"));
  frames(60 * 2);
  const int before = prints();
  frames(60 * 5);
  std::tie(lo, hi) = reach(before);
  EXPECT_LT(lo, -12.0f);
  EXPECT_LT(hi, 1.0f);
  // With none left no walk starts, and none is laid.
  world->destroy(object("Far"));
  frames(60 * 3);
  const int after = prints();
  frames(60 * 3);
  EXPECT_EQ(prints(), after);
}

TEST_F(Trail, AnEnemyThatJoinsLaterIsFoundOnceItIsAbout) {
  enemyTrail(false);
  frames(60 * 2);
  EXPECT_EQ(prints(), 0);
  object("Waiting").setActive(true);
  frames(60 * 2);
  EXPECT_GT(prints(), 0);
}

}  // namespace
}  // namespace bt::test
