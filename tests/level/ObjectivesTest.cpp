#include <gtest/gtest.h>

#include <memory>

#include "level/GameManager.h"
#include "level/Objectives.h"
#include "level/PrefKeys.h"
#include "level/LevelUiWorld.h"
#include "level/Register.h"
#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/scene/WorldKit.h"
#include "platform/ui/UiSystem.h"
#include "support/RecordingPrefStore.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

TEST(Stars, EachObjectivesRule) {
  constexpr float kPar = 80.0f;
  struct Case {
    const char* what;
    LevelRun run;
    float par;
    int want;
  };
  const Case cases[] = {
      {"lost: nothing, however well it went", {false, 1.0f, 10.0f}, kPar, 0},
      {"won unhurt within par: all three", {true, 1.0f, 10.0f}, kPar, stars::kAll},
      {"exactly half health still counts as half", {true, 0.5f, 10.0f}, kPar, stars::kAll},
      {"just under half loses the second", {true, 0.49f, 10.0f}, kPar, stars::Won | stars::Par},
      {"someone at 0 health (a death would have lost the level)", {true, 0.0f, 10.0f}, kPar,
       stars::Won | stars::Par},
      {"exactly on par is within it", {true, 1.0f, kPar}, kPar, stars::kAll},
      {"a moment over par loses the third", {true, 1.0f, kPar + 0.1f}, kPar, stars::Won | stars::Healthy},
      {"no par for the level: the third can't be had", {true, 1.0f, 0.0f}, 0.0f, stars::Won | stars::Healthy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(stars::earned(c.run, c.par), c.want);
  }
}

TEST(Stars, ObjectiveWordsAndCounts) {
  EXPECT_EQ(stars::parText(65.0f), "Win within 1:05");
  EXPECT_EQ(stars::parText(59.2f), "Win within 1:00") << "a par is rounded up, never promised shorter";
  const auto rows = stars::objectives(stars::Won | stars::Par, 90.0f);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].done);
  EXPECT_FALSE(rows[1].done);
  EXPECT_TRUE(rows[2].done);
  EXPECT_EQ(rows[2].name, "Win within 1:30");
  MemoryPrefStore prefs;
  prefs.setInt(stars::key(0), stars::kAll);
  prefs.setInt(stars::key(4), stars::Won);
  prefs.setInt(stars::key(14), 0xff);  // stray bits in a damaged value count as no more than three stars
  EXPECT_EQ(stars::total(prefs), 7);
  EXPECT_EQ(stars::fullLevels(prefs), 2);
}

// The game scene's level control with its objectives beside it.
const char* const kScene = R"({"objects": [
  {"id": "player", "name": "Player", "tag": "Player"},
  {"id": "reward", "name": "Reward", "components": [ {"type": "Text", "fields": {"text": "+200"}} ]},
  {"id": "row0", "name": "Row0", "components": [ {"type": "Text"} ]},
  {"id": "mark0", "name": "Mark0", "components": [ {"type": "Image"} ]},
  {"id": "star0", "name": "Star0", "components": [ {"type": "Image"} ]},
  {"id": "gm", "name": "GameManager", "components": [
    {"type": "GameManager", "fields": {"Player": "player"}},
    {"type": "CLProgress"},
    {"type": "LevelObjectives", "fields": {"ParSeconds": [60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60],
      "InfoRows": ["row0"], "InfoMarks": ["mark0"], "SuccessStars": ["star0"], "RewardText": "reward",
      "Ticked": "tick_box", "Unticked": "tick_box_empty", "StarOn": "star_filled", "StarOff": "star_empty"}} ]}
]})";

struct StarScene : LevelUiWorld {
  explicit StarScene(PrefStore& prefs) : LevelUiWorld(prefs) {
    registerMenuScenes();
    EXPECT_TRUE(world->loadSceneFromText(kScene, "game.json"));
    world->step(1.0 / 60.0);
  }
  GameManager& gm() { return *GameManager::Instance; }
  LevelObjectives& objectives() { return *gm().gameObject().getComponent<LevelObjectives>(); }
  std::string shown(const char* name) {
    return world->findObject(name)->getComponent<Text>() ? world->findObject(name)->getComponent<Text>()->text
                                                          : world->findObject(name)->getComponent<Image>()->sprite.name;
  }
};

TEST(Stars, NewStarsArePaidOnceInTheWinsCommitAndNotAgainAfterARestart) {
  const TempDir dir("bt-stars");
  {
    auto prefs = SqlitePrefStore::open(dir.path());
    prefs->setInts({{keys::Level, 3}, {keys::SavedLevel, 3}, {keys::TotalMoney, 100}});
    StarScene scene(*prefs);
    EXPECT_EQ(scene.shown("Mark0"), "tick_box_empty") << "the task panel before the first win";
    scene.objectives().noteHealth(0.3f);  // someone fell below half
    scene.gm().LevelUP();
    EXPECT_EQ(prefs->getInt(stars::key(3)), stars::Won | stars::Par);
    EXPECT_EQ(prefs->getInt(keys::TotalMoney), 100 + 200 + 2 * 50);
    EXPECT_EQ(scene.shown("Reward"), "+300");
    EXPECT_EQ(scene.shown("Star0"), "star_filled");
    scene.gm().Completepop();  // the success panel's own pass pays nothing more
    EXPECT_EQ(prefs->getInt(keys::TotalMoney), 400);
  }
  {
    // The game closed and started again: the same level won again, this time unhurt.
    auto prefs = SqlitePrefStore::open(dir.path());
    EXPECT_EQ(prefs->getInt(stars::key(3)), stars::Won | stars::Par) << "the stars outlive the run";
    prefs->setInt(keys::Level, 3);
    StarScene scene(*prefs);
    EXPECT_EQ(scene.shown("Mark0"), "tick_box") << "the task panel shows the stored star";
    scene.gm().LevelUP();
    EXPECT_EQ(prefs->getInt(stars::key(3)), stars::kAll);
    EXPECT_EQ(prefs->getInt(keys::TotalMoney), 400 + 200 + 50) << "only the one new star pays";
    EXPECT_EQ(scene.shown("Reward"), "+250");
  }
  {
    auto prefs = SqlitePrefStore::open(dir.path());
    prefs->setInt(keys::Level, 3);
    StarScene scene(*prefs);
    scene.gm().LevelUP();
    EXPECT_EQ(prefs->getInt(keys::TotalMoney), 650 + 200) << "a level with every star pays the win alone";
  }
}

TEST(Stars, TheStarsRideInTheLevelsCommit) {
  RecordingPrefStore store;
  store.setInts({{keys::Level, 5}, {keys::SavedLevel, 5}, {keys::TotalMoney, 0}});
  StarScene scene(store);
  scene.gm().Completepop();  // the success panel first: the stars are held, not yet on the disk
  EXPECT_EQ(store.getInt(stars::key(5)), stars::kAll);
  EXPECT_EQ(store.onDisk().count(stars::key(5)), 0u);
  scene.gm().LevelUP();
  // The family's count of levels won together rides in the same commit.
  EXPECT_EQ(store.commits.back(), (RecordingPrefStore::Commit{{keys::Level, 6},
                                                              {keys::SavedLevel, 6},
                                                              {keys::TotalMoney, 350},
                                                              {keys::FamilyLevelsKeys[0], 1},
                                                              {stars::key(5), 7}}));
}

TEST(Stars, NoStarsInFreeRoam) {
  MemoryPrefStore prefs;
  prefs.setInts({{keys::Level, 15}, {keys::Mode, 1}, {keys::TotalMoney, 0}});
  StarScene scene(prefs);
  EXPECT_EQ(scene.objectives().level(), -1);
  EXPECT_TRUE(scene.objectives().current().empty());
  scene.gm().LevelUP();
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 200);
  EXPECT_FALSE(prefs.hasKey(stars::key(15)));
}

}  // namespace
}  // namespace bt::test
