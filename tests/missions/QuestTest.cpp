/*
 * Drives the mission counter and two trigger components through scenes written as JSON text and
 * loaded into a fresh world. A test picks a level and an enemy list, reports deaths by calling
 * RemaningEnemies() directly, then reads the "Level" preference, the log or the active flags of
 * objects to see what followed. The second half moves characters into trigger boxes and checks the
 * teleport, camera settings, item switching and pause that result. Level choice travels through
 * the preferences, so the number has to be stored before the scene loads, and effects are read
 * only after frames have run.
 */
#include "level/GameManager.h"
#include "missions/QuestGame.h"
#include "missions/tutorial_enable.h"
#include "platform/camera/FollowCamera.h"
#include "player/PlayerTestSupport.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

// `records` is the QID list; `first` puts QuestGame ahead of GameManager on the object.
std::string questObject(const std::string& records, bool first = false) {
  // The records are spliced in unparsed, so the caller supplies valid JSON objects separated by
  // commas. The comma joining this component to its neighbours moves with it: after it when it
  // leads, before it when it comes last.
  const std::string quest = R"({ "type": "QuestGame", "fields": { "QID": [ )" + records + " ] } }";
  return R"({ "id": "gm", "name": "GM", "components": [ )" + (first ? quest + "," : std::string()) +
         R"({ "type": "GameManager", "fields": { "Player": "player", "MainCamera": "cam", "TutorialCanvas": "tutorial",
           "TutorialPanel": "tutorialPanel" } },
        { "type": "CLProgress" }, { "type": "TriggerScript" } )" + (first ? std::string() : "," + quest) + " ] }";
}

// Puts the separator before each record but the first, because JSON allows no trailing comma. A
// count of 0 gives an empty string, hence an empty QID list.
std::string records(int count, const std::string& record) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? ", " : "") + record;
  return s;
}

struct Quest : GameWorldTest {
  // Tears down the previous world before loading, so one test can call this several times with
  // different levels. References taken from quest() or object() before the call must not be used
  // after it. E1 and E2 start inactive, which lets a test see them being woken.
  void level(int id, const std::string& recordList, bool first = false) {
    prefs.setInt("Level", id);
    world.reset();
    kit.reset();
    services.reset();
    load(questObject(recordList, first) + R"(,
        { "id": "cam", "name": "MainCamera", "components": [ { "type": "Camera" }, { "type": "FollowCamera" } ] },
        { "id": "tutorial", "name": "Tutorials", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Panel0", "active": false }, { "name": "Panel1", "active": false }, { "id": "tutorialPanel", "name": "Panel2", "active": false } ] },
        { "id": "player", "name": "Player", "tag": "Player", "position": [0, 0, -20], "components": [
          { "type": "CharacterController", "fields": { "center": [0, 1, 0] } } ] },
        { "name": "Scorpion", "tag": "Enemy", "position": [0, 0, 20], "components": [
          { "type": "CharacterController", "fields": { "center": [0, 1, 0] } } ] },
        { "id": "e0", "name": "E0" }, { "id": "e1", "name": "E1", "active": false },
        { "id": "e2", "name": "E2", "active": false })");
    frames(1);
  }
  QuestGame& quest() { return get<QuestGame>("GM"); }
  // The success sequence writes the next level four seconds after it starts.
  bool completedWithin4s(int id) {
    // The extra 0.1 s gives the write at four seconds room to land. The comparison is exact: for
    // level 5 only a stored 6 counts, so a preference left at 5 reads as not completed.
    until(now(), 4.1);
    return prefs.getInt("Level") == id + 1;
  }
};

TEST_F(Quest, TheLevelCompletesWhenTheDeathsUseUpItsEnemyList) {
  // The sixteen records are identical within a case, so the outcome depends on the count alone.
  // Two listed and one death leaves 1, which is not enough; two deaths leave 0. An empty list
  // starts at 0 and the first death takes it to -1, which also completes.
  struct Case {
    const char* what;
    int level;
    std::string record;
    int deaths;
    bool completes;
  } cases[] = {
      {"two listed, one death", 0, R"({ "Enemies": ["e0", "e1"] })", 1, false},
      {"two listed, two deaths", 0, R"({ "Enemies": ["e0", "e1"] })", 2, true},
      {"none listed: any first death", 5, R"({ "Enemies": [] })", 1, true},
      {"three listed in level 1, two deaths", 1, R"({ "Enemies": ["e0", "e1", "e2"] })", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    level(c.level, records(16, c.record));
    EXPECT_EQ(quest().LevelID, c.level);
    for (int i = 0; i < c.deaths; ++i) quest().RemaningEnemies();
    EXPECT_EQ(completedWithin4s(c.level), c.completes);
  }
}

TEST_F(Quest, CountsNotYetDoneAreLoggedWithoutASpace) {
  LogCapture log;
  level(0, records(16, R"({ "Enemies": ["e0", "e1", "e2"] })"));
  quest().RemaningEnemies();
  // Three listed less one death leaves 2, and the number follows the text directly. The spelling
  // has to match the logged message.
  EXPECT_TRUE(log.contains("Remaning Enemies2", LogLevel::Info));
}

TEST_F(Quest, InLevelsThreeAndEightTheWaitingEnemyJoinsWhenOneIsLeft) {
  const std::string plain = R"({ "Enemies": ["e0", "e1"] })";
  std::string list;
  // Only record 3 lists a third enemy. If the count came from another record, two deaths would
  // already finish level 3 and the check after them would fail.
  for (int i = 0; i < 16; ++i) {
    list += (i ? ", " : "");
    list += i == 3 ? R"({ "Enemies": ["e0", "e1", "e2"] })" : plain;
  }
  level(3, list);
  quest().RemaningEnemies();
  EXPECT_FALSE(object("E2").activeSelf());
  // The count goes 3, 2, 1 here, and it is the step to 1 that wakes E2.
  quest().RemaningEnemies();
  EXPECT_TRUE(object("E2").activeSelf());
  EXPECT_FALSE(object("E1").activeSelf());  // only index 2 joins in level 3
  EXPECT_FALSE(completedWithin4s(3));
  quest().RemaningEnemies();
  EXPECT_TRUE(completedWithin4s(3));

  // With two listed, the first death already leaves one, so E1 at index 1 is woken this time.
  level(8, records(16, plain));
  quest().RemaningEnemies();
  EXPECT_TRUE(object("E1").activeSelf());
  EXPECT_FALSE(object("E2").activeSelf());
  quest().RemaningEnemies();
  EXPECT_TRUE(completedWithin4s(8));

  // Elsewhere nobody joins.
  level(4, records(16, R"({ "Enemies": ["e0", "e1", "e2"] })"));
  // Two deaths leave one of three, the same count that woke E2 in level 3, so only the level
  // number makes the difference.
  quest().RemaningEnemies();
  quest().RemaningEnemies();
  EXPECT_FALSE(object("E1").activeSelf());
  EXPECT_FALSE(object("E2").activeSelf());
}

TEST_F(Quest, ADeathAfterZeroStartsTheSuccessSequenceAgain) {
  level(2, records(16, R"({ "Enemies": ["e0"] })"));
  quest().RemaningEnemies();
  EXPECT_TRUE(completedWithin4s(2));
  // The first success stored 3. Putting 2 back means the final check can pass only if a second
  // sequence writes the preference again.
  prefs.setInt("Level", 2);
  quest().RemaningEnemies();
  // One listed less two deaths: the count runs below zero and isn't held at 0.
  EXPECT_EQ(quest().value, -1);
  EXPECT_TRUE(completedWithin4s(2));
}

TEST_F(Quest, TheCountComesFromTheFinalLevelIdWhateverTheComponentOrder) {
  std::string list;
  // Record 6 alone has enemies, so a value of 3 shows that it was the one read; a count taken from
  // any other record would be 0.
  for (int i = 0; i < 16; ++i) list += std::string(i ? ", " : "") + (i == 6 ? R"({ "Enemies": ["e0", "e1", "e2"] })" : R"({ "Enemies": [] })");
  for (bool first : {false, true}) {
    SCOPED_TRACE(first ? "QuestGame ahead of GameManager" : "QuestGame after GameManager");
    level(6, list, first);
    EXPECT_EQ(quest().LevelID, 6);
    EXPECT_EQ(quest().value, 3);
  }
}

// ---- cave and tutorial triggers

struct Triggers : Quest {
  // The text in caveFields lands straight after the PosObject entry, so it must be empty or begin
  // with a comma. The cave's trigger box spans x 9 to 11 and z -1 to 1, the tutorial's x -11 to
  // -9, and the characters start outside both.
  void scene(const std::string& caveFields) {
    prefs.setInt("Level", 0);
    world.reset();
    kit.reset();
    services.reset();
    load(questObject(records(16, R"({ "Enemies": [] })")) + R"(,
        { "id": "cam", "name": "MainCamera", "components": [ { "type": "Camera" }, { "type": "FollowCamera" } ] },
        { "id": "tutorial", "name": "Tutorials", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Panel0", "active": false }, { "name": "Panel1", "active": false }, { "id": "tutorialPanel", "name": "Panel2", "active": false } ] },
        { "id": "player", "name": "Player", "tag": "Player", "position": [0, 0, -20], "components": [
          { "type": "CharacterController", "fields": { "center": [0, 1, 0] } } ] },
        { "name": "Scorpion", "tag": "Enemy", "position": [0, 0, 20], "components": [
          { "type": "CharacterController", "fields": { "center": [0, 1, 0] } } ] },
        { "name": "Mate", "tag": "Ally", "position": [5, 0, 20], "components": [
          { "type": "CharacterController", "fields": { "center": [0, 1, 0] } } ] },
        { "id": "inside", "name": "Inside", "position": [30, 0, -30], "rotation": [0, 90, 0] },
        { "id": "a", "name": "A" }, { "id": "b", "name": "B" }, { "id": "c", "name": "C", "active": false },
        { "name": "CaveMouth", "position": [10, 1, 0], "components": [
          { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [2, 2, 2] } },
          { "type": "IntoCave", "fields": { "GM": "gm", "PosObject": "inside" )" + caveFields + R"( } } ] },
        { "name": "TutorialSpot", "position": [-10, 1, 0], "components": [
          { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [2, 2, 2] } },
          { "type": "tutorial_enable" } ] })");
    frames(2);
  }
  // Jumps straight to the spot without crossing the ground between, then runs a frame so that the
  // trigger can notice the change.
  void walk(const std::string& who, Vec3 to) {
    object(who).transform().setPosition(to);
    frames(1);
  }
  FollowCamera& follow() { return get<FollowCamera>("MainCamera"); }
  bool on(const std::string& name) { return object(name).activeSelf(); }
};

TEST_F(Triggers, ThePlayerEnteringTheCaveArrivesInsideWithTheCloseCameraAndSwitchedItems) {
  scene(R"(, "OffItems": ["a", "b"], "OnItems": ["c"])");
  // An enemy and an ally go in and out first. Items and camera distance must be untouched
  // afterwards, so the changes below can only come from the player.
  for (const char* other : {"Scorpion", "Mate"}) {
    walk(other, {10, 0, 0});
    walk(other, {0, 0, 20});
  }
  EXPECT_TRUE(on("A"));
  EXPECT_FLOAT_EQ(follow().distance, 8.0f);

  walk("Player", {10, 0, 0});
  EXPECT_NEAR(glm::distance(object("Player").transform().position(), Vec3(30, 0, -30)), 0.0f, 1e-4f);
  EXPECT_NEAR(object("Player").transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_FLOAT_EQ(follow().distance, 6.0f);
  EXPECT_FLOAT_EQ(follow().targetHeight, 2.0f);
  EXPECT_FLOAT_EQ(follow().minVerticalAngle, 0.0f);
  EXPECT_FLOAT_EQ(follow().maxVerticalAngle, 10.0f);
  EXPECT_FALSE(on("A"));
  EXPECT_FALSE(on("B"));
  EXPECT_TRUE(on("C"));

  // Every entry acts again.
  object("A").setActive(true);
  frames(1);  // out of the mouth, at the arrival point
  walk("Player", {10, 0, 0});
  EXPECT_FALSE(on("A"));
}

TEST_F(Triggers, ACaveListWhoseFirstEntryIsEmptyIsSkippedWhole) {
  // The two lists hold their gap at opposite ends. A null in front leaves "a" untouched although
  // it is a valid entry, while a null at the back doesn't stop "c" from being switched on.
  scene(R"(, "OffItems": [null, "a"], "OnItems": ["c", null])");
  walk("Player", {10, 0, 0});
  EXPECT_TRUE(on("A"));
  EXPECT_TRUE(on("C"));
}

TEST_F(Triggers, TheTutorialSpotOpensItsPanelOnceForThePlayerAndPauses) {
  scene("");
  walk("Scorpion", {-10, 0, 0});
  EXPECT_FALSE(on("Panel2"));
  EXPECT_FLOAT_EQ(world->timeScale(), 1.0f);

  walk("Player", {-10, 0, 0});
  EXPECT_TRUE(on("Panel2"));
  EXPECT_FALSE(on("Panel0"));
  EXPECT_FLOAT_EQ(world->timeScale(), 0.0f);
  // The component switches itself off after opening the panel, which is what keeps the later visit
  // quiet.
  EXPECT_FALSE(get<tutorial_enable>("TutorialSpot").enabled());

  // Closed again, the spot stays quiet on a second visit.
  object("Panel2").setActive(false);
  // Time is set running again so that a second pause would show up as a scale of 0 at the end.
  world->setTimeScale(1.0f);
  // Stepping out first makes the next move a real new entry rather than a continued stay in the
  // box.
  walk("Player", {0, 0, -20});
  walk("Player", {-10, 0, 0});
  EXPECT_FALSE(on("Panel2"));
  EXPECT_FLOAT_EQ(world->timeScale(), 1.0f);
}

}  // namespace
}  // namespace bt::test
