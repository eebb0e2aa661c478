#include "creatures/CreatureTestSupport.h"
#include "creatures/EnemyAttack.h"
#include "creatures/EnemyMove.h"
#include "creatures/HealthBehaviour.h"
#include "creatures/PlayerFind.h"
#include "player/PlayerHealthBehaviour.h"

namespace bt::test {
namespace {

struct Chase : CreatureWorldTest {
  // The enemy at the origin facing +Z, the player standing at `player`.
  void scene(Vec3 player, const std::string& find = "", const std::string& attack = R"(, "hitRange": 3)") {
    reload(sideObject("Player", "Player", player) + "," + enemyObject("Enemy", {0, 0, 0}, find, attack, kWalkerCapsule));
  }
  PlayerFind& find() { return get<PlayerFind>("Enemy"); }
  float playerHealth() { return get<PlayerHealthBehaviour>("Player").health; }
  bool windingUp() { return get<EnemyAttack>("Enemy").windingUp(); }
  Animation& clips() { return get<Animation>("EnemyModel"); }
};

TEST_F(Chase, ASmallDetectDistanceBecomesMaxDistPlusTwoAtStart) {
  struct Case {
    const char* fields;
    int expected;
  } cases[] = {
      {"", 12},                                           // the defaults: 0 and 10
      {R"(, "DetectDistance": 15)", 15},                  // larger than MaxDist: kept
      {R"(, "DetectDistance": 10)", 10},                  // equal to MaxDist: kept
      {R"(, "DetectDistance": 5, "MaxDist": 8)", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    scene({0, 0, 40}, c.fields);
    frames(1);
    EXPECT_EQ(find().DetectDistance, c.expected);
  }
}

TEST_F(Chase, WithTheDefaultsTheEnemyIdlesBeyondTwelveRunsAtOneUnitASecondAndBitesFromTwo) {
  struct Case {
    const char* what;
    float z;
    bool moves;
    bool bites;
  } cases[] = {
      {"beyond the detection radius", 12.5f, false, false},
      {"exactly at the detection radius", 12.0f, true, false},
      {"inside the radius", 6.0f, true, false},
      {"just outside the attack distance", 2.05f, true, false},
      {"exactly at the attack distance", 2.0f, false, true},
      {"inside the attack distance", 1.6f, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene({0, 0, c.z});
    frames(1);
    EXPECT_NEAR(at("Enemy").z, c.moves ? 1.0f / 60.0f : 0.0f, 1e-4f);
    EXPECT_EQ(windingUp(), c.bites);  // the bite has begun; it lands after its wind-up
    if (!c.moves && !c.bites) {
      EXPECT_TRUE(clips().IsPlaying("idle"));
      EXPECT_FALSE(clips().IsPlaying("run"));
    }
    // At the radius itself the idle fade is followed by the run in the same frame.
    if (c.moves) {
      EXPECT_TRUE(clips().IsPlaying("run"));
    }
    if (c.bites) {
      EXPECT_TRUE(clips().IsPlaying("attack"));
    }
  }
  // One second of chasing covers one unit.
  scene({0, 0, 8});
  frames(60);
  EXPECT_NEAR(at("Enemy").z, 1.0f, 0.02f);
  EXPECT_TRUE(clips().IsPlaying("run"));
}

TEST_F(Chase, TheRunClipRunsAtDoubleSpeedOnlyWithAnimSpped) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast);
    scene({0, 0, 8}, fast ? R"(, "AnimSpped": true)" : "");
    frames(2);
    EXPECT_FLOAT_EQ(float(clips()["run"].speed), fast ? 2.0f : 1.0f);
  }
}

TEST_F(Chase, APlayerAboveOrBelowNeverTiltsTheEnemyItTurnsAboutTheVerticalOnly) {
  auto upright = [&](const char* name) {
    const Transform& t = object(name).transform();
    EXPECT_NEAR(t.forward().y, 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(t.rotation() * Vec3(0, 1, 0), Vec3(0, 1, 0)), 1.0f, 1e-4f);
  };
  for (float height : {6.0f, -6.0f}) {
    SCOPED_TRACE(height);
    // No ground and no gravity: the enemy runs level, at its full speed along the ground.
    scene({4, height, 8});
    frames(60);
    EXPECT_NEAR(at("Enemy").y, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(Vec2(at("Enemy").x, at("Enemy").z)), 1.0f, 0.02f);
    upright("Enemy");
  }

  // Up a slope of 20 degrees with a capsule and gravity: it stays upright and on the ground.
  reload(R"({ "name": "Hill", "position": [-10, 0, -5], "components": [ { "type": "TerrainCollider", "fields": {
      "columns": 21, "rows": 31, "cellSize": 1, "slope": [0, 0.364] } } ] },)" +
         sideObject("Player", "Player", {0, 6.3f, 12}) + "," +
         enemyObject("Enemy", {0, 1.9f, 0}, R"(, "MoveSpeed": 3, "DetectDistance": 20)", "",
                     R"({ "type": "CharacterController", "fields": { "center": [0, 0.6, 0], "radius": 0.5, "height": 1.2 } },
                        { "type": "EnemyMove" },)"));
  frames(120);
  EXPECT_GT(at("Enemy").z, 4.0f);
  EXPECT_TRUE(get<CharacterController>("Enemy").isGrounded());
  EXPECT_NEAR(at("Enemy").y, 1.82f + 0.364f * at("Enemy").z, 0.3f);
  upright("Enemy");
}

TEST_F(Chase, BitesComeWhenTheTimerPassesAttackwaitCountedOnlyWithinMinDist) {
  struct Case {
    float attackwait;
    int frameCount;
    int bites;
  } cases[] = {
      // With no pause the bites follow each other at the wind-up's pace.
      {0.0f, 23, 0},
      {0.0f, 27, 1},
      {0.0f, 48, 1},
      {0.0f, 52, 2},
      // The pause runs on through the wind-up: a bite lands every attackwait once it has begun.
      {0.5f, 53, 0},    // begun just past the 0.5 s pause, not yet landed
      {0.5f, 57, 1},
      {0.5f, 83, 1},
      {0.5f, 88, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.attackwait << " s, " << c.frameCount << " frames");
    scene({0, 0, 1.8f}, "", R"(, "hitRange": 3, "attackwait": )" + std::to_string(c.attackwait));
    frames(c.frameCount);
    EXPECT_FLOAT_EQ(playerHealth(), 100.0f - 10.0f * float(c.bites));
  }
}

// The bite is read before it lands: nothing before the wind-up ends, the hit
// exactly then, and the enemy holds the aim it began with, so one that steps
// back out of reach or aside during the wind-up is missed.
TEST_F(Chase, ABiteLandsOnlyWhenItsWindUpEndsAndMissesOneThatLeftReachOrLineMeanwhile) {
  struct Case {
    const char* what;
    Vec3 step;  // where the player moves a quarter of a second into the wind-up
    bool hit;
  } cases[] = {
      {"stays", {0, 0, 0}, true},
      {"steps back out of reach", {0, 0, 2}, false},
      {"steps aside within reach", {1.5f, 0, -0.6f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    audio.clearEvents();
    scene({0, 0, 1.8f}, "", R"(, "hitRange": 3, "attackwait": 0.5, "WindUpSound": "enemy_attack")");
    int waited = 0;
    while (!windingUp() && waited++ < 60) frames(1);
    ASSERT_TRUE(windingUp());
    const double began = now();
    EXPECT_EQ(oneShots("enemy_attack"), 1);
    const Quat aim = object("Enemy").transform().rotation();
    frames(15);
    object("Player").transform().setPosition(object("Player").transform().position() + c.step);
    while (windingUp() && now() - began < 1.0) {
      EXPECT_FLOAT_EQ(playerHealth(), 100.0f);
      frames(1);
    }
    EXPECT_NEAR(now() - began, kEnemyWindUp, 1e-3);
    EXPECT_LT(glm::length(object("Enemy").transform().rotation() * Vec3(0, 0, 1) - aim * Vec3(0, 0, 1)), 1e-4f);
    EXPECT_FLOAT_EQ(playerHealth(), c.hit ? 90.0f : 100.0f);
  }
}

TEST_F(Chase, TheAttackTimerKeepsItsValueWhileThePlayerIsAway) {
  scene({0, 0, 1.8f}, "", R"(, "hitRange": 3, "attackwait": 1)");
  frames(24);  // 0.4 s of waiting
  const float waited = find().timer;
  EXPECT_NEAR(waited, 0.4f, 1e-3f);
  object("Player").transform().setPosition({0, 0, 30});
  frames(30);
  EXPECT_FLOAT_EQ(find().timer, waited);
  // Back within reach, the bite begins about 0.6 s later, not a full second.
  object("Player").transform().setPosition(at("Enemy") + Vec3(0, 0, 1.8f));
  frames(30);
  EXPECT_FALSE(windingUp());
  frames(8);
  EXPECT_TRUE(windingUp());
  frames(24);
  EXPECT_FLOAT_EQ(playerHealth(), 90.0f);
}

TEST_F(Chase, BetweenBitesTheEnemyFadesIntoItsIdleOnceTheBiteHasPlayedAndRunsWhenThePreyStepsAway) {
  scene({0, 0, 1.8f}, "", R"(, "hitRange": 3, "attackwait": 2)");
  frames(121);  // the first bite begins, just past the two-second pause
  ASSERT_TRUE(windingUp());
  EXPECT_TRUE(clips().IsPlaying("attack"));
  const float bite = clips()["attack"].length();
  ASSERT_GT(bite, 0.4f);
  ASSERT_LT(bite + 0.5f, 2.0f);  // the idle has time to show before the next bite
  const float fade = clips().defaultFade;
  frames(int((bite - fade) * 60.0f) - 3);
  EXPECT_TRUE(clips().IsPlaying("attack"));  // most of the bite plays at full weight
  EXPECT_FALSE(clips().IsPlaying("idle"));
  EXPECT_FLOAT_EQ(playerHealth(), 90.0f);  // landed while the clip played
  frames(int(fade * 30.0f) + 3);
  // A blend, not a cut: before the bite ends both clips weigh in.
  EXPECT_TRUE(clips().IsPlaying("idle"));
  EXPECT_GT(clips()["attack"].weight(), 0.0f);
  EXPECT_GT(clips()["idle"].weight(), 0.0f);
  EXPECT_LT(clips()["idle"].weight(), 1.0f);
  frames(30);
  EXPECT_FALSE(clips().IsPlaying("attack"));  // not held in its last frame
  EXPECT_NEAR(clips()["idle"].weight(), 1.0f, 1e-3f);
  EXPECT_FLOAT_EQ(playerHealth(), 90.0f);
  // Between bites the prey steps back out of reach: the enemy runs after it.
  object("Player").transform().setPosition(at("Enemy") + Vec3(0, 0, 6));
  frames(2);
  EXPECT_TRUE(clips().IsPlaying("run"));
}

TEST_F(Chase, AMissingOrRemovedPlayerStopsTheChase) {
  scene({0, 0, 8});
  frames(10);
  const Vec3 before = at("Enemy");
  world->destroyNow(object("Player"));
  frames(30);
  EXPECT_EQ(at("Enemy"), before);
}

// An enemy sent after a kid 40 m away, told to wait until the player is within 25 m of the kid.
struct WaitingHunt : Chase {
  void scene(Vec3 player, const std::string& wait = R"(, "WaitForPlayer": 25)") {
    reload(sideObject("Player", "Player", player) + "," + sideObject("Kid", "Ally", {0, 0, 40}) + "," +
           enemyObject("Enemy", {0, 0, 0}, R"(, "Player": "Kid", "DetectDistance": 80, "MoveSpeed": 2)" + wait,
                       R"(, "hitRange": 3)",
                       std::string(kWalkerCapsule) + R"({ "type": "HealthBehaviour" },)"));
  }
  void playerTo(Vec3 p) { object("Player").transform().setPosition(p); }
};

TEST_F(WaitingHunt, TheEnemyIdlesUntilThePlayerIsWithinReachOfTheHuntedOne) {
  struct Case {
    const char* what;
    Vec3 player;
    const char* wait;
    bool hunts;
  } cases[] = {
      {"player far from the kid", {0, 0, 80}, R"(, "WaitForPlayer": 25)", false},
      {"player just beyond the distance", {0, 0, 65.5f}, R"(, "WaitForPlayer": 25)", false},
      {"player near the enemy but far from the kid", {0, 0, -3}, R"(, "WaitForPlayer": 25)", false},
      {"player exactly at the distance", {0, 0, 65}, R"(, "WaitForPlayer": 25)", true},
      {"player beside the kid", {1, 0, 41}, R"(, "WaitForPlayer": 25)", true},
      {"no wait set", {0, 0, 80}, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene(c.player, c.wait);
    frames(60);
    EXPECT_EQ(find().hunting(), c.hunts);
    if (c.hunts) {
      EXPECT_NEAR(at("Enemy").z, 2.0f, 0.05f);
      EXPECT_TRUE(clips().IsPlaying("run"));
    } else {
      EXPECT_EQ(at("Enemy"), Vec3(0.0f));
      EXPECT_TRUE(clips().IsPlaying("idle"));
    }
  }
}

TEST_F(WaitingHunt, OnceBegunTheHuntGoesOnWhereverThePlayerGoes) {
  scene({0, 0, 80});
  frames(30);
  playerTo({3, 0, 50});
  frames(1);
  playerTo({0, 0, 200});
  frames(120);
  EXPECT_TRUE(find().hunting());
  EXPECT_NEAR(at("Enemy").z, 4.0f, 0.1f);
  // It bites the kid, not the player far away.
  frames(1200);
  EXPECT_LT(get<PlayerHealthBehaviour>("Kid").health, 100.0f);
  EXPECT_FLOAT_EQ(playerHealth(), 100.0f);
}

// Bitten, it turns on the player: a rescuer draws it off the kid by fighting it.
TEST_F(WaitingHunt, ABiteFromThePlayerEndsTheWaitAndTurnsItOnThePlayer) {
  scene({0, 0, -4});
  frames(30);
  get<HealthBehaviour>("Enemy").TakeDamage(10);
  frames(60);
  EXPECT_TRUE(find().hunting());
  EXPECT_EQ(find().Player.get(), &object("Player").transform());
  EXPECT_LT(at("Enemy").z, -1.0f);
  // And it stays on the player, wherever the player goes.
  playerTo({0, 0, 60});
  frames(120);
  EXPECT_GT(at("Enemy").z, 1.0f);
  EXPECT_EQ(find().Player.get(), &object("Player").transform());
}

}  // namespace
}  // namespace bt::test
