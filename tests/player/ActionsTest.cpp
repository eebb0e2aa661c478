#include "PlayerTestSupport.h"

#include <cmath>

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/camera/FollowCamera.h"
#include "platform/world/Animation.h"
#include "player/AttackBehaviour.h"

namespace bt::test {
namespace {

// Stands in for the enemies' health: takes the damage the bite deals.
class FakeEnemyHealth : public Component {
 public:
  int hits = 0;
  int taken = 0;
  void TakeDamage(int amount) {
    ++hits;
    taken += amount;
  }
  static void reflect(Reflector<FakeEnemyHealth>& r) { r.op("TakeDamage", &FakeEnemyHealth::TakeDamage); }
};

std::string gameManager() {
  return R"({ "id": "gm", "name": "GM", "components": [ { "type": "GameManager", "fields": { "Joystick": "joy" } } ] },
    { "id": "joy", "name": "Joystick" })";
}

// ---- eating ----

struct Eating : GameWorldTest {
  GameObject& joystick() { return object("Joystick"); }
  Animation& anim() { return get<Animation>("Model"); }
  void ready() {
    load(gameManager() + "," + floorObject() + "," +
         playerObject({0, 0.02f, 0}, R"({ "type": "PlayerController", "fields": { "GameManage": "gm" } },)"));
    frames(10);
    auto& gm = get<GameManager>("GM");
    gm.ShowInfoBox();
    gm.InfoOK();  // the player has control from here
    joystick().setActive(true);
  }
  Vec3 feet() { return object("Player").transform().position(); }
};

TEST_F(Eating, HidesTheJoystickForThreeSecondsAndPlaysTheJumpClipOnLayerOneWhileWalking) {
  ready();
  input().setAxis("Vertical", 0.5f);
  frames(30);
  input().tapButton("Eating");
  frames(1);
  const double pressed = now();
  EXPECT_FALSE(joystick().activeSelf());
  EXPECT_TRUE(anim().IsPlaying("jump"));
  EXPECT_EQ(int(anim()["jump"].layer), 1);
  frames(5);
  EXPECT_TRUE(anim().IsPlaying("jump"));
  // The eating lock holds the stick that is still pushed: the rabbit stands while it eats.
  const Vec3 eatingAt = feet();
  until(pressed, 2.95);
  EXPECT_FALSE(joystick().activeSelf());
  EXPECT_LT(glm::length(feet() - eatingAt), 0.01f);
  until(pressed, 3.0);
  EXPECT_TRUE(joystick().activeSelf());
  frames(30);
  EXPECT_GT(glm::length(feet() - eatingAt), 1.0f);  // and walks on once it is done
}

// The lock holds the eat button too: a second press while eating is ignored.
TEST_F(Eating, APressWhileEatingIsIgnoredAndTheJoystickReturnsOnTime) {
  ready();
  input().tapButton("Eating");
  frames(1);
  const double first = now();
  until(first, 1.0);
  input().tapButton("Eating");
  frames(1);
  EXPECT_FALSE(joystick().activeSelf());
  until(first, 3.0);
  EXPECT_TRUE(joystick().activeSelf());
  until(first, 4.5);
  EXPECT_TRUE(joystick().activeSelf());  // no second call hides or shows it again
}

// ---- attacking ----

struct Attacking : GameWorldTest {
  Attacking() { types.add<FakeEnemyHealth>("HealthBehaviour"); }

  // The longest turn toward an enemy, in frames.
  static constexpr int kTurnFrames = int(kBiteTurnTime / kStep);

  void fresh() {
    world.reset();
    kit.reset();
    services.reset();
    audio.clearEvents();
  }

  // A fresh world with these objects, and one bite in it, turn and all; the
  // mate, if any, is never hurt.
  void biteIn(const std::string& objects) {
    fresh();
    load(objects);
    frames(2);
    input().tapButton("Fire1");
    frames(kTurnFrames);
    if (GameObject* mate = find("Mate")) {
      EXPECT_EQ(mate->getComponent<FakeEnemyHealth>()->hits, 0);
    }
  }

  // The biter faces +Z; its mouth is at (0, 1, 0.3). No floor: nothing else to meet.
  static std::string biter(const std::string& fields = "") {
    return R"({ "id": "biter", "name": "Biter", "tag": "Player", "components": [
        { "type": "CharacterController", "fields": { "center": [0, 1, 0] } },
        { "type": "AudioSource", "fields": { "playOnAwake": false } },
        { "type": "PlayerAnimationC", "fields": { "mainModel": "model", "idle": "idle", "walk": "walk", "run": "run", "attack": "attack" } },
        { "type": "AttackBehaviour", "fields": { "raypoint": "mouth", "attackDamage": 25, "attackwait": 0.5,
          "Attacksound": "bite" )" + fields + R"( } } ],
      "children": [ { "id": "mouth", "name": "Mouth", "position": [0, 1, 0.3] },
                    { "id": "model", "name": "Model", "components": [
                      { "type": "Model", "fields": { "model": "rabbit" } },
                      { "type": "Animation", "fields": { "clip": "idle" } } ] } ] })";
  }
  static std::string target(const std::string& name, const std::string& tag, float z) {
    return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [0, 1, )" + std::to_string(z) +
           R"(], "components": [ { "type": "BoxCollider", "fields": { "size": [1, 1, 1] } },
             { "type": "HealthBehaviour" } ] })";
  }
  FakeEnemyHealth& health(const std::string& name) { return get<FakeEnemyHealth>(name); }
  AttackBehaviour& bite() { return get<AttackBehaviour>("Biter"); }
};

TEST_F(Attacking, HoldingFireAttacksOnceAndEachAttackNeedsANewPressAfterTheCoolDown) {
  load(biter() + "," + target("Wolf", "Enemy", 2.5f));
  frames(2);
  input().pressButton("Fire1");
  frames(40);
  EXPECT_EQ(health("Wolf").hits, 1);
  EXPECT_EQ(health("Wolf").taken, 25);
  EXPECT_FALSE(bite().attack);  // the 0.5 s cool-down is over, but the button is still held
  input().releaseButton("Fire1");
  frames(1);
  input().pressButton("Fire1");
  frames(1);
  EXPECT_EQ(health("Wolf").hits, 2);
  EXPECT_TRUE(bite().attack);
  input().releaseButton("Fire1");
  frames(10);
  EXPECT_EQ(health("Wolf").hits, 2);
  EXPECT_TRUE(get<Animation>("Model").IsPlaying("attack"));
  EXPECT_EQ(int(get<Animation>("Model")["attack"].layer), 1);
}

struct ReachCase {
  const char* what;
  std::string targets;
  int wolfHits;
  bool metSomething;
};

TEST_F(Attacking, TheSweepReachesHitRangePlusTheRadiusAndTheFirstColliderMetDecides) {
  // Mouth at z 0.3, radius 2, hitRange 1: the sphere's front ends at z 3.3.
  const ReachCase cases[] = {
      {"enemy face at 3.2", target("Wolf", "Enemy", 3.7f), 1, true},
      {"enemy face at 3.4", target("Wolf", "Enemy", 3.9f), 0, false},
      {"enemy overlapping the mouth's sphere", target("Wolf", "Enemy", 1.0f), 1, true},
      {"an ally in front shields the enemy",
       target("Wolf", "Enemy", 3.6f) + "," + target("Mate", "Ally", 2.0f), 0, true},
      {"a tree in front shields the enemy",
       target("Wolf", "Enemy", 3.6f) + "," + target("Tree", "Untagged", 2.0f), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    biteIn(biter() + "," + c.targets);
    EXPECT_EQ(health("Wolf").hits, c.wolfHits);
    EXPECT_EQ(bite().lastHit().collider != nullptr, c.metSomething);
  }
}

// A 1 m box centred at (x, 1, z), beside or behind the biter as well as ahead.
std::string boxAt(const std::string& name, const std::string& tag, float x, float z, bool damageable = true) {
  return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" + std::to_string(x) + ", 1, " +
         std::to_string(z) + R"(], "components": [ { "type": "BoxCollider", "fields": { "size": [1, 1, 1] } })" +
         (damageable ? R"(, { "type": "HealthBehaviour" })" : "") + " ] }";
}

TEST_F(Attacking, OnlyWhatStandsAheadOfTheMouthCanShieldTheEnemy) {
  // The wolf's face is 2.4 m ahead of the mouth (z 0.3), inside the bite's reach.
  const std::string wolf = boxAt("Wolf", "Enemy", 0.0f, 3.2f);
  struct Case {
    const char* what;
    std::string others;
    int wolfHits;
    const char* met;  // what the bite records
  } cases[] = {
      {"a tree a metre behind", boxAt("Tree", "Untagged", 0.0f, -0.9f, false), 1, "Wolf"},
      {"a tree beside the mouth", boxAt("Tree", "Untagged", 1.3f, 0.3f, false), 1, "Wolf"},
      {"a tree beside, a little ahead", boxAt("Tree", "Untagged", -1.4f, 1.0f, false), 1, "Wolf"},
      {"the mate beside", boxAt("Mate", "Ally", -1.3f, 0.5f), 1, "Wolf"},
      {"the mate behind", boxAt("Mate", "Ally", 0.0f, -0.9f), 1, "Wolf"},
      {"a tree right between", boxAt("Tree", "Untagged", 0.0f, 1.6f, false), 0, "Tree"},
      {"the mate right between", boxAt("Mate", "Ally", 0.0f, 1.6f), 0, "Mate"},
      {"a nearer enemy takes the bite", boxAt("Fox", "Enemy", 0.6f, 1.8f), 0, "Fox"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    biteIn(biter() + "," + wolf + "," + c.others);
    EXPECT_EQ(health("Wolf").hits, c.wolfHits);
    if (GameObject* fox = find("Fox")) {
      EXPECT_EQ(fox->getComponent<FakeEnemyHealth>()->hits, 1);
    }
    ASSERT_NE(bite().lastHit().gameObject, nullptr);
    EXPECT_EQ(bite().lastHit().gameObject->name(), c.met);
  }
  // An enemy behind the mouth is out of the bite even though the sphere overlaps it.
  fresh();
  load(biter() + "," + boxAt("Wolf", "Enemy", 0.0f, -1.0f));
  frames(2);
  input().tapButton("Fire1");
  frames(1);
  EXPECT_EQ(health("Wolf").hits, 0);
}

// ---- the bite's turn toward its prey ----

// A 1 m box whose centre stands `metres` from the biter's pivot, `degrees` off its nose (+ to the right).
std::string boxOff(const std::string& name, const std::string& tag, float degrees, float metres) {
  const float a = glm::radians(degrees);
  return boxAt(name, tag, std::sin(a) * metres, std::cos(a) * metres);
}

float headingOf(const GameObject& o) {
  const Vec3 f = o.transform().forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

struct AssistCase {
  const char* what;
  float degrees, metres;  // where the wolf stands
  bool turns;             // to face it
  int wolfHits;
};

// The bite's reach from the pivot is 3.3 m (mouth 0.3 ahead, hitRange 1, radius 2);
// the turn reaches a metre further. The wolf is a 1 m box, square to the axes: its near side is
// 0.5 m short of its centre straight ahead, 0.7 m at 45 degrees.
TEST_F(Attacking, ABiteTurnsToAnEnemyWithinSeventyDegreesAndAMetreBeyondReachThenSweepsThere) {
  const AssistCase cases[] = {
      {"straight ahead", 0.0f, 3.0f, true, 1},
      {"45 degrees right", 45.0f, 3.0f, true, 1},
      {"69 degrees left", -69.0f, 3.0f, true, 1},
      {"71 degrees right", 71.0f, 3.0f, false, 0},
      {"120 degrees left", -120.0f, 2.0f, false, 0},
      {"45 degrees, past the reach but not the metre more", 45.0f, 4.6f, true, 0},
      {"45 degrees, past the metre more", 45.0f, 5.3f, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    load(biter() + "," + boxOff("Wolf", "Enemy", c.degrees, c.metres));
    frames(2);
    input().tapButton("Fire1");
    frames(kTurnFrames);  // within 0.12 s
    const float want = c.turns ? c.degrees : 0.0f;
    EXPECT_NEAR(headingOf(object("Biter")), want, 0.5f);
    EXPECT_FALSE(bite().turning());
    EXPECT_EQ(health("Wolf").hits, c.wolfHits);
  }
}

TEST_F(Attacking, TheTurnNeverAimsAtAnEnemyBehindFamilyAndPicksTheNearestMostInFront) {
  struct Case {
    const char* what;
    std::string enemies;
    float heading;         // where the biter faces after the turn
    const char* bitten;    // which enemy the bite lands on, if any
  } cases[] = {
      {"the wolf behind the mate", boxOff("Wolf", "Enemy", 40.0f, 3.2f) + "," + boxOff("Mate", "Ally", 40.0f, 1.6f),
       0.0f, nullptr},
      {"the nearer of two as far off the nose",
       boxOff("Wolf", "Enemy", 30.0f, 3.2f) + "," + boxOff("Fox", "Enemy", -30.0f, 2.0f), -30.0f, "Fox"},
      {"the one more in front of two as near",
       boxOff("Wolf", "Enemy", 20.0f, 3.0f) + "," + boxOff("Fox", "Enemy", -55.0f, 3.0f), 20.0f, "Wolf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    biteIn(biter() + "," + c.enemies);
    EXPECT_NEAR(headingOf(object("Biter")), c.heading, 0.5f);
    for (const char* name : {"Wolf", "Fox"}) {
      if (GameObject* o = find(name)) {
        const bool bitten = c.bitten && std::string(c.bitten) == name;
        EXPECT_EQ(o->getComponent<FakeEnemyHealth>()->hits, bitten ? 1 : 0) << name;
      }
    }
  }
}

// Walking, the follow camera sets the rabbit's heading every frame; the turn
// must hold against it until the bite is made and shown, then give it back.
TEST_F(Attacking, TheTurnHoldsAgainstTheFollowCameraWhileWalkingAndThenGivesTheHeadingBack) {
  load(biter() + "," + boxOff("Wolf", "Enemy", 50.0f, 3.0f) + R"(,
      { "name": "Camera", "position": [0, 3, -6], "components": [ { "type": "Camera" },
        { "type": "FollowCamera", "fields": { "target": "biter" } } ] })");
  input().setAxis("Vertical", 1.0f);
  frames(2);
  EXPECT_NEAR(headingOf(object("Biter")), 0.0f, 0.5f);
  input().tapButton("Fire1");
  frames(kTurnFrames);
  EXPECT_NEAR(headingOf(object("Biter")), 50.0f, 0.5f);
  EXPECT_EQ(health("Wolf").hits, 1);
  frames(int(kBiteFacingHold / kStep) + 2);
  EXPECT_NEAR(headingOf(object("Biter")), 0.0f, 0.5f);
}

// A rabbit standing still has not turned with the view: the bite turns it to
// where the player looks first, and the assist reaches out from there.
TEST_F(Attacking, AStandingRabbitBitesWhereTheViewLooks) {
  const struct {
    const char* what;
    float view;         // the follow camera's heading
    float wolf;         // where the wolf stands, degrees off +Z, 2 m away
    float heading;      // where the rabbit faces after the press
    int hits;
  } cases[] = {
      {"the view turned onto a wolf behind", 150.0f, 150.0f, 150.0f, 1},
      {"the view near a wolf behind: the assist does the rest", 110.0f, 150.0f, 150.0f, 1},
      {"the view ahead, a wolf behind", 0.0f, 150.0f, 0.0f, 0},
      {"the view turned away from a wolf ahead", 120.0f, 0.0f, 120.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    load(biter() + "," + boxOff("Wolf", "Enemy", c.wolf, 2.0f) + R"(,
        { "name": "Camera", "position": [0, 3, -6], "components": [ { "type": "Camera" },
          { "type": "FollowCamera", "fields": { "target": "biter" } } ] })");
    frames(2);
    object("Camera").getComponent<FollowCamera>()->setAngles(c.view, 10.0f);
    frames(1);
    input().tapButton("Fire1");
    frames(30);  // a half turn takes about 0.3 s
    EXPECT_NEAR(headingOf(object("Biter")), c.heading, 0.5f);
    EXPECT_EQ(health("Wolf").hits, c.hits);
  }
}

TEST_F(Attacking, OnePressDuringTheCoolDownIsKeptAndBitesWhenItEnds) {
  for (int presses : {1, 2}) {
    SCOPED_TRACE(presses);
    fresh();
    load(biter() + "," + target("Wolf", "Enemy", 2.5f));
    frames(2);
    input().tapButton("Fire1");
    frames(1);
    const double first = now();
    ASSERT_EQ(health("Wolf").hits, 1);
    for (int i = 0; i < presses; ++i) {
      frames(6);
      input().tapButton("Fire1");
      frames(1);
    }
    EXPECT_TRUE(bite().pressKept());
    until(first, 0.45);
    EXPECT_EQ(health("Wolf").hits, 1);  // the 0.5 s cool-down still runs
    until(first, 0.55);
    EXPECT_EQ(health("Wolf").hits, 2);
    EXPECT_FALSE(bite().pressKept());
    until(first, 1.5);
    EXPECT_EQ(health("Wolf").hits, 2);  // kept once, however often pressed
    EXPECT_EQ(oneShots("bite"), 2);
  }
}

TEST_F(Attacking, TheBiteSoundObeysTheSoundKeyButTheBiteHappensEitherWay) {
  for (int sound : {0, 1}) {
    SCOPED_TRACE(sound);
    fresh();
    prefs.setInt(keys::Sound, sound);
    load(biter() + "," + target("Wolf", "Enemy", 2.5f));
    frames(2);
    input().tapButton("Fire1");
    frames(1);
    EXPECT_EQ(oneShots("bite"), sound == 0 ? 1 : 0);
    EXPECT_EQ(health("Wolf").hits, 1);
  }
}

TEST_F(Attacking, AMissStillPlaysTheClipAndStartsTheCoolDown) {
  load(biter());
  frames(2);
  input().tapButton("Fire1");
  frames(1);
  EXPECT_TRUE(bite().attack);
  EXPECT_EQ(bite().lastHit().collider, nullptr);
  EXPECT_TRUE(get<Animation>("Model").IsPlaying("attack"));
  EXPECT_EQ(oneShots("bite"), 1);
}

}  // namespace
}  // namespace bt::test
