// The control hints in the real game scene, levels 0 and 1: while the rabbit
// walks at its next goal (level 0's food, level 1's scorpions) under the
// camera's ways of looking, the hint's box never lies over the goal's
// projected point, nor over the rabbit, judged in screen pixels through the
// matrix the frame was drawn with, and wherever it goes it stays on the screen
// and out of the middle of the view.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "level/ControlHints.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "player/PlayerHealthBehaviour.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "app/LevelView.h"

namespace bt::test {
namespace {

struct HintView : ::testing::Test, LevelView {
  HintView() : LevelView("bt-hint-place") {}


  // The rabbit set down `back` metres before `goal`, facing it, and walked on at it for a second under each way
  // of looking; every frame with a hint up, the hint is off the goal (from its foot to `goalHeight` up) and the
  // rabbit. Returns how many frames showed a hint.
  int walkAt(const std::function<std::optional<Vec3>()>& goal, float goalHeight) {
    GameManager& gm = *GameManager::Instance;
    Transform& rabbit = *gm.Player;
    auto* follow = world->findObjectOfType<FollowCamera>();
    auto* hints = world->findObjectOfType<ControlHints>();
    EXPECT_TRUE(follow && hints && hints->hint);
    if (!follow || !hints || !hints->hint) return 0;
    Text& text = *hints->hint;
    const RectTransform& box = *text.gameObject().getComponent<RectTransform>();
    int shownFrames = 0;
    for (const Vec2 size : {Vec2{1280, 720}, Vec2{844, 390}, Vec2{640, 360}}) {
      screen.size = size;
      for (float back : {40.0f, 25.0f, 12.0f, 6.0f}) {
        for (float pitch : {-5.0f, 20.0f, 50.0f}) {
          for (float turn : {0.0f, 30.0f}) {
            const auto at = goal();
            if (!at) return shownFrames;
            const Vec3 flat = Vec3(at->x, 0.0f, at->z);
            const Vec3 from = rabbit.position();
            Vec3 dir = flat - Vec3(from.x, 0.0f, from.z);
            dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : Vec3(0, 0, 1);
            const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
            rabbit.setPositionAndRotation(*at - dir * back + Vec3(0, 1.0f, 0), quatFromEulerDegrees({0, yaw, 0}));
            follow->setAngles(yaw + turn, pitch);
            // A scorpion met on the way bites: the rabbit is kept alive to read on.
            if (auto* health = rabbit.gameObject().getComponent<PlayerHealthBehaviour>()) health->health = health->MaxHealth;
            for (int f = 0; f < 60; ++f) {
              // Walking on at the goal, as the player does while reading the hint.
              rabbit.setPosition(rabbit.position() + dir * (4.0f / 60.0f));
              frames(1);
              if (text.text.empty() || !text.gameObject().activeInHierarchy()) continue;
              ++shownFrames;
              const Rect r = box.screenRect();
              SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + ", " +
                           std::to_string(int(back)) + " m back, pitch " + std::to_string(int(pitch)) + ", turn " +
                           std::to_string(int(turn)) + ", hint " + str(r));
              const Rect middle{size.x / 3, size.y / 3, size.x / 3, size.y / 3};
              EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= size.x && r.y + r.h <= size.y) << "cut off";
              EXPECT_TRUE(r.y + r.h <= middle.y || r.y >= middle.y + middle.h) << "in the middle of the view";
              if (const auto now = goal()) {
                for (float up = 0.0f; up <= goalHeight; up += goalHeight / 4.0f) {
                  const auto p = onScreen(*now + Vec3(0, up, 0));
                  if (p) {
                    EXPECT_FALSE(r.contains(*p)) << "the goal at " << p->x << ", " << p->y << " is under the hint";
                  }
                }
              }
              const auto body = onScreen(rabbit.position() + Vec3(0, 0.5f, 0));
              if (body) {
                EXPECT_FALSE(r.contains(*body)) << "the rabbit is under the hint";
              }
              if (::testing::Test::HasFailure()) return shownFrames;
            }
          }
        }
      }
    }
    return shownFrames;
  }
};

std::optional<Vec3> firstLive(const std::vector<GameObject*>& objects) {
  for (GameObject* o : objects) {
    if (o->activeInHierarchy()) return o->transform().position();
  }
  return std::nullopt;
}

TEST_F(HintView, TheWalkHintInLevel0NeverCoversTheNextFoodsSparkle) {
  startLevel(0);
  // The sparkle rises about a metre and a half over the checkpoint.
  const int shownFrames = walkAt([&] { return firstLive(world->objectsWithTag("Checkpoint")); }, 1.5f);
  EXPECT_GT(shownFrames, 0) << "no hint was up";
}

TEST_F(HintView, TheBiteHintInLevel1NeverCoversTheScorpion) {
  startLevel(1);
  // Set down near a scorpion, the bite hint is up.
  const int shownFrames = walkAt([&] { return firstLive(world->objectsWithTag("Enemy")); }, 0.5f);
  EXPECT_GT(shownFrames, 0) << "no hint was up";
}

}  // namespace
}  // namespace bt::test
