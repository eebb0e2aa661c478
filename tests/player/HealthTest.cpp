/*
 * Runs hits, deaths and healing of PlayerHealthBehaviour inside a small scene loaded from JSON,
 * and checks the health value, the bar, the overlays, the level's failure and its stars. A test
 * sets its preferences, calls scene() to load the world and hand the player control, then calls
 * TakeDamage and moves simulated time forward with until() or frames(). Preferences are written
 * before scene() so that the scene starts under them. Tests that loop over cases reset world, kit
 * and services before each new scene(), while preferences and audio events carry over from round
 * to round unless they are cleared.
 */
#include <vector>

#include "PlayerTestSupport.h"
#include "level/GameManager.h"
#include "level/Objectives.h"
#include "level/PrefKeys.h"
#include "player/PlayerHealthBehaviour.h"

namespace bt::test {
namespace {

struct Health : GameWorldTest {
  // The GameManager's first three seconds are its opening flight (the play
  // camera is off); hits come after it.
  static constexpr double kAfterFlight = 3.2;

  // Both extra strings are pasted straight into JSON lists, so a non-empty one has to begin with a
  // comma: fields continues the fields of PlayerHealthBehaviour, gmExtra the component list of the
  // GM object. A failed ASSERT in here leaves scene() only, and the calling test goes on.
  void scene(const std::string& tag = "Player", const std::string& fields = "", const std::string& gmExtra = "") {
    load(R"({ "id": "gm", "name": "GM", "components": [ { "type": "GameManager", "fields": {
            "MainCamera": "cam", "FailedBox": "failed", "TimeBool": true, "Player": "holder" } } )" + gmExtra + R"( ] },
        { "id": "cam", "name": "MainCamera", "components": [ { "type": "Camera" } ] },
        { "id": "failed", "name": "FailedBox", "active": false, "components": [ { "type": "Image" } ] },
        { "id": "bar", "name": "Bar", "components": [ { "type": "Image" } ] },
        { "id": "back", "name": "BarBack", "components": [ { "type": "Image" } ] },
        { "id": "hurt", "name": "Hurt", "active": false, "components": [ { "type": "Image" } ] },
        { "id": "border", "name": "Border", "active": false, "components": [ { "type": "Image" } ] },
        { "id": "holder", "name": "Holder", "tag": ")" + tag + R"(", "position": [3, 0, 4], "rotation": [0, 90, 0],
          "components": [
            { "type": "AudioSource", "fields": { "playOnAwake": false } },
            { "type": "PlayerHealthBehaviour", "fields": { "HealthBar": "bar", "PlayerHealthBack": "back",
              "HurtImage": "hurt", "DeathBody": "prefabs/world/log.json", "GM": "gm", "HurtSound": "hurt" )" +
         fields + R"( } } ] })");
    until(0.0, kAfterFlight);
    // The death test expects both of these to turn false, so they have to be true before the first
    // hit.
    ASSERT_TRUE(object("MainCamera").activeSelf());
    ASSERT_TRUE(gm().TimeBool);
    // Until InfoOK has run, TakeDamage changes nothing.
    if (giveControl) gm().InfoOK();
  }
  // Read once by scene(), so a test that wants to start without control has to clear it first.
  bool giveControl = true;
  PlayerHealthBehaviour& health() { return get<PlayerHealthBehaviour>("Holder"); }
  GameManager& gm() { return get<GameManager>("GM"); }
  float bar() { return get<Image>("Bar").fillAmount(); }
  bool hurtShown() { return object("Hurt").activeSelf(); }
  // Bodies are recognised by the name "log", which goes with the log.json prefab given as
  // DeathBody; another prefab there needs another name here and in find("log").
  int deathBodies() {
    int n = 0;
    for (GameObject* o : world->objects()) n += o->name() == "log";
    return n;
  }
};

// One row: the starting health, the hits in the order they land, and the state expected after the
// last one.
struct HitCase {
  const char* what;
  float health, max;
  std::vector<int> hits;
  float wantHealth, wantBar;
  bool dies;
};

// The bar is health divided by maximum, so 1475 of 1500 gives about 0.983. The last row shows that
// the bar stops at 0 while the health itself goes on to -15.
const HitCase kHits[] = {
    {"one hit of 25", 100, 100, {25}, 75, 0.75f, false},
    {"three hits of 25", 100, 100, {25, 25, 25}, 25, 0.25f, false},
    {"four hits of 25 kill", 100, 100, {25, 25, 25, 25}, 0, 0.0f, true},
    {"a hit to exactly 0 kills", 50, 100, {50}, 0, 0.0f, true},
    {"free level, 1500 of 1500", 1500, 1500, {25}, 1475, 1475.0f / 1500.0f, false},
    {"an overshoot leaves the health below 0", 10, 100, {25}, -15, 0.0f, true},
};

TEST_F(Health, EachHitLowersHealthAndTheBarAndZeroOrLessKills) {
  for (const auto& c : kHits) {
    SCOPED_TRACE(c.what);
    world.reset();
    kit.reset();
    services.reset();
    // std::to_string writes a float as 100.000000, which JSON reads as a number.
    scene("Player", R"(, "health": )" + std::to_string(c.health) + R"(, "MaxHealth": )" + std::to_string(c.max));
    for (int h : c.hits) health().TakeDamage(h);
    EXPECT_FLOAT_EQ(health().health, c.wantHealth);
    EXPECT_NEAR(bar(), c.wantBar, 1e-5f);
    EXPECT_EQ(health().dead(), c.dies);
    EXPECT_EQ(object("Bar").activeSelf(), !c.dies);
  }
}

// Follows one death along its timeline: the camera and the body at once, the holder's removal
// after 0.2 s, the failure box after 3 s. Each delay is bracketed by a check just before it and
// one a frame after it.
TEST_F(Health, TheDeathOfThePlayerOrAFamilyMemberFailsTheLevel) {
  for (const char* tag : {"Player", "Ally"}) {
    SCOPED_TRACE(tag);
    world.reset();
    kit.reset();
    services.reset();
    scene(tag);
    health().TakeDamage(100);
    const double died = now();
    EXPECT_FALSE(gm().TimeBool);
    EXPECT_FALSE(object("MainCamera").activeSelf());
    // Has to stop the test on failure, because the body is used through a pointer right after.
    ASSERT_EQ(deathBodies(), 1);
    GameObject* body = find("log");
    // The body takes over the holder's place and heading, which scene() sets to (3, 0, 4) and 90
    // degrees.
    EXPECT_NEAR(glm::length(body->transform().position() - Vec3(3, 0, 4)), 0.0f, 1e-5f);
    EXPECT_NEAR(body->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(body->transform().parent(), nullptr);
    until(died, 0.15);
    EXPECT_NE(find("Holder"), nullptr);
    until(died, 0.2 + 1.0 / 60.0);
    EXPECT_EQ(find("Holder"), nullptr);
    until(died, 2.95);
    EXPECT_FALSE(object("FailedBox").activeSelf());
    until(died, 3.0 + 1.0 / 60.0);
    EXPECT_TRUE(object("FailedBox").activeSelf());
  }
}

TEST_F(Health, AHitDuringTheLastMomentsOfADeadHolderDoesNotDieAgain) {
  scene();
  health().TakeDamage(100);
  // Three frames stay well inside the 0.2 s for which a dead holder remains in the world, so
  // health() still finds it.
  frames(3);
  health().TakeDamage(25);
  EXPECT_EQ(deathBodies(), 1);
  // The late hit still lowers the number, from 0 to -25; what must not happen twice is the death.
  EXPECT_FLOAT_EQ(health().health, -25.0f);
}

// Each hit runs its own timed overlay routine, and a later hit doesn't cancel an earlier one. The
// hide at 1.0 belongs to the first hit, while the show at 1.3 and the hide at 1.5 come 0.8 s and
// 1.0 s after the second.
TEST_F(Health, OverlappingHitsInterleaveTheirOverlayRoutines) {
  scene();
  const double t0 = now();
  health().TakeDamage(1);
  EXPECT_TRUE(hurtShown());
  until(t0, 0.5);
  health().TakeDamage(1);
  struct Sample {
    double at;
    bool shown;
  };
  // Hits at 0 and 0.5: shown at 0, hidden at 1.0, shown at 1.3, hidden at 1.5.
  for (const Sample s : {Sample{0.95, true}, Sample{1.05, false}, Sample{1.25, false}, Sample{1.35, true},
                         Sample{1.45, true}, Sample{1.55, false}, Sample{2.5, false}}) {
    // The samples are in rising order because time only runs forward, and each lies 0.05 s or more
    // from a switch so that frame rounding can't flip it.
    until(t0, s.at);
    EXPECT_EQ(hurtShown(), s.shown) << "at " << s.at;
  }
}

TEST_F(Health, TheHurtSoundObeysTheSoundKeyWhileTheRestOfTheHitWorks) {
  for (int sound : {0, 1}) {
    SCOPED_TRACE(sound);
    world.reset();
    kit.reset();
    services.reset();
    // Recorded sounds outlive the reset world, so the first round's shot would be counted again in
    // the second.
    audio.clearEvents();
    prefs.setInt(keys::Sound, sound);
    scene();
    health().TakeDamage(40);
    // The key is inverted: a stored 0 means the sound plays, 1 means it is muted.
    EXPECT_EQ(oneShots("hurt"), sound == 0 ? 1 : 0);
    EXPECT_TRUE(hurtShown());
    EXPECT_NEAR(bar(), 0.6f, 1e-5f);
    health().TakeDamage(60);
    EXPECT_TRUE(health().dead());
  }
}

// Reduced motion trades the red flash over the view for the plain border, for the same second.
TEST_F(Health, UnderReducedMotionAHitShowsTheBorderInsteadOfTheFlash) {
  for (const int reduce : {0, 1}) {
    SCOPED_TRACE(reduce);
    world.reset();
    kit.reset();
    services.reset();
    prefs.setInt(keys::ReduceMotion, reduce);
    // The shared scene leaves HurtBorder unset, so this test wires it in.
    scene("Player", R"(, "HurtBorder": "border")");
    const double t0 = now();
    health().TakeDamage(10);
    EXPECT_EQ(hurtShown(), reduce == 0);
    EXPECT_EQ(object("Border").activeSelf(), reduce == 1);
    // 0.9 s lies after the moment, 0.8 s into a hit, when the routine shows its overlay a second
    // time.
    until(t0, 0.9);
    EXPECT_EQ(hurtShown(), reduce == 0) << "the flash must not come back under the border";
    EXPECT_EQ(object("Border").activeSelf(), reduce == 1);
    until(t0, 1.1);
    EXPECT_FALSE(hurtShown());
    EXPECT_FALSE(object("Border").activeSelf());
  }
}

// A family member's hurt caption speaks of it as its death message does.
TEST_F(Health, TheHurtCaptionNamesTheHolderAsItsDeathMessageDoes) {
  // The spelled-out std::pair fixes the element type for the braced rows that follow. A message
  // ending in "was killed" has those words replaced by "is hurt"; an empty message, or one without
  // them such as "Gone", falls back to the general caption.
  for (const auto& [death, want] :
       {std::pair{"", "A family member is hurt"}, {"Your kid was killed", "Your kid is hurt"},
        {"The rabbit you came to save was killed", "The rabbit you came to save is hurt"},
        {"Gone", "A family member is hurt"}}) {
    SCOPED_TRACE(death);
    world.reset();
    kit.reset();
    services.reset();
    scene("Ally", std::string(R"(, "DeathMessage": ")") + death + "\"");
    EXPECT_EQ(health().hurtCaption(), want);
  }
}

TEST_F(Health, FreeModeGivesThePlayer1500Of1500) {
  prefs.setInt(keys::Mode, 1);
  prefs.setInt(keys::Level, 6);
  // No health fields are passed, so the 1500 comes from the mode and not from the scene.
  scene();
  EXPECT_FLOAT_EQ(health().health, 1500.0f);
  EXPECT_FLOAT_EQ(health().MaxHealth, 1500.0f);
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

TEST_F(Health, NoHitCountsBeforeThePlayerHasControl) {
  for (const char* tag : {"Player", "Ally"}) {
    SCOPED_TRACE(tag);
    world.reset();
    kit.reset();
    services.reset();
    giveControl = false;
    scene(tag);
    // 150 is more than the full 100, so a hit that slipped through would show as a death as well
    // as a lower number.
    health().TakeDamage(150);
    EXPECT_FLOAT_EQ(health().health, 100.0f);
    EXPECT_FALSE(health().dead());
    EXPECT_FALSE(hurtShown());
    gm().InfoOK();
    health().TakeDamage(25);
    EXPECT_FLOAT_EQ(health().health, 75.0f);
  }
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

// On Gentle a holder left alone heals 2% of its maximum a second, from 6 s after
// its last hit up to the maximum; on Normal nothing heals.
TEST_F(Health, OnGentleTheRabbitsSideHealsAfterSixQuietSecondsUpToItsMaximum) {
  struct Sample {
    double at;  // seconds after the first hit
    float health;
  };
  // The maximum also serves as the starting health, so each holder starts full. Expected healing
  // is 2% of the maximum times the seconds past 6: at 11.0 s a player on 75 has 75 + 2 * 5 = 85.
  struct Case {
    const char* what;
    const char* tag;
    int difficulty;
    float max;
    std::vector<Sample> samples;
  } cases[] = {
      // A hit of 50 takes 25; the 25 come back over 12.5 s once the wait is over.
      {"player on Gentle", "Player", 1, 100,
       {{5.9, 75}, {6.0, 75}, {7.0, 77}, {11.0, 85}, {18.4, 99.8f}, {18.5, 100}, {30, 100}}},
      {"family member on Gentle", "Ally", 1, 100, {{5.9, 75}, {8.0, 79}, {18.5, 100}, {30, 100}}},
      // 2% of 1500 is 30 a second.
      {"free level on Gentle", "Player", 1, 1500, {{5.9, 1475}, {6.5, 1490}, {7.0, 1500}, {9, 1500}}},
      {"player on Normal", "Player", 0, 100, {{5.9, 50}, {7.0, 50}, {30, 50}}},
      {"family member on Normal", "Ally", 0, 100, {{30, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.reset();
    kit.reset();
    services.reset();
    prefs.setInt(keys::Difficulty, c.difficulty);
    scene(c.tag, R"(, "health": )" + std::to_string(c.max) + R"(, "MaxHealth": )" + std::to_string(c.max));
    const double t0 = now();
    health().TakeDamage(50);
    for (const Sample& s : c.samples) {
      until(t0, s.at);
      EXPECT_NEAR(health().health, s.health, 0.05f) << "at " << s.at;
      EXPECT_NEAR(bar(), s.health / c.max, 1e-3f) << "at " << s.at;
    }
  }
}

TEST_F(Health, OnGentleEveryHitStartsTheWaitAgain) {
  prefs.setInt(keys::Difficulty, 1);
  scene();
  health().TakeDamage(40);  // 80 left
  until(now(), 7.0);        // one second of healing: 82
  EXPECT_NEAR(health().health, 82.0f, 0.05f);
  health().TakeDamage(40);  // 62
  // The second wait is timed from here. Had the first hit's wait still counted, healing would
  // already show at 5.9 s.
  const double t1 = now();
  until(t1, 5.9);
  EXPECT_NEAR(health().health, 62.0f, 0.05f);
  until(t1, 7.0);
  EXPECT_NEAR(health().health, 64.0f, 0.05f);
}

TEST_F(Health, OnGentleADeadHolderDoesNotHeal) {
  prefs.setInt(keys::Difficulty, 1);
  scene();
  health().TakeDamage(300);  // 150 taken: dead at -50
  ASSERT_TRUE(health().dead());
  // 0.15 s is still before the dead holder leaves the world at 0.2 s, so its health can be read.
  until(now(), 0.15);
  EXPECT_FLOAT_EQ(health().health, -50.0f);
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

// The level's second star asks whether anyone on the player's side fell below half: each hit tells it.
TEST_F(Health, AHitBelowHalfHealthCostsTheLevelsSecondStar) {
  struct Case {
    const char* tag;
    std::vector<int> hits;
    bool healthy;
  };
  const Case cases[] = {
      {"Player", {25, 25}, true},  // exactly half
      {"Player", {25, 26}, false},
      {"Ally", {60}, false},       // a family member counts as the player does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ", " + std::to_string(c.hits.size()) + " hits");
    world.reset();
    kit.reset();
    services.reset();
    // Stars are stored in the preferences, which outlive the world; without clearing them a round
    // could read the stars of the one before.
    prefs.deleteAll();
    prefs.setInt(keys::Level, 2);
    // The par list is indexed by level, so level 2 has a par of 100 s, and the win at 10 s below
    // earns the time star whatever the hits were.
    scene(c.tag, "", R"(, { "type": "LevelObjectives", "fields": { "ParSeconds": [0, 0, 100] } })");
    for (int h : c.hits) health().TakeDamage(h);
    auto* objectives = gm().gameObject().getComponent<LevelObjectives>();
    ASSERT_NE(objectives, nullptr);
    objectives->holdWin(prefs, 10.0f);
    // Stars are stored as bits: 7 is all three, and 5 (binary 101) lacks the second.
    EXPECT_EQ(prefs.getInt("stars_2"), c.healthy ? 7 : 5);
  }
}

}  // namespace
}  // namespace bt::test
