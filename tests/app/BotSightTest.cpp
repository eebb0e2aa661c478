// What the novice bot sees, in the real level: an enemy in the play camera's
// view exactly, one behind the rabbit only through the minimap (roughly, and
// not at all with the map away), and a far one only as a way to go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/BotSight.h"
#include "app/Game.h"
#include "level/GameManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"

namespace bt {
namespace {

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

float wayDegrees(const Vec3& from, const Vec3& a, const Vec3& b) {
  const Vec2 u = glm::normalize(Vec2(a.x - from.x, a.z - from.z));
  const Vec2 v = glm::normalize(Vec2(b.x - from.x, b.z - from.z));
  return glm::degrees(std::acos(glm::clamp(glm::dot(u, v), -1.0f, 1.0f)));
}

TEST(BotSight, TheViewShowsWhereTheMapShowsRoughlyOrOnlyTheWay) {
  const test::TempDir temp("bt-sight");
  SqlitePrefStore::open(temp.path())->setInt("Level", 1);
  Options o;
  o.headless = true;
  o.scene = "MainScene";
  o.dataDir = temp.path().string();
  o.frames = 6000;
  Game game(o, assets());

  struct Case {
    const char* what;
    float ahead, right;  // metres from the rabbit along the view's flat forward and right
    bool mapShown;
    enum { Exact, Rough, WayOnly, Unseen } expect;
  };
  const Case cases[] = {
      {"in view", 8.0f, 0.0f, true, Case::Exact},
      {"behind, map away", -8.0f, 0.0f, false, Case::Unseen},
      {"behind, on the map", -8.0f, 3.0f, true, Case::Rough},
      {"far behind", -110.0f, 20.0f, true, Case::WayOnly},
  };
  std::size_t next = 0;
  long placedAt = -1;
  double playSince = -1.0;
  Vec3 placed{0.0f};
  game.setFrameHook([&](long frame) {
    World& world = game.world();
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->StartScene) return;
    if (gm->InfoBox->gameObject().activeInHierarchy()) {
      // Read, and OK.
      for (Button* b : gm->InfoBox->gameObject().getComponentsInChildren<Button>()) {
        if (b->isInteractable() && frame % 30 == 0) {
          world.service<UiSystem>()->tap(b->gameObject());
          break;
        }
      }
      return;
    }
    if (Camera::current(world) != gm->MainCamera.get()) return;
    // The minimap slides in as play begins.
    if (playSince < 0) playSince = world.time().time;
    if (world.time().time - playSince < 2.0) return;
    if (next == std::size(cases)) {
      world.requestQuit();
      return;
    }
    const Case& c = cases[next];
    GameObject* enemy = world.findObject("l1scorpion0");
    ASSERT_NE(enemy, nullptr);
    const Vec3 self = gm->Player->position();
    if (placedAt < 0) {
      Vec3 f = gm->MainCamera->transform().forward();
      f = glm::normalize(Vec3(f.x, 0.0f, f.z));
      const Vec3 r{-f.z, 0.0f, f.x};
      placed = self + f * c.ahead - r * c.right;
      placed.y = self.y + 0.2f;
      enemy->transform().setPosition(placed);
      gm->MiniMap->gameObject().setActive(c.mapShown);
      placedAt = frame;
      return;
    }
    if (frame < placedAt + 2) return;  // the map's marks follow at the frame's end
    placed = enemy->transform().position();
    const Sighting s = lookAtScreen(world, *gm);
    const SeenThing* exact = nullptr;
    const SeenThing* way = nullptr;
    for (const SeenThing& e : s.enemies) {
      if (!e.wayOnly && (!exact || flatDistance(e.at, placed) < flatDistance(exact->at, placed))) exact = &e;
      if (e.wayOnly && (!way || wayDegrees(self, e.at, placed) < wayDegrees(self, way->at, placed))) way = &e;
    }
    const float off = exact ? flatDistance(exact->at, placed) : 1e9f;
    switch (c.expect) {
      case Case::Exact:
        EXPECT_LT(off, 0.05f) << c.what;
        break;
      case Case::Rough:
        EXPECT_LT(off, 1.5f) << c.what;
        EXPECT_GT(off, 0.0f) << c.what << ": read off the map's pixels, not the world";
        break;
      case Case::Unseen:
        EXPECT_GT(off, 5.0f) << c.what;
        break;
      case Case::WayOnly:
        EXPECT_GT(off, 30.0f) << c.what;
        ASSERT_NE(way, nullptr) << c.what;
        EXPECT_LT(wayDegrees(self, way->at, placed), 6.0f) << c.what;
        break;
    }
    gm->MiniMap->gameObject().setActive(true);
    placedAt = -1;
    ++next;
  });
  game.run();
  EXPECT_EQ(next, std::size(cases)) << "play never began";
}

}  // namespace
}  // namespace bt
