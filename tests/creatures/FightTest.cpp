/*
 * Checks damage in both directions: an enemy's bite on the player's side, and hits on an enemy up
 * to its death, its body and the quest count. Each case builds a small world from JSON, usually
 * runs a frame, then acts through f_Attack, TakeDamage or a button press and reads back health,
 * sounds and surviving objects. Rebuilding the world leaves the stored preferences and the
 * recorded audio events in place, so cases that depend on them set or clear them before loading.
 * Timed checks measure from a moment taken with now(), because a death, a body's removal and a
 * level win fall on different frames.
 */
#include "creatures/CreatureTestSupport.h"
#include "creatures/DeathBodies.h"
#include "creatures/EnemyAttack.h"
#include "creatures/HealthBehaviour.h"
#include "missions/QuestGame.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "player/PlayerHealthBehaviour.h"

namespace bt::test {
namespace {

// A plain collider in the way: a 0.4 m box standing on the floor line.
std::string blocker(const std::string& name, const std::string& tag, float z, const std::string& fields = "") {
  // `z` is the box's centre, so its near face lies 0.2 closer: a blocker at 0.7 begins at 0.5.
  // `fields` is spliced in after the size and so must start with a comma.
  return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [0, 0.5, )" + std::to_string(z) +
         R"(], "components": [ { "type": "BoxCollider", "fields": { "size": [0.4, 1, 0.4] )" + fields + " } } ] }";
}

// Ground rising 1 m per metre along +Z from the enemy's feet: it crosses the
// raised ray half a metre ahead.
std::string risingTerrain() {
  // The patch starts at its corner, covering x from -5 to 5 and z from 0 to 10, with the ground
  // height equal to z. It is kept out of navigation, as this scene needs it only as something for
  // the ray to cross.
  return R"({ "name": "Hill", "position": [-5, 0, 0], "components": [ { "type": "TerrainCollider", "fields": {
      "columns": 11, "rows": 11, "cellSize": 1, "slope": [0, 1], "navigation": false } } ] })";
}

// The trailing comma belongs to the string: enemyObject places it directly before the PlayerFind
// component.
const char* kEnemyCapsule =
    R"({ "type": "CharacterController", "fields": { "center": [0, 0.6, 0], "radius": 0.5, "height": 1.2 } },)";

// A detection radius of 0 keeps the enemy's own chase from biting.
const char* kNoChase = R"(, "DetectDistance": 0, "MaxDist": 0)";

// Drives bites by hand instead of waiting for the chase, so that each test decides when one begins
// and what stands before the enemy.
struct Fight : CreatureWorldTest {
  EnemyAttack& attack() { return get<EnemyAttack>("Enemy"); }
  // One bite, from its start until it has landed.
  void bite() {
    // The added 0.5 rounds the wind-up to the nearest whole frame at 60 frames a second instead of
    // cutting it short. The assertion then confirms that the bite is over, so callers can read
    // health straight afterwards.
    attack().f_Attack();
    frames(int(kEnemyWindUp * 60.0f + 0.5f));
    ASSERT_FALSE(attack().windingUp());
  }
  float health(const std::string& name) { return get<PlayerHealthBehaviour>(name).health; }
};

// The ray reaches 1 unit and the target's capsule has a radius of 0.5, so it is the near side that
// counts: a player at 1.4 begins at 0.9 and is bitten, one at 1.6 begins at 1.1 and is not. The
// blockers at 0.7 begin at 0.5, ahead of the player.
TEST_F(Fight, TheBiteRayHurtsOnlyThePlayerSideThatItMeetsFirstWithinHitRange) {
  struct Case {
    const char* what;
    std::string others;
    float playerHealth;
    float mateHealth;
  } cases[] = {
      {"player within 1 unit of the raised centre", sideObject("Player", "Player", {0, 0, 1.4f}), 90, 100},
      {"player just beyond the ray", sideObject("Player", "Player", {0, 0, 1.6f}), 100, 100},
      {"player behind the enemy", sideObject("Player", "Player", {0, 0, -1.2f}), 100, 100},
      {"an ally in front", sideObject("Player", "Player", {3, 0, 0}) + "," + sideObject("Mate", "Ally", {0, 0, 1.4f}),
       100, 90},
      {"a tree shields the player",
       sideObject("Player", "Player", {0, 0, 1.4f}) + "," + blocker("Tree", "Untagged", 0.7f), 100, 100},
      {"another enemy shields the player",
       sideObject("Player", "Player", {0, 0, 1.4f}) + "," + blocker("Other", "Enemy", 0.7f), 100, 100},
      {"a collider on the level-geometry layer is not in the way",
       sideObject("Player", "Player", {0, 0, 1.4f}) + "," + blocker("Ledge", "Untagged", 0.7f, R"(, "layer": 1)"), 90,
       100},
      {"rising terrain is not in the way", sideObject("Player", "Player", {0, 0, 1.4f}) + "," + risingTerrain(), 90, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // MaxDist has to be 0 as well. A DetectDistance below MaxDist is raised to MaxDist plus two at
    // start, so 0 against the default of 10 would become 12 and the enemy would chase and bite by
    // itself.
    reload(c.others + "," + enemyObject("Enemy", {0, 0, 0}, kNoChase, "", kEnemyCapsule));
    frames(1);
    // The loss is compared, not the final value, so the check isolates what this one bite took.
    const float before = health("Player");
    bite();
    EXPECT_FLOAT_EQ(health("Player"), before - (100 - c.playerHealth));
    // Just the ally case places a Mate; the other scenes have none to look up.
    if (find("Mate")) {
      EXPECT_FLOAT_EQ(health("Mate"), c.mateHealth);
    }
    // The clip is expected in the missed and shielded cases too: it belongs to making the attack,
    // not to hurting someone.
    EXPECT_TRUE(get<Animation>("EnemyModel").IsPlaying("attack"));
  }
}

// A bite of 10 costs 5 when the stored value is 1, leaving 95. The value 7 shows that an unknown
// setting behaves like 0 and costs the full 10.
TEST_F(Fight, OnGentleABiteTakesHalfFromThePlayerAndFromAFamilyMember) {
  struct Case {
    int stored;  // the "difficulty" key; anything but 1 plays Normal
    float left;  // of 100, after one bite of 10
  } cases[] = {{0, 90}, {1, 95}, {7, 90}};
  for (const Case& c : cases) {
    for (const char* tag : {"Player", "Ally"}) {
      SCOPED_TRACE(std::string(tag) + " with difficulty " + std::to_string(c.stored));
      // Stored before the world is built, so the setting is in place however early a component
      // reads it.
      prefs.setInt(keys::Difficulty, c.stored);
      const bool mate = std::string(tag) == "Ally";
      const std::string bitten = mate ? "Mate" : "Player";
      // When the ally is the one bitten, a player is still placed, 3 m to the side and out of the
      // ray's way, because the enemy's PlayerFind refers to an object with that id.
      reload((mate ? sideObject("Player", "Player", {3, 0, 0}) + "," : std::string()) +
             sideObject(bitten, tag, {0, 0, 1.4f}) + "," + enemyObject("Enemy", {0, 0, 0}, kNoChase, "", kEnemyCapsule));
      frames(1);
      bite();
      EXPECT_FLOAT_EQ(health(bitten), c.left);
    }
  }
}

// In the stored "sound" key 0 means on and 1 means off. The player at 3.0 is out of reach, which
// separates the two sounds: the wind-up is heard although nothing lands.
TEST_F(Fight, TheWindUpSoundOpensEveryBiteAndTheAttackSoundPlaysOnlyForALandedOneWithSoundOn) {
  struct Case {
    float playerZ;
    int soundKey;
    int windUps;
    int landed;
  } cases[] = {{1.4f, 0, 1, 1}, {1.4f, 1, 0, 0}, {3.0f, 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "player at " << c.playerZ << ", sound " << c.soundKey);
    prefs.setInt("sound", c.soundKey);
    // Events outlive the reload, so without this the counts would include the sounds of the case
    // before.
    audio.clearEvents();
    reload(sideObject("Player", "Player", {0, 0, c.playerZ}) + "," +
           enemyObject("Enemy", {0, 0, 0}, kNoChase, R"(, "AttackSound": "bite", "WindUpSound": "enemy_attack")",
                       kEnemyCapsule));
    frames(1);
    attack().f_Attack();
    EXPECT_EQ(oneShots("enemy_attack"), c.windUps);  // at once, before anything lands
    EXPECT_EQ(oneShots("bite"), 0);
    // No frame has run since the call above, so the f_Attack inside bite() comes at the same
    // instant. The two calls together are expected to give one landed sound, not two.
    bite();
    EXPECT_EQ(oneShots("bite"), c.landed);
  }
}

// The level control with its quest (level 0 lists two enemies) and an enemy
// with a bar that leaves a scorpion body.
struct EnemyHealth : CreatureWorldTest {
  // `health` adds fields to HealthBehaviour and must start with a comma. Enemy2 is a bare object
  // that exists to fill the second place in the quest's list, so one death leaves the count at 1
  // instead of finishing the quest. The closing frame lets the components run once before a test
  // calls into them.
  void scene(const std::string& health = "") {
    reload(R"({ "id": "gm", "name": "GM", "components": [ { "type": "GameManager" }, { "type": "CLProgress" },
          { "type": "TriggerScript" }, { "type": "QuestGame", "fields": { "QID": [ { "Enemies": ["Enemy", "Enemy2"] } ] } } ] },
        { "id": "bar", "name": "Bar", "components": [ { "type": "Image" } ] },
        { "id": "Enemy2", "name": "Enemy2" },
        { "id": "Enemy", "name": "Enemy", "tag": "Enemy", "position": [2, 0, 3], "rotation": [0, 90, 0], "components": [
          { "type": "AudioSource", "fields": { "playOnAwake": false } },
          { "type": "HealthBehaviour", "fields": { "GM": "gm", "HurtSound": "hurt",
            "DeathBody": "prefabs/creatures/scorpion_dead.json" )" + health + R"( } } ] })");
    frames(1);
  }
  HealthBehaviour& enemy() { return get<HealthBehaviour>("Enemy"); }
  // Counts down as enemies die: 2 in the untouched scene, 1 after the first death.
  int quest() { return get<QuestGame>("GM").value; }
  GameObject* body() { return find("ScorpionDead"); }
};

// Health starts at 100 and is not held at zero, while the bar's fill is: one hit of 150 leaves -50
// with an empty bar. Hits of 60 and 40 land exactly on 0, which pins down that the limit itself
// kills.
TEST_F(EnemyHealth, HitsLowerHealthAndTheBarAndTheHitToZeroOrBelowKills) {
  struct Case {
    std::vector<int> hits;
    float health;
    float bar;
    bool dies;
  } cases[] = {
      {{25}, 75, 0.75f, false},
      {{99}, 1, 0.01f, false},
      {{60, 40}, 0, 0.0f, true},  // exactly 0 kills
      {{150}, -50, 0.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hits.size() << " hits, first " << c.hits.front());
    scene(R"(, "HealthBar": "bar")");
    for (int h : c.hits) enemy().TakeDamage(h);
    // No frame has run since the hits, so a killed enemy is still an object and its health can be
    // read. The hidden bar, the body and the quest count must already have changed by now; the
    // enemy itself is gone after the next frame.
    EXPECT_FLOAT_EQ(enemy().health, c.health);
    EXPECT_NEAR(get<Image>("Bar").fillAmount(), c.bar, 1e-5f);
    EXPECT_EQ(object("Bar").activeSelf(), !c.dies);
    EXPECT_EQ(body() != nullptr, c.dies);
    EXPECT_EQ(quest(), c.dies ? 1 : 2);
    frames(1);
    EXPECT_EQ(find("Enemy") != nullptr, !c.dies);
  }
}

TEST_F(EnemyHealth, TheDeathBodyTakesThePlaceAndTurnOfTheEnemyAsAnObjectOfItsOwn) {
  scene();
  enemy().TakeDamage(100);
  // Looked up without running a frame, so the body has to be created within TakeDamage itself.
  GameObject* b = body();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(2, 0, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(b->transform().eulerAngles().y, 90.0f, 1e-3f);
  // Its clip plays slowed, and it goes after its set time (6 s).
  EXPECT_FLOAT_EQ(float(b->getComponent<Animation>()->operator[]("Scorpion_die").speed), 0.3f);
  // Both waits count from this moment, so the second one ends 6.1 s after the death, not 6.1 s
  // after the first wait.
  const double died = now();
  until(died, 5.9);
  EXPECT_NE(body(), nullptr);
  until(died, 6.1);
  EXPECT_EQ(body(), nullptr);
}

// A body left where the player stands slides out from under it when placed,
// and again when the player steps onto it; one far from the player stays put.
TEST_F(EnemyHealth, ADeathBodyNeverLiesInsideThePlayer) {
  // The first player stands about 0.22 m from where the enemy dies, well inside its own 0.5
  // capsule, so the body must move. The second is 5 m away, and there the body must stay exactly
  // on the spot.
  struct Case {
    const char* what;
    Vec3 player;
    bool pushed;
  } cases[] = {{"player on the spot", {2.2f, 0, 3.1f}, true}, {"player well away", {7, 0, 3}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reload(sideObject("Player", "Player", c.player) + R"(,
        { "id": "gm", "name": "GM", "components": [ { "type": "GameManager" }, { "type": "CLProgress" },
          { "type": "TriggerScript" }, { "type": "QuestGame", "fields": { "QID": [ { "Enemies": ["Enemy"] } ] } } ] },
        { "id": "Enemy", "name": "Enemy", "tag": "Enemy", "position": [2, 0, 3], "components": [
          { "type": "HealthBehaviour", "fields": { "GM": "gm", "DeathBody": "prefabs/creatures/scorpion_dead.json" } } ] })");
    frames(1);
    get<HealthBehaviour>("Enemy").TakeDamage(100);
    // Measures across the ground from the middle of the body's keep-clear circle, which is given
    // in the body's own space and so has to be transformed first. It compares with the player's
    // starting place, so it holds good only until the player is moved below.
    auto clear = [&] {
      const Transform& b = body()->transform();
      const Vec3 middle = b.transformPoint(get<KeepClearOfPlayer>("ScorpionDead").center);
      const float reach = get<KeepClearOfPlayer>("ScorpionDead").radius + 0.5f;  // the body's and the capsule's
      return glm::length(Vec2(middle.x - c.player.x, middle.z - c.player.z)) >= reach - 1e-3f;
    };
    ASSERT_NE(body(), nullptr);
    EXPECT_TRUE(clear());
    EXPECT_EQ(glm::distance(body()->transform().position(), Vec3(2, 0, 3)) > 1e-3f, c.pushed);
    // The player walks onto it: it is out from under the player by the end of the frame.
    const Vec3 onto = body()->transform().position();
    object("Player").transform().setPosition(onto);
    frames(1);
    EXPECT_GE(glm::length(Vec2(at("ScorpionDead").x - onto.x, at("ScorpionDead").z - onto.z)), 0.5f);
  }
}

// The enemy remains in the world until the frame ends, so the second hit still reaches it. It must
// not leave another body or lower the quest count again.
TEST_F(EnemyHealth, HitsOnADyingEnemyInTheSameFrameCountOneDeath) {
  scene();
  enemy().TakeDamage(100);
  enemy().TakeDamage(100);
  frames(1);
  int bodies = 0;
  // Walks all objects because a lookup by name yields a single one and would not reveal a second
  // body. Each comparison adds 0 or 1.
  for (GameObject* o : world->objects()) bodies += o->name() == "ScorpionDead";
  EXPECT_EQ(bodies, 1);
  EXPECT_EQ(quest(), 1);
}

TEST_F(EnemyHealth, TheHurtSoundPlaysOnEveryHitWhileSoundIsOn) {
  for (int key : {0, 1}) {
    SCOPED_TRACE(key);
    prefs.setInt("sound", key);
    audio.clearEvents();
    scene();
    enemy().TakeDamage(10);
    enemy().TakeDamage(10);
    EXPECT_EQ(oneShots("hurt"), key == 0 ? 2 : 0);
  }
}

// Each string is the inside of one component's braces. The DestroyItSelf without fields checks its
// default of 3 seconds.
TEST_F(EnemyHealth, ShortLivedObjectsGoAfterTheirTime) {
  struct Case {
    const char* component;
    float seconds;
  } cases[] = {{R"("type": "DeathAnimSpeed", "fields": { "destroytime": 0 })", 0.0f},
               {R"("type": "DeathAnimSpeed", "fields": { "destroytime": 2 })", 2.0f},
               {R"("type": "DestroyItSelf")", 3.0f},
               {R"("type": "DestroyItSelf", "fields": { "Time": 0.5 })", 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    reload(R"({ "name": "Body", "components": [ { )" + std::string(c.component) + " } ] }");
    const double placed = now();
    if (c.seconds > 0.0f) {
      // The removal is bracketed by three frames on either side: with 2 seconds the object must
      // exist at 1.95 and be gone by 2.05.
      until(placed, c.seconds - 0.05);
      EXPECT_NE(find("Body"), nullptr);
      until(placed, c.seconds + 0.05);
    } else {
      frames(1);  // gone at the end of the first frame
    }
    EXPECT_EQ(find("Body"), nullptr);
  }
}

// The player's bite over real terrain: the sweep starts inside the ground's
// reach, which must not stop it from reaching the enemy.
TEST_F(EnemyHealth, ThePlayersBiteOverTerrainHurtsTheEnemy) {
  // The mouth sits at z 0.3 and the near side of the enemy's capsule at 2.7, so the bite has to
  // cross about 2.4 m above flat terrain.
  reload(R"({ "name": "Ground", "position": [-20, 0, -20], "components": [ { "type": "TerrainCollider", "fields": {
        "columns": 41, "rows": 41, "cellSize": 1 } } ] },
      { "id": "gm", "name": "GM", "components": [ { "type": "GameManager" }, { "type": "TriggerScript" },
          { "type": "QuestGame", "fields": { "QID": [ { "Enemies": ["Enemy"] } ] } } ] },
      { "name": "Biter", "tag": "Player", "components": [
        { "type": "CharacterController", "fields": { "center": [0, 1, 0] } },
        { "type": "AttackBehaviour", "fields": { "raypoint": "mouth", "attackDamage": 25, "attackwait": 0.5 } } ],
        "children": [ { "id": "mouth", "name": "Mouth", "position": [0, 1, 0.3] } ] },
      { "id": "Enemy", "name": "Enemy", "tag": "Enemy", "position": [0, 0, 3.2], "components": [
        { "type": "CharacterController", "fields": { "center": [0, 0.6, 0], "radius": 0.5, "height": 1.2 } },
        { "type": "HealthBehaviour", "fields": { "GM": "gm" } } ] })");
  frames(2);
  get<GameManager>("GM").ShowInfoBox();
  get<GameManager>("GM").InfoOK();  // the player has control
  input().tapButton("Fire1");
  frames(1);
  EXPECT_FLOAT_EQ(get<HealthBehaviour>("Enemy").health, 75.0f);
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

// The enemy template as a level places it: it closes in over the terrain,
// bites, and its death completes a one-enemy level.
TEST_F(EnemyHealth, ThePlacedScorpionTemplateChasesBitesAndItsDeathWinsTheLevel) {
  prefs.setInt("Level", 0);
  // The quest lists the scorpion by its id, in lower case, while the checks below look it up by
  // the name its template gives it.
  reload(R"({ "name": "Ground", "position": [-20, 0, -20], "components": [ { "type": "TerrainCollider", "fields": {
        "columns": 41, "rows": 41, "cellSize": 1 } } ] },
      { "id": "gm", "name": "GM", "components": [ { "type": "GameManager" }, { "type": "CLProgress" },
          { "type": "TriggerScript" }, { "type": "QuestGame", "fields": { "QID": [ { "Enemies": ["scorpion"] } ] } } ] },
      )" + sideObject("Player", "Player", {0, 0, 0}) + R"(,
      { "id": "scorpion", "prefab": "prefabs/creatures/scorpion.json", "position": [0, 0, 10], "components": [
        { "type": "PlayerFind", "fields": { "Player": "Player" } },
        { "type": "HealthBehaviour", "fields": { "GM": "gm" } } ] })");
  get<GameManager>("GM").InfoOK();
  // At 4 units a second it should be near z 6 after this second, so the limit of 8 leaves room for
  // a slow start.
  frames(60);
  EXPECT_LT(glm::distance(at("Scorpion"), Vec3(0)), 8.0f);  // 4 units a second
  // Closing from 10 to the attack distance of 2 takes about two seconds of the four in all. The
  // rest leaves time for a bite to wind up and land.
  frames(180);
  EXPECT_LE(glm::distance(at("Scorpion"), Vec3(0)), 2.05f);
  EXPECT_LT(get<PlayerHealthBehaviour>("Player").health, 100.0f);
  EXPECT_NEAR(at("Scorpion").y, 0.0f, 0.1f);

  get<HealthBehaviour>("Scorpion").TakeDamage(100);
  frames(1);
  EXPECT_EQ(find("Scorpion"), nullptr);
  EXPECT_NE(find("ScorpionDead"), nullptr);
  // The win is not expected in the frame of the death: the stored level has 4.1 s to move from 0
  // to 1.
  until(now(), 4.1);
  EXPECT_EQ(prefs.getInt("Level"), 1);
}

// The chicken is not in the quest's list, which holds two bare objects, yet its death lowers the
// count from 2 to 1. A single hit of 25 has to be enough to kill it.
TEST_F(EnemyHealth, AChickenIsPreyThatLeavesABodyForFiveSecondsAndCountsAsADeath) {
  prefs.setInt("Level", 0);
  reload(R"({ "id": "gm", "name": "GM", "components": [ { "type": "GameManager" }, { "type": "CLProgress" },
          { "type": "TriggerScript" }, { "type": "QuestGame", "fields": { "QID": [ { "Enemies": ["a", "b"] } ] } } ] },
      { "id": "a", "name": "A" }, { "id": "b", "name": "B" },
      { "prefab": "prefabs/creatures/chicken.json", "position": [3, 0, 3] })");
  frames(1);
  get<HealthBehaviour>("Chicken").TakeDamage(25);
  frames(1);
  EXPECT_EQ(find("Chicken"), nullptr);
  EXPECT_EQ(get<QuestGame>("GM").value, 1);
  const double died = now();
  until(died, 4.9);
  EXPECT_NE(find("ChickenDead"), nullptr);
  until(died, 5.1);
  EXPECT_EQ(find("ChickenDead"), nullptr);
}

}  // namespace
}  // namespace bt::test
