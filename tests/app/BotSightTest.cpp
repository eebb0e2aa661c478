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
#include "app/LevelPlay.h"
#include "level/GameManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/TempDir.h"

namespace bt {
namespace {

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Angle at from between a and b, height ignored: from the origin, (0,0,1) and (1,0,0) give 90.
// Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. Neither
// point may lie straight above or below from, since a zero vector cannot be normalised.
float wayDegrees(const Vec3& from, const Vec3& a, const Vec3& b) {
  const Vec2 u = glm::normalize(Vec2(a.x - from.x, a.z - from.z));
  const Vec2 v = glm::normalize(Vec2(b.x - from.x, b.z - from.z));
  return glm::degrees(std::acos(glm::clamp(glm::dot(u, v), -1.0f, 1.0f)));
}

TEST(BotSight, TheViewShowsWhereTheMapShowsRoughlyOrOnlyTheWay) {
  const test::TempDir temp("bt-sight");
  SqlitePrefStore::open(temp.path())->setInt("Level", 1);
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
  // The callback runs once a frame and keeps its place here: next is the current case, and
  // placedAt is the frame its enemy was moved, or -1 before that.
  std::size_t next = 0;
  long frame = 0, placedAt = -1;
  double playSince = -1.0;
  Vec3 placed{0.0f};
  playWithControl(temp.path(), [&](Game& game, GameManager& gmRef) {
    World& world = game.world();
    GameManager* gm = &gmRef;
    ++frame;
    if (Camera::current(world) != gm->MainCamera.get()) return false;
    // The minimap slides in as play begins.
    if (playSince < 0) playSince = world.time().time;
    if (world.time().time - playSince < 2.0) return false;
    if (next == std::size(cases)) return true;
    const Case& c = cases[next];
    GameObject* enemy = world.findObject("l1scorpion0");
    if (!enemy) {
      ADD_FAILURE() << "no scorpion";
      return true;
    }
    const Vec3 self = gm->Player->position();
    if (placedAt < 0) {
      Vec3 f = gm->MainCamera->transform().forward();
      f = glm::normalize(Vec3(f.x, 0.0f, f.z));
      const Vec3 r{-f.z, 0.0f, f.x};
      // With f = (0,0,1), the case of -8 ahead and 3 right puts the enemy at self + (3,0,-8).
      placed = self + f * c.ahead - r * c.right;
      placed.y = self.y + 0.2f;
      enemy->transform().setPosition(placed);
      gm->MiniMap->gameObject().setActive(c.mapShown);
      placedAt = frame;
      return false;
    }
    if (frame < placedAt + 2) return false;  // the map's marks follow at the frame's end
    // Read again because the enemy may have moved during the wait.
    placed = enemy->transform().position();
    const Sighting s = lookAtScreen(world, *gm);
    const SeenThing* exact = nullptr;
    const SeenThing* way = nullptr;
    // Other enemies may be seen as well, so take the position nearest the placed one and,
    // separately, the way closest to it in angle.
    for (const SeenThing& e : s.enemies) {
      if (!e.wayOnly && (!exact || flatDistance(e.at, placed) < flatDistance(exact->at, placed))) exact = &e;
      if (e.wayOnly && (!way || wayDegrees(self, e.at, placed) < wayDegrees(self, way->at, placed))) way = &e;
    }
    // With no position seen, off is 1e9: that passes Unseen and WayOnly and fails Exact and Rough.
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
        EXPECT_NE(way, nullptr) << c.what;
        // EXPECT_NE does not stop the callback, so a null way must be kept from the dereference.
        if (way) {
          EXPECT_LT(wayDegrees(self, way->at, placed), 6.0f) << c.what;
        }
        break;
    }
    gm->MiniMap->gameObject().setActive(true);
    // Back to -1 so the next call places the next case, with the map shown again.
    placedAt = -1;
    ++next;
    return false;
  });
  // Also fails if play ended part way, or the scorpion was missing, since next then stays short of
  // 4.
  EXPECT_EQ(next, std::size(cases)) << "play never began";
}

}  // namespace
}  // namespace bt
