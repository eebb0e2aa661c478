// The levels where enemies go for the family are fair: a person who sets off
// for them as soon as play begins, sprinting along the way round what stands
// between, gets there while they are unhurt and no enemy is at them. The real
// level, headless, steered through the input kit the way the test bot steers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "creatures/EnemyAttack.h"
#include "creatures/PlayerFind.h"
#include "level/GameManager.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Navigation.h"
#include "player/PlayerHealthBehaviour.h"
#include "player/PlayerInputControllerC.h"
#include "support/TempDir.h"

namespace bt {
namespace {

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

// Close enough to bite what comes at them.
constexpr float kThere = 5.0f;
// Once there, time to turn round and meet the first enemy before it can bite them.
constexpr float kReadySeconds = 10.0f;

Vec3 flat(Vec3 v) {
  v.y = 0.0f;
  const float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0.0f);
}

float across(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The stick towards `target` relative to the camera, and the view turned along, as a person drags it.
void steer(World& world, InputKit& kit, const Vec3& target, bool sprint) {
  GameManager* gm = GameManager::Instance;
  Transform* player = gm->Player.get();
  Camera* cam = gm->MainCamera.get();
  if (!player || !cam) return;
  ScriptedInput& in = kit.script();
  Vec3 next = target;
  if (auto* nav = world.service<Navigation>()) {
    const std::vector<Vec3> path = nav->findPath(player->position(), target);
    for (std::size_t i = 1; i < path.size(); ++i) {
      if (across(path[i], player->position()) > 0.6f) {
        next = path[i];
        break;
      }
    }
  }
  const Vec3 want = flat(next - player->position());
  const Vec3 camFwd = flat(cam->transform().forward());
  const Vec3 camRight = flat(cam->transform().right());
  const float err = glm::degrees(std::atan2(glm::dot(glm::cross(camFwd, want), kUp), glm::dot(camFwd, want)));
  // Full forward while the view looks about the right way (the sprint needs it), else towards the way.
  const bool ahead = std::abs(err) < 20.0f;
  in.setAxis(input::kHorizontal, ahead ? 0.0f : glm::clamp(glm::dot(want, camRight), -1.0f, 1.0f));
  in.setAxis(input::kVertical, ahead ? 1.0f : glm::clamp(glm::dot(want, camFwd), -1.0f, 1.0f));
  float xSpeed = 5.0f;
  if (auto* follow = cam->gameObject().getComponent<FollowCamera>()) xSpeed = std::max(0.1f, follow->xSpeed);
  in.pulseAxis(input::kMouseX, glm::clamp(err * 0.15f / xSpeed, -1.0f, 1.0f));
  // Shift held down, let go and pressed again while the sprint has not begun (it starts on the press
  // with the stick full forward, and a turn off full forward ends it).
  const auto* legs = player->gameObject().getComponent<PlayerInputControllerC>();
  if (sprint && legs && !legs->sprint) {
    if (kit.GetButton(input::kSprint)) {
      in.releaseButton(input::kSprint);
    } else {
      in.pressButton(input::kSprint);
    }
  }
}

struct Rescue {
  int level;
  bool sprint;
  const char* headFor;               // the family member the person runs to
  std::vector<const char*> guarded;  // every family member the level's enemies hunt
};

void PrintTo(const Rescue& r, std::ostream* os) {
  *os << "level " << r.level << (r.sprint ? ", sprinting to " : ", walking to ") << r.headFor;
}

class RescueLevels : public ::testing::TestWithParam<Rescue> {};

TEST_P(RescueLevels, APlayerWhoHeadsForTheFamilyAtOnceGetsThereBeforeTheEnemies) {
  const Rescue& c = GetParam();
  const test::TempDir temp("bt-rescue");
  SqlitePrefStore::open(temp.path())->setInt("Level", c.level);
  Options o;
  o.headless = true;
  o.scene = "MainScene";
  o.dataDir = temp.path().string();
  o.seconds = 200.0;  // a safety net; arriving ends the run
  Game game(o, assets());

  double playFrom = -1.0;
  double arrivedAfter = -1.0;
  bool lost = false;
  int cooldown = 0;
  game.setFrameHook([&](long) {
    World& world = game.world();  // a scene load brings a new one
    GameManager* gm = GameManager::Instance;
    auto* kit = world.service<InputKit>();
    auto* ui = world.service<UiSystem>();
    if (!gm || !kit || !ui) return;
    if (cooldown > 0) --cooldown;
    if (gm->FailedBox && gm->FailedBox->gameObject().activeInHierarchy()) {
      lost = true;
      world.requestQuit();
      return;
    }
    if (gm->InfoBox && gm->InfoBox->gameObject().activeInHierarchy()) {
      for (Button* b : gm->InfoBox->gameObject().getComponentsInChildren<Button>()) {
        if (b->isInteractable() && cooldown == 0) {
          ui->tap(b->gameObject());
          cooldown = 10;
          break;
        }
      }
      return;
    }
    if (!gm->playerControlsLive()) return;
    if (playFrom < 0.0) playFrom = world.time().time;
    GameObject* goal = world.findObject(c.headFor);
    ASSERT_NE(goal, nullptr) << c.headFor;
    if (across(goal->transform().position(), gm->Player->position()) > kThere) {
      steer(world, *kit, goal->transform().position(), c.sprint);
      return;
    }
    kit->script().releaseAll();
    arrivedAfter = world.time().time - playFrom;
    world.requestQuit();
  });
  ASSERT_EQ(game.run(), 0);
  ASSERT_FALSE(lost) << "the level was lost on the way";
  ASSERT_GE(arrivedAfter, 0.0) << "never got there";

  World& world = game.world();

  for (const char* name : c.guarded) {
    SCOPED_TRACE(name);
    GameObject* member = world.findObject(name);
    ASSERT_NE(member, nullptr);
    const auto* health = member->getComponent<PlayerHealthBehaviour>();
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->health, health->MaxHealth);
    float soonest = 1e9f;  // seconds until the first enemy could bite them
    for (GameObject* e : world.objectsWithTag("Enemy")) {
      if (!e->activeInHierarchy()) continue;
      const float d = glm::distance(e->transform().position(), member->transform().position());
      const auto* bite = e->getComponent<EnemyAttack>();
      const float reach = bite ? float(bite->hitRange) : 0.0f;
      EXPECT_GT(d, reach) << e->name() << " is at them";
      const auto* find = e->getComponent<PlayerFind>();
      if (find && find->MoveSpeed > 0) soonest = std::min(soonest, (d - reach) / float(find->MoveSpeed));
    }
    EXPECT_GE(soonest, kReadySeconds);
    std::printf("level %d, %s: there after %.1f s of play; the first enemy could bite %s %.1f s later\n", c.level,
                c.sprint ? "sprinting" : "walking", arrivedAfter, name, soonest);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, RescueLevels,
                         ::testing::Values(Rescue{3, true, "RabbitInDanger", {"RabbitInDanger"}},
                                           Rescue{3, false, "RabbitInDanger", {"RabbitInDanger"}},
                                           Rescue{6, false, "Kid_l6kid1", {"Kid_l6kid0", "Kid_l6kid1"}}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) +
                                  (info.param.sprint ? "Sprinting" : "Walking");
                         });

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// With the player standing by her, the scorpions that came for her still get
// to her side and bite: the last steps never stall short of bite reach (the
// crowd halts short of a goal that near), which left them standing by her
// forever and the level unwinnable but by hunting them.
TEST(RescueLevelStandoff, EnemiesThatReachTheirPreyBiteIt) {
  const test::TempDir temp("bt-standoff");
  SqlitePrefStore::open(temp.path())->setInt("Level", 3);
  Options o;
  o.headless = true;
  o.scene = "MainScene";
  o.dataDir = temp.path().string();
  o.seconds = 90.0;
  Game game(o, assets());
  bool placed = false;
  float lowest = 1e9f;
  game.setFrameHook([&](long frame) {
    World& world = game.world();
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->StartScene) return;
    if (gm->InfoBox->gameObject().activeInHierarchy()) {
      for (Button* b : gm->InfoBox->gameObject().getComponentsInChildren<Button>()) {
        if (b->isInteractable() && frame % 30 == 0) {
          world.service<UiSystem>()->tap(b->gameObject());
          break;
        }
      }
      return;
    }
    GameObject* mate = world.findObject("RabbitInDanger");
    if (!mate) return;
    if (!placed) {
      placed = true;
      gm->Player->setPosition(mate->transform().position() + Vec3(1.5f, 0.2f, 1.0f));
    }
    lowest = std::min(lowest, mate->getComponent<PlayerHealthBehaviour>()->health);
    if (lowest < 100.0f) world.requestQuit();
  });
  game.run();
  EXPECT_LT(lowest, 100.0f) << "the scorpions stood by her and never bit";
}

}  // namespace
}  // namespace bt
