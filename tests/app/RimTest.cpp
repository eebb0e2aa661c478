// The jungle's rim ends the world: from every level's spawn, a player holding
// forward (and sprint, and at the end jump) straight at the rim, on each side
// and into the nearest corner, is stopped at its wall and stays on the ground.
// Whatever still falls out of the world: the player is put back where it last
// stood, behind a short fade; a creature dies of it and the level counts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/Game.h"
#include "app/LevelPlay.h"
#include "level/GameManager.h"
#include "missions/QuestGame.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputKit.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/terrain/Terrain.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/CharacterController.h"
#include "player/FallRecovery.h"
#include "support/TempDir.h"

namespace bt {
namespace {

// The wall's line (tools/scenes/jungle_world.py RIM_WALL): half a side of the square it stands on.
constexpr float kRimWall = 204.0f;
// Close enough to the line to say the walk got there: the wall is 2 m thick, the capsule 0.3 m round.
constexpr float kReached = kRimWall - 2.5f;
constexpr double kWalkLimitSeconds = 120.0;
constexpr double kPushSeconds = 5.0;  // held into the wall once there, jumping

constexpr int kFreeRoam = 15;

struct WalkResult {
  bool tookControl = false;
  float reach = -1e9f;          // the farthest the walk got along its heading (or into its corner)
  float outermost = 0.0f;       // the largest max(|x|, |z|) of the player seen
  float deepestBelowGround = 0.0f;
  bool reachedThenHeld = false;
  int recoveries = 0;
  std::string stoppedBy;        // a panel that took the controls midway
};

// The player's distance from the world's middle the way the rim measures it.
float rimDistance(const Vec3& p) { return std::max(std::abs(p.x), std::abs(p.z)); }

// One walk: `heading` is a flat axis direction, or a corner's with both parts.
WalkResult walk(const std::filesystem::path& dir, Vec2 heading) {
  Options o;
  o.headless = true;
  o.scene = "MainScene";
  o.dataDir = dir.string();
  o.seconds = 400.0;
  Game game(o, assets());
  WalkResult r;
  const Vec2 along = glm::normalize(heading);
  const bool corner = heading.x != 0.0f && heading.y != 0.0f;
  // How far the walk has got: along its axis, or for a corner the nearer of its two walls.
  // A corner walk has got there when it meets either of the corner's walls (the rocks on them
  // may keep it from the very corner); it then pushes on into both.
  auto progress = [&](const Vec3& p) {
    return corner ? std::max(p.x * heading.x, p.z * heading.y) : p.x * heading.x + p.z * heading.y;
  };
  std::optional<double> startedAt, reachedAt;
  double lastCheck = 0.0;
  float lastProgress = -1e9f;
  double detourUntil = -1.0;
  int blocked = 0;
  Terrain* terrain = nullptr;

  game.setFrameHook([&](long) {
    World& world = game.world();
    GameManager* gm = GameManager::Instance;
    auto* kit = world.service<InputKit>();
    auto* ui = world.service<UiSystem>();
    if (!gm || !kit || !ui) return;
    ScriptedInput& in = kit->script();
    const double now = world.time().time;
    // The panels before play, read and closed as a person would.
    if (GameObject* panel = gm->TutorialPanel.get(); panel && panel->activeInHierarchy()) {
      if (Button* ok = firstButton(*panel)) ui->tap(ok->gameObject());
      return;
    }
    if (shown(gm->InfoBox.get())) {
      if (Button* ok = firstButton(gm->InfoBox->gameObject())) ui->tap(ok->gameObject());
      return;
    }
    if (shown(gm->FailedBox.get()) || shown(gm->SuccessBox.get())) {
      r.stoppedBy = shown(gm->FailedBox.get()) ? "the failure panel" : "the success panel";
      for (Text* line : gm->FailedBox->gameObject().getComponentsInChildren<Text>(true)) r.stoppedBy += ": " + line->text;
      if (Transform* p = gm->Player.get()) {
        r.stoppedBy += " at (" + std::to_string(p->position().x) + ", " + std::to_string(p->position().z) + ")";
      }
      world.requestQuit();
      return;
    }
    if (!gm->playerControlsLive()) return;
    Transform* player = gm->Player.get();
    auto* cam = gm->MainCamera.get() ? gm->MainCamera->gameObject().getComponent<FollowCamera>() : nullptr;
    if (!player || !cam) return;
    if (!terrain) terrain = world.findObjectOfType<Terrain>();
    const Vec3 p = player->position();
    if (!startedAt) {
      startedAt = now;
      r.tookControl = true;
      in.setAxis(input::kVertical, 1.0f);
      in.pressButton(input::kSprint);
    }
    r.outermost = std::max(r.outermost, rimDistance(p));
    if (terrain) r.deepestBelowGround = std::max(r.deepestBelowGround, terrain->heightAt(p.x, p.z) - p.y);
    const float got = progress(p);
    r.reach = std::max(r.reach, got);
    // A person walks round a tree, a rock or a fence in the way (the other way round, and farther,
    // each time it still blocks), then on towards the rim.
    if (now - lastCheck >= 1.5 && now >= detourUntil) {
      if (!reachedAt && got - lastProgress < 1.0f) {
        ++blocked;
        detourUntil = now + 1.5 * blocked;
      } else {
        blocked = 0;
      }
      lastCheck = now;
      lastProgress = got;
    }
    float yaw = glm::degrees(std::atan2(along.x, along.y));
    if (now < detourUntil) yaw += blocked % 2 ? 70.0f : -70.0f;
    cam->setAngles(yaw, 15.0f);
    if (!reachedAt && got >= kReached) {
      reachedAt = now;
      in.pressButton(input::kJump);
    }
    if (reachedAt && now - *reachedAt >= kPushSeconds) {
      r.reachedThenHeld = true;
      world.requestQuit();
    }
    if (now - *startedAt > kWalkLimitSeconds) world.requestQuit();
  });
  EXPECT_EQ(game.run(), 0);
  if (auto* recovery = GameManager::Instance && GameManager::Instance->Player.get()
                           ? GameManager::Instance->Player->gameObject().getComponent<FallRecovery>()
                           : nullptr) {
    r.recoveries = recovery->recoveries();
  }
  return r;
}

class RimWalk : public ::testing::TestWithParam<int> {};

TEST_P(RimWalk, HoldingForwardAtTheRimStopsAtItsWallOnTheGround) {
  const int level = GetParam();
  const test::TempDir temp("bt-rim");
  storeLevel(temp.path(), level);
  std::vector<Vec2> headings = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  // And into the corner nearest the spawn, where two walls meet; found from a first short look.
  {
    Options o;
    o.headless = true;
    o.scene = "MainScene";
    o.dataDir = temp.path().string();
    o.frames = 5;
    Game game(o, assets());
    ASSERT_EQ(game.run(), 0);
    const Vec3 spawn = GameManager::Instance->Player->position();
    headings.push_back({spawn.x < 0 ? -1.0f : 1.0f, spawn.z < 0 ? -1.0f : 1.0f});
  }
  for (const Vec2 h : headings) {
    SCOPED_TRACE("heading (" + std::to_string(h.x) + ", " + std::to_string(h.y) + ")");
    const WalkResult r = walk(temp.path(), h);
    EXPECT_TRUE(r.tookControl);
    EXPECT_EQ(r.stoppedBy, "");
    EXPECT_TRUE(r.reachedThenHeld) << "got to " << r.reach << " m of " << kReached;
    EXPECT_LT(r.outermost, kRimWall) << "past the wall";
    EXPECT_LT(r.deepestBelowGround, 0.5f) << "under the ground";
    EXPECT_EQ(r.recoveries, 0) << "fell out of the world";
  }
}

INSTANTIATE_TEST_SUITE_P(EverySpawn, RimWalk, ::testing::Range(0, 16),
                         [](const auto& info) {
                           return info.param == kFreeRoam ? std::string("FreeRoam")
                                                          : "Level" + std::to_string(info.param);
                         });

// The fall: dropped well below the ground, as through a hole in the world.
void dropBelowTheWorld(Transform& t) {
  const Vec3 p = t.position();
  t.setPosition({p.x, p.y - 40.0f, p.z});
}

TEST(FallOutOfTheWorld, ThePlayerIsPutBackWhereItLastStoodBehindAFade) {
  const test::TempDir temp("bt-fall");
  storeLevel(temp.path(), 0);
  int frame = 0;
  Vec3 stood{0.0f};
  bool sawDark = false, sawFadeOnWhileBack = false;
  float darkest = 0.0f;
  playWithControl(temp.path(), [&](Game& game, GameManager& gm) {
    Transform& player = *gm.Player.get();
    auto* recovery = player.gameObject().getComponent<FallRecovery>();
    const Image* fade = gm.FadeImage.get();
    if (!recovery || !fade) {
      ADD_FAILURE() << "no fall recovery or fade image in the scene";
      return true;
    }
    ++frame;
    if (frame == 30) {
      stood = player.position();
      EXPECT_TRUE(player.gameObject().getComponent<CharacterController>()->isGrounded());
      dropBelowTheWorld(player);
      return false;
    }
    if (frame < 30) return false;
    if (fade->gameObject().activeInHierarchy()) {
      darkest = std::max(darkest, fade->color.a);
      if (fade->color.a > 0.99f) sawDark = true;
      if (recovery->recoveries() == 1) sawFadeOnWhileBack = true;
    }
    if (frame == 30 + 3 * 60) {
      EXPECT_EQ(recovery->recoveries(), 1);
      EXPECT_FALSE(recovery->recovering());
      EXPECT_LT(glm::length(player.position() - stood), 0.5f) << "not back where it stood";
      EXPECT_TRUE(player.gameObject().getComponent<CharacterController>()->isGrounded());
      EXPECT_TRUE(sawDark) << "the screen never went dark (darkest " << darkest << ")";
      EXPECT_TRUE(sawFadeOnWhileBack) << "the fade did not come back up after the move";
      EXPECT_FALSE(fade->gameObject().activeInHierarchy()) << "the fade stayed up";
      EXPECT_FLOAT_EQ(fade->color.a, 1.0f) << "the fade image kept a changed colour";
      EXPECT_FALSE(gm.FailedBox->gameObject().activeInHierarchy());
      (void)game;
      return true;
    }
    return false;
  });
}

// Each kind falls and dies its own death: a scorpion and a chicken are counted by the level's
// quest, the mate's fall fails the level naming her.
TEST(FallOutOfTheWorld, ACreatureIsRemovedAndCountedAsDead) {
  struct Case {
    int level;
    const char* who;
  };
  for (const Case c : {Case{1, "l1scorpion0"}, Case{12, "l12chicken0"}}) {
    SCOPED_TRACE(c.who);
    const test::TempDir temp("bt-fall");
    storeLevel(temp.path(), c.level);
    int frame = 0, before = -1;
    playWithControl(temp.path(), [&](Game& game, GameManager& gm) {
      auto* quest = gm.gameObject().getComponent<QuestGame>();
      ++frame;
      if (frame == 10) {
        GameObject* body = game.world().findObject(c.who);
        if (!body || !quest) {
          ADD_FAILURE() << "no " << c.who << " or quest";
          return true;
        }
        before = quest->value;
        dropBelowTheWorld(body->transform());
        return false;
      }
      if (frame == 20) {
        EXPECT_EQ(game.world().findObject(c.who), nullptr) << "still there";
        EXPECT_EQ(quest->value, before - 1) << "its death was not counted";
        return true;
      }
      return false;
    });
  }
}

TEST(FallOutOfTheWorld, AFamilyMembersFallFailsTheLevelNamingThem) {
  const test::TempDir temp("bt-fall");
  storeLevel(temp.path(), 4);  // the mate comes along
  int frame = 0;
  playWithControl(temp.path(), [&](Game& game, GameManager& gm) {
    ++frame;
    if (frame == 10) {
      Transform* mate = gm.Mate.get();
      if (!mate) {
        ADD_FAILURE() << "no mate";
        return true;
      }
      dropBelowTheWorld(*mate);
      return false;
    }
    if (frame < 10 + 4 * 60) return false;
    EXPECT_EQ(game.world().findObject("Mate"), nullptr);
    EXPECT_TRUE(gm.FailedBox->gameObject().activeInHierarchy());
    bool named = false;
    for (Text* line : gm.FailedBox->gameObject().getComponentsInChildren<Text>(true)) {
      named = named || line->text == "Clover was killed";  // the mate, by its default name
    }
    EXPECT_TRUE(named);
    return true;
  });
}

}  // namespace
}  // namespace bt
