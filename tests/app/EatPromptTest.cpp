// The eat prompt and the action button in the real game scene, level 0 at its
// first carrot: for the ways a player stands at the food and turns the camera,
// the food shows clear of the action button and the prompt sits above it,
// judged in screen pixels through the matrix the frame was drawn with.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "missions/ActionPrompt.h"
#include "missions/DirectionCheckpoint.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "app/LevelView.h"

namespace bt::test {
namespace {

struct FoodView : ::testing::Test, LevelView {
  FoodView() : LevelView("bt-eat-prompt") {}
};

struct Standing {
  const char* what;
  float behind;       // metres from the food back to the rabbit's middle, along the rabbit's heading (negative: past it)
  float cameraTurn;   // degrees the camera's yaw is turned from the rabbit's
  float pitch;        // degrees the camera looks down
  float distance;     // metres from the camera to the rabbit
};

TEST_F(FoodView, TheOfferedFoodShowsClearOfTheActionButtonWithThePromptAboveIt) {
  startLevel(0);
  GameObject* food = byName("FoodCheckpoint1");
  ASSERT_TRUE(food);
  auto* checkpoint = food->getComponent<DirectionCheckpoint>();
  ASSERT_TRUE(checkpoint && checkpoint->ActionButton && checkpoint->Prompt);
  Transform& rabbit = *GameManager::Instance->Player;
  auto* follow = world->findObjectOfType<FollowCamera>();
  ASSERT_TRUE(follow);
  RectTransform& button = *checkpoint->ActionButton->gameObject().getComponent<RectTransform>();
  RectTransform& label = *checkpoint->Prompt->label;
  const Vec3 at = food->transform().position();
  const Vec3 top = at + Vec3(0.0f, checkpoint->foodHeight, 0.0f);

  std::vector<Standing> setups = {
      {"walked up to it, the camera behind", 1.6f, 0, 22, 5.5f},
      {"standing on it", 0.0f, 0, 22, 5.5f},
      {"a step past it, the camera behind", -1.1f, 0, 22, 5.5f},
      {"past it, zoomed in and looking down", -1.2f, 0, 50, 3.0f},
      {"past it, zoomed out and high", -1.2f, 0, 55, 9.0f},
      {"the camera turned round to the rabbit's face", 1.6f, 180, 22, 5.5f},
      {"the camera turned round, zoomed in", 1.6f, 180, 40, 3.0f},
      {"the camera at the rabbit's side, low", 1.6f, 90, 5, 4.0f},
      {"the camera at the other side, past the food", -1.0f, -90, 30, 3.5f},
      {"the camera half round, high", 1.6f, 135, 45, 4.0f},
  };
  // And the camera all the way round, from its lowest to its highest and its nearest to its farthest.
  for (float behind : {1.6f, -1.2f}) {
    for (float turn = 0; turn < 360; turn += 45) {
      for (float pitch : {-5.0f, 25.0f, 55.0f}) {
        for (float distance : {3.0f, 9.0f}) setups.push_back({"turned round", behind, turn, pitch, distance});
      }
    }
  }
  const float heading = 60.0f;  // the rabbit's yaw: any, the camera is turned from it
  const Vec3 nose = quatFromEulerDegrees({0, heading, 0}) * Vec3(0, 0, 1);
  for (const Vec2 size : {Vec2{1280, 720}, Vec2{844, 390}}) {
    screen.size = size;
    for (const Standing& s : setups) {
      SCOPED_TRACE(std::string(s.what) + " (" + std::to_string(s.behind) + " m, " + std::to_string(int(s.cameraTurn)) +
                   ", " + std::to_string(int(s.pitch)) + ", " + std::to_string(s.distance) + " m) at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
      rabbit.setPositionAndRotation(at - nose * s.behind + Vec3(0, 0.05f, 0), quatFromEulerDegrees({0, heading, 0}));
      follow->setAngles(heading + s.cameraTurn, s.pitch);
      follow->distance = s.distance;
      frames(40);  // the rabbit settles on the ground, the camera eases to its place
      ASSERT_TRUE(checkpoint->ActionButton->gameObject().activeInHierarchy()) << "the food is offered";
      const auto foot = onScreen(at), head = onScreen(top);
      ASSERT_TRUE(foot && head) << "the food is before the lens";
      const Rect b = button.screenRect();
      for (const Vec2& p : {*foot, *head, (*foot + *head) * 0.5f}) {
        EXPECT_FALSE(b.contains(p)) << "the food at " << p.x << ", " << p.y << " is under the button " << str(b);
      }
      const Rect whole{0, 0, size.x, size.y};
      if (!whole.contains(*foot) && !whole.contains(*head)) {
        EXPECT_FALSE(label.gameObject().activeInHierarchy()) << "no prompt for food out of sight";
        continue;
      }
      ASSERT_TRUE(label.gameObject().activeInHierarchy()) << "the prompt shows";
      const Rect l = label.screenRect();
      EXPECT_TRUE(l.x >= 0 && l.y >= 0 && l.x + l.w <= size.x && l.y + l.h <= size.y) << str(l) << " is cut off";
      EXPECT_LE(l.y + l.h, head->y) << "the prompt " << str(l) << " sits above the food's top at " << head->y;
      EXPECT_LE(std::abs(l.center().x - head->x), l.w * 0.5f) << "the prompt is over the food";
    }
  }
  // Walked away: no prompt.
  rabbit.setPosition(at + Vec3(8, 0.05f, 0));
  frames(10);
  EXPECT_FALSE(checkpoint->ActionButton->gameObject().activeInHierarchy());
  EXPECT_FALSE(checkpoint->Prompt->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace bt::test
