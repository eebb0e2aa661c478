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

#include "app/Bot.h"
#include "app/Game.h"
#include "app/LevelPlay.h"
#include "creatures/EnemyAttack.h"
#include "creatures/PlayerFind.h"
#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "player/PlayerHealthBehaviour.h"
#include "player/PlayerInputControllerC.h"
#include "support/TempDir.h"

namespace bt {
namespace {

// Close enough to bite what comes at them.
constexpr float kThere = 5.0f;
// Once there, time to turn round and meet the first enemy before it can bite them.
constexpr float kReadySeconds = 10.0f;

float across(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The stick towards `target` relative to the camera, and the view turned along, as a person drags it.
void steer(World& world, InputKit& kit, const Vec3& target, bool sprint) {
  GameManager* gm = GameManager::Instance;
  Transform* player = gm->Player.get();
  Camera* cam = gm->MainCamera.get();
  if (!player || !cam) return;
  ScriptedInput& in = kit.script();
  const Vec3 want = botkit::flat(botkit::nextCorner(world, player->position(), target) - player->position());
  const Vec3 camFwd = botkit::flat(cam->transform().forward());
  const Vec3 camRight = botkit::flat(cam->transform().right());
  const float err = glm::degrees(std::atan2(glm::dot(glm::cross(camFwd, want), kUp), glm::dot(camFwd, want)));
  // Full forward while the view looks about the right way (the sprint needs it), else towards the way.
  const bool ahead = std::abs(err) < 20.0f;
  in.setAxis(input::kHorizontal, ahead ? 0.0f : glm::clamp(glm::dot(want, camRight), -1.0f, 1.0f));
  in.setAxis(input::kVertical, ahead ? 1.0f : glm::clamp(glm::dot(want, camFwd), -1.0f, 1.0f));
  const float most = botkit::lookSpeed(*cam);
  botkit::turnView(kit, *cam, glm::clamp(err * 0.15f, -most, most));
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

// Where the person arrives: every family member the enemies hunt is unhurt, and
// no enemy is within a few seconds of biting them.
void judgeArrival(World& world, const Rescue& c, double arrivedAfter) {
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

class RescueLevels : public ::testing::TestWithParam<Rescue> {};

TEST_P(RescueLevels, APlayerWhoHeadsForTheFamilyAtOnceGetsThereBeforeTheEnemies) {
  const Rescue& c = GetParam();
  const test::TempDir temp("bt-rescue");
  SqlitePrefStore::open(temp.path())->setInt("Level", c.level);
  double playFrom = -1.0;
  double arrivedAfter = -1.0;
  bool lost = false;
  playWithControl(temp.path(), [&](Game& game, GameManager& gm) {
    World& world = game.world();
    auto* kit = world.service<InputKit>();
    if (!kit) return false;
    if (shown(gm.FailedBox.get())) {
      lost = true;
      return true;
    }
    if (!gm.playerControlsLive()) return false;
    if (playFrom < 0.0) playFrom = world.time().time;
    GameObject* goal = world.findObject(c.headFor);
    if (!goal) {
      ADD_FAILURE() << "no " << c.headFor;
      return true;
    }
    if (across(goal->transform().position(), gm.Player->position()) > kThere) {
      steer(world, *kit, goal->transform().position(), c.sprint);
      return false;
    }
    kit->script().releaseAll();
    arrivedAfter = world.time().time - playFrom;
    judgeArrival(world, c, arrivedAfter);
    return true;
  }, 200.0);
  ASSERT_FALSE(lost) << "the level was lost on the way";
  ASSERT_GE(arrivedAfter, 0.0) << "never got there";
}

INSTANTIATE_TEST_SUITE_P(Levels, RescueLevels,
                         ::testing::Values(Rescue{3, true, "RabbitInDanger", {"RabbitInDanger"}},
                                           Rescue{3, false, "RabbitInDanger", {"RabbitInDanger"}},
                                           Rescue{6, false, "Kid_l6kid1", {"Kid_l6kid0", "Kid_l6kid1"}}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) +
                                  (info.param.sprint ? "Sprinting" : "Walking");
                         });


// With the player standing by her, the scorpions that came for her still get
// to her side and bite: the last steps never stall short of bite reach (the
// crowd halts short of a goal that near), which left them standing by her
// forever and the level unwinnable but by hunting them.
TEST(RescueLevelStandoff, EnemiesThatReachTheirPreyBiteIt) {
  const test::TempDir temp("bt-standoff");
  SqlitePrefStore::open(temp.path())->setInt("Level", 3);
  bool placed = false;
  float lowest = 1e9f;
  playWithControl(temp.path(), [&](Game& game, GameManager& gm) {
    GameObject* mate = game.world().findObject("RabbitInDanger");
    if (!mate) {
      ADD_FAILURE() << "no mate";
      return true;
    }
    if (!placed) {
      placed = true;
      gm.Player->setPosition(mate->transform().position() + Vec3(1.5f, 0.2f, 1.0f));
    }
    lowest = std::min(lowest, mate->getComponent<PlayerHealthBehaviour>()->health);
    return lowest < 100.0f;
  }, 90.0);
  EXPECT_LT(lowest, 100.0f) << "the scorpions stood by her and never bit";
}

}  // namespace
}  // namespace bt
