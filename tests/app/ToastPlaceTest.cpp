// The award toast in the real game scene: kept up while the rabbit walks at its
// next goal under the camera's ways of looking, the strip never lies over the
// goal's projected sparkle, nor over the hint box of the first level, and
// wherever it goes it stays on the screen and stays put a while.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/LevelView.h"
#include "level/Awards.h"
#include "level/ControlHints.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/camera/FollowCamera.h"
#include "player/PlayerHealthBehaviour.h"
#include "platform/ui/RectTransform.h"

namespace bt::test {
namespace {

struct ToastView : ::testing::Test, LevelView {
  ToastView() : LevelView("bt-toast-place") {}

  std::optional<Vec3> nextGoal() const {
    for (GameObject* o : world->objectsWithTag("Checkpoint")) {
      if (o->activeInHierarchy()) return o->transform().position();
    }
    return std::nullopt;
  }

  // Walks the rabbit at the next goal from several distances under each way of looking, a toast up all along.
  // Returns how many frames the toast had to leave its place.
  int walkAtTheGoal() {
    GameManager& gm = *GameManager::Instance;
    Transform& rabbit = *gm.Player;
    auto* follow = world->findObjectOfType<FollowCamera>();
    auto* toast = world->findObjectOfType<AwardToast>();
    EXPECT_TRUE(follow && toast && toast->Root);
    if (!follow || !toast || !toast->Root) return 0;
    toast->Seconds = 1e6f;  // one toast up for the whole walk
    prefs.setInt(keys::BitesLanded, 1);
    toast->check();
    const RectTransform& strip = *toast->Root->getComponent<RectTransform>();
    const auto* hints = world->findObjectOfType<ControlHints>();
    int moved = 0;
    for (const Vec2 size : {Vec2{1280, 720}, Vec2{844, 390}, Vec2{640, 360}}) {
      screen.size = size;
      for (float back : {40.0f, 30.0f, 25.0f, 18.0f, 12.0f, 6.0f}) {
        for (float pitch : {-5.0f, 10.0f, 20.0f, 30.0f, 50.0f}) {
          for (float turn : {0.0f, 30.0f}) {
            const auto at = nextGoal();
            if (!at) return moved;
            Vec3 dir = Vec3(at->x, 0.0f, at->z) - Vec3(rabbit.position().x, 0.0f, rabbit.position().z);
            dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : Vec3(0, 0, 1);
            const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
            rabbit.setPositionAndRotation(*at - dir * back + Vec3(0, 1.0f, 0), quatFromEulerDegrees({0, yaw, 0}));
            follow->setAngles(yaw + turn, pitch);
            std::optional<float> lastY;
            int changes = 0;
            for (int f = 0; f < 40; ++f) {
              if (auto* health = rabbit.gameObject().getComponent<PlayerHealthBehaviour>()) {
                health->health = health->MaxHealth;
              }
              rabbit.setPosition(rabbit.position() + dir * (4.0f / 60.0f));
              frames(1);
              EXPECT_FALSE(toast->showing().empty());
              if (!toast->Root->activeInHierarchy()) continue;
              const Rect r = strip.screenRect();
              SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + ", " +
                           std::to_string(int(back)) + " m back, pitch " + std::to_string(int(pitch)) + ", turn " +
                           std::to_string(int(turn)) + ", toast " + str(r));
              EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= size.x && r.y + r.h <= size.y) << "cut off";
              if (r.y > size.y * 0.5f) ++moved;
              if (lastY && *lastY != r.y) ++changes;
              lastY = r.y;
              // Away and back at most, over the two thirds of a second walked: no swinging up and down.
              EXPECT_LE(changes, 2) << "the toast keeps changing its place";
              if (const auto goal = nextGoal()) {
                for (float up = 0.0f; up <= 1.5f; up += 0.375f) {
                  const auto p = onScreen(*goal + Vec3(0, up, 0));
                  if (p) {
                    EXPECT_FALSE(r.contains(*p)) << "the goal at " << p->x << ", " << p->y << " is under it";
                  }
                }
              }
              if (hints && hints->hint && !hints->hint->text.empty() && hints->hint->gameObject().activeInHierarchy()) {
                const Rect h = hints->hint->gameObject().getComponent<RectTransform>()->screenRect();
                const bool apart = r.x >= h.x + h.w || h.x >= r.x + r.w || r.y >= h.y + h.h || h.y >= r.y + r.h;
                EXPECT_TRUE(apart) << "over the hint box " << str(h);
              }
              if (::testing::Test::HasFailure()) return moved;
            }
          }
        }
      }
    }
    return moved;
  }
};

TEST_F(ToastView, InTheFirstLevelTheToastKeepsOffTheNextFoodAndTheHintBox) {
  startLevel(0);
  EXPECT_GT(walkAtTheGoal(), 0) << "the goal never came under the toast's own place: nothing was tried";
}

TEST_F(ToastView, InALevelWithoutHintsTheToastKeepsOffTheGoal) {
  startLevel(2);
  EXPECT_GT(walkAtTheGoal(), 0) << "the goal never came under the toast's own place: nothing was tried";
}

}  // namespace
}  // namespace bt::test
