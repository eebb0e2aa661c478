/*
 * Checks the achievements from the stored counters up to the line the player reads. Game events
 * raise counters in the preference store; awards::settle compares them with each award's goal,
 * marks the newly reached ones under "award_" plus their key and returns just those. AwardToast
 * does this while the game runs and shows the result. The rules are tried on stores in memory, the
 * restarts on an SQLite store reopened from the same directory, and the toast in small scenes with
 * time stepped by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "level/Awards.h"
#include "level/Journal.h"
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

// Turns the returned pointers into a set of keys, so that comparisons do not depend on the order
// in which awards are listed.
std::set<std::string> keysOf(const std::vector<const awards::Award*>& list) {
  std::set<std::string> out;
  for (const awards::Award* a : list) out.insert(a->key);
  return out;
}

TEST(Awards, AboutThirtyEachWithItsOwnKeyAndAGoal) {
  std::set<std::string> seen;
  for (const awards::Award& a : awards::all()) {
    // Keys must be unique because the mark of an earned award is stored under its key: two sharing
    // one would be earned together.
    EXPECT_TRUE(seen.insert(a.key).second) << a.key << " twice";
    // A goal of 0 would already be met by a fresh store.
    EXPECT_GE(a.goal, 1) << a.key;
    EXPECT_FALSE(a.title.empty());
    EXPECT_TRUE(a.progress) << a.key;
  }
  // A lower bound, so adding an award does not break the test while losing several does.
  EXPECT_GE(seen.size(), 28u);
}

TEST(Awards, WhatEachStateOfTheStoreEarns) {
  // want is the whole set that settle returns, so an award earned by mistake fails a case just as
  // a missing one does.
  struct Case {
    const char* what;
    std::vector<PrefWrite> state;
    std::set<std::string> want;
  };
  const Case cases[] = {
      {"a fresh store: nothing", {}, {}},
      {"one bite", {{keys::BitesLanded, 1}}, {"first_bite"}},
      {"24 scorpions: not yet the 25", {{"count_killed_scorpion", 24}}, {"scorpion_1"}},
      {"25 scorpions", {{"count_killed_scorpion", 25}}, {"scorpion_1", "scorpions_25"}},
      {"chickens count apart from scorpions", {{"count_killed_chicken", 10}}, {"chickens_10"}},
      {"seven levels won", {{keys::SavedLevel, 7}}, {"level_1", "mate", "family"}},
      {"a second skin bought", {{"duck2", 1}}, {"skin_duck2"}},
      {"the seventh day collected", {{keys::CollectedDay, 7}}, {"streak_7"}},
      {"a den cleared", {{"den_ForestDen", 1}}, {"den_ForestDen"}},
      {"every star of five levels",
       {{"stars_0", 7}, {"stars_1", 7}, {"stars_2", 7}, {"stars_3", 7}, {"stars_4", 7}},
       {"star_1", "full_1", "full_5"}},
      {"ten journal entries",
       {{"journal_rabbit", 1}, {"journal_mate", 1}, {"journal_kid", 1}, {"journal_elder", 1},
        {"journal_scorpion", 1}, {"journal_chicken", 1}, {"journal_clearing", 1}, {"journal_home", 1},
        {"journal_pond", 1}, {"journal_cave", 1}},
       {"journal_10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case, since the marks left by one would hide awards expected in the
    // next.
    MemoryPrefStore prefs;
    prefs.setInts(c.state);
    EXPECT_EQ(keysOf(awards::settle(prefs)), c.want);
    // The first call wrote its marks, so a second on the same counters must find nothing new.
    EXPECT_TRUE(awards::settle(prefs).empty()) << "earned once";
  }
}

TEST(Awards, EarnedOnceAcrossRestartsAndKeptWhenTheCountFallsBack) {
  // Each block below is one run of the game: its store closes at the brace, and the next block
  // opens the same directory and sees just what was written to it.
  const TempDir dir("bt-awards");
  {
    auto prefs = SqlitePrefStore::open(dir.path());
    prefs->setInt(keys::CollectedDay, 7);
    EXPECT_EQ(keysOf(awards::settle(*prefs)), std::set<std::string>{"streak_7"});
    // Noted after settle, so this bite and the kill are still unearned when the next block opens
    // the store.
    awards::noteBite(*prefs);
    awards::noteKill(*prefs, "scorpion");  // its commit takes the held bite along
  }
  {
    auto prefs = SqlitePrefStore::open(dir.path());
    EXPECT_EQ(prefs->getInt(keys::BitesLanded), 1) << "the bite rode on the kill's write";
    EXPECT_EQ(prefs->getInt("count_killed_scorpion"), 1);
    // Progress towards streak_7 drops from 7 to 0 here. The award must rest on its stored mark,
    // not on the counter, to stay earned and read 7 / 7.
    prefs->setInt(keys::CollectedDay, 0);  // the reward's week starts again
    EXPECT_EQ(keysOf(awards::settle(*prefs)), (std::set<std::string>{"first_bite", "scorpion_1"}));
    const auto& all = awards::all();
    const auto streak = std::find_if(all.begin(), all.end(), [](const awards::Award& a) { return a.key == "streak_7"; });
    ASSERT_NE(streak, all.end());
    EXPECT_TRUE(awards::earned(*prefs, *streak));
    EXPECT_EQ(awards::progressText(*prefs, *streak), "7 / 7") << "an earned award reads as done";
  }
  {
    auto prefs = SqlitePrefStore::open(dir.path());
    EXPECT_TRUE(awards::settle(*prefs).empty()) << "nothing is earned twice";
    // streak_7 from the first run, first_bite and scorpion_1 from the second.
    EXPECT_EQ(awards::earnedCount(*prefs), 3);
  }
}

// The shop gives its first rabbit on the first visit: owning that one earns
// nothing, each one bought does; an award the given one earned before stays.
TEST(Awards, TheRabbitsBoughtEarnTheirAwardsAndTheGivenOneNothing) {
  struct Case {
    const char* what;
    std::vector<PrefWrite> state;
    std::set<std::string> want;
  };
  // duck1 adds nothing to any result, yet skins_all comes only in the case where the other four
  // are owned too.
  const Case cases[] = {
      {"the first shop visit", {{"duck1", 1}}, {}},
      {"one bought", {{"duck1", 1}, {"duck4", 1}}, {"skin_duck4"}},
      {"every one bought",
       {{"duck1", 1}, {"duck2", 1}, {"duck3", 1}, {"duck4", 1}, {"duck5", 1}},
       {"skin_duck2", "skin_duck3", "skin_duck4", "skin_duck5", "skins_all"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPrefStore prefs;
    prefs.setInts(c.state);
    EXPECT_EQ(keysOf(awards::settle(prefs)), c.want);
    EXPECT_EQ(awards::listed(prefs).size(), awards::all().size()) << "nothing retired was earned here";
  }
  // A store from when the given rabbit earned its award keeps it, listed and counted, and never earns it again.
  MemoryPrefStore old;
  // The mark is written by hand because settle no longer gives this award: the first case above
  // shows that duck1 alone earns nothing.
  old.setInts({{"duck1", 1}, {"award_skin_duck1", 1}});
  EXPECT_TRUE(awards::settle(old).empty());
  EXPECT_EQ(awards::earnedCount(old), 1);
  const auto list = awards::listed(old);
  // A retired award is absent from all() and joins the list, at its end, just for a store that
  // holds its mark.
  ASSERT_EQ(list.size(), awards::all().size() + 1);
  EXPECT_EQ(list.back()->key, "skin_duck1");
  EXPECT_EQ(awards::progressText(old, *list.back()), "1 / 1");
  EXPECT_EQ(old.getInt("award_skin_duck1"), 1);
}

TEST(Awards, ProgressIsCappedAtTheGoal) {
  MemoryPrefStore prefs;
  // settle is not called, so the texts come from the counter alone: 12 of 25 reads as it is, while
  // 12 against a goal of 1 is cut to 1 / 1.
  prefs.setInt("count_killed_scorpion", 12);
  for (const awards::Award& a : awards::all()) {
    if (a.key == "scorpions_25") {
      EXPECT_EQ(awards::progressText(prefs, a), "12 / 25");
    }
    if (a.key == "scorpion_1") {
      EXPECT_EQ(awards::progressText(prefs, a), "1 / 1");
    }
  }
}

TEST(Awards, AKillWithoutAModelCountsNothing) {
  RecordingPrefStore store;
  awards::noteKill(store, "");
  // Looks at the commits and not at a counter, so a write under any key at all would fail.
  EXPECT_TRUE(store.commits.empty());
}

// Places come in order of preference. The first that is clear of goals, taken boxes and the rabbit
// wins; if the rabbit spoils the rest, being clear of the goal counts for more; if no place is
// clear of the goals, the first one stays.
TEST(Awards, TheToastTakesTheFirstPlaceClearOfTheGoalThenOfTheRabbit) {
  const Rect top{0, 0, 100, 20}, bottom{0, 100, 100, 20}, aboveHint{0, 70, 100, 20};
  struct Case {
    const char* what;
    std::vector<Rect> places;
    std::vector<Vec2> goals, rabbit;
    std::vector<Rect> taken;
    Rect want;
  };
  // Traced with the clearance of 10: top covers y 0 to 20, so a goal at -8 is 8 away and blocks
  // it, while one at 45 is 25 away and does not. In the last case aboveHint ends at 90, 6 short of
  // the box at 96, and is still taken: a box has to be missed, not cleared by 10.
  const Case cases[] = {
      {"nothing near", {top, bottom}, {}, {}, {}, top},
      {"the goal under the top", {top, bottom}, {{50, 10}}, {}, {}, bottom},
      {"the goal just over the top, within the clearance", {top, bottom}, {{50, -8}}, {}, {}, bottom},
      {"the goal well clear", {top, bottom}, {{50, 45}}, {}, {}, top},
      {"nowhere clear of the goals: it stays", {top, bottom}, {{50, 10}, {50, 110}}, {}, {}, top},
      {"the rabbit under the bottom: the next", {top, bottom, aboveHint}, {{50, 10}}, {{50, 115}}, {}, aboveHint},
      {"the rabbit everywhere else: the goal wins", {top, bottom}, {{50, 10}}, {{50, 115}}, {}, bottom},
      {"the hint box down there", {top, bottom, aboveHint}, {{50, 10}}, {}, {{0, 96, 100, 30}}, aboveHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clearPlace(c.places, c.goals, c.rabbit, c.taken, 10.0f), c.want);
  }
}

// The toast: one line a new award, a summary for a crowd, gone after its seconds.
const char* const kToastScene = R"({"objects": [
  {"id": "strip", "name": "Strip", "active": false, "children": [
    {"id": "line", "name": "Line", "components": [ {"type": "Text"} ]} ]},
  {"name": "Toast", "components": [ {"type": "AwardToast", "fields": {"Root": "strip", "Title": "line", "Seconds": 3}} ]}
]})";

// OwnPrefs must stay ahead of LevelUiWorld in the base list. Bases are built in that order, and
// the world is handed prefs in its constructor.
struct ToastWorld : ::testing::Test, OwnPrefs, LevelUiWorld {
  ToastWorld() : LevelUiWorld(prefs) {}
  // The true also finds a toast on an inactive object; at(0) throws if the scene has none.
  AwardToast& toast() { return *world->findObjectsOfType<AwardToast>(true).at(0); }
  // findObject passes over inactive objects, so a result means the strip is switched on. The same
  // holds for Line inside it, which can be looked up only while the strip is up.
  bool up() { return world->findObject("Strip") != nullptr; }
};

TEST_F(ToastWorld, ANewAwardShowsItsLineForItsSecondsThenTheNext) {
  ASSERT_TRUE(world->loadSceneFromText(kToastScene, "toast.json"));
  seconds(1.0);
  EXPECT_FALSE(up());
  awards::noteBite(prefs);
  // The toast looks at the store from time to time, not at each write, and 0.6 seconds has to be
  // enough for it to notice.
  seconds(0.6);
  ASSERT_TRUE(up());
  EXPECT_EQ(toast().showing(), "Achievement: First bite");
  EXPECT_EQ(world->findObject("Line")->getComponent<Text>()->text, "Achievement: First bite");
  prefs.setInt("count_killed_chicken", 10);  // earned while the first is up: it waits its turn
  seconds(1.0);
  EXPECT_EQ(toast().showing(), "Achievement: First bite");
  // Now 3.6 seconds after the bite. The first line came up within 0.6 and lasts 3, so its time is
  // over and the next has begun.
  seconds(2.0);
  EXPECT_EQ(toast().showing(), "Achievement: Chicken chaser");
  // The second line had started by 3.6 and so ends by 6.6; this reaches 6.7.
  seconds(3.1);
  EXPECT_FALSE(up());
  EXPECT_EQ(toast().showing(), "");
}

TEST_F(ToastWorld, ACrowdOfAwardsAtOnceIsOneLine) {
  prefs.setInts({{keys::SavedLevel, 15}, {keys::BitesLanded, 1}});
  ASSERT_TRUE(world->loadSceneFromText(kToastScene, "toast.json"));
  // Awards already due when the scene opens are told at once: a tenth of a second is enough here.
  seconds(0.1);
  EXPECT_EQ(toast().showing(), "6 achievements earned");
  // One showing of 3 seconds covers all six; shown one by one they would take 18.
  seconds(3.1);
  EXPECT_FALSE(up());
}

TEST_F(ToastWorld, InALevelTheToastWaitsForThePanelsToClose) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"id": "player", "name": "Player", "tag": "Player"},
    {"id": "info", "name": "Info", "components": [ {"type": "Image"} ]},
    {"id": "gm", "name": "GameManager", "components": [
      {"type": "GameManager", "fields": {"Player": "player", "InfoBox": "info"}} ]},
    {"id": "strip", "name": "Strip", "active": false, "children": [
      {"id": "line", "name": "Line", "components": [ {"type": "Text"} ]} ]},
    {"name": "Toast", "components": [ {"type": "AwardToast", "fields": {"Root": "strip", "Title": "line", "Seconds": 3}} ]}
  ]})", "toast.json"));
  seconds(0.1);
  // Kept as a pointer because findObject would no longer find the panel once it is switched off
  // below.
  GameObject* info = world->findObject("Info");
  ASSERT_NE(info, nullptr);  // the task panel, as the level opens it
  awards::noteBite(prefs);
  seconds(2.0);
  EXPECT_FALSE(up());
  EXPECT_FALSE(prefs.hasKey("award_first_bite")) << "not earned behind the panel: told when play begins";
  info->setActive(false);
  // With the panel closed the waiting bite is settled and shown, within the same 0.6 seconds as
  // outside a level.
  seconds(0.6);
  EXPECT_TRUE(up());
  EXPECT_EQ(toast().showing(), "Achievement: First bite");
  info->setActive(true);  // a pause: the toast hides and keeps its time
  // Longer than the toast's whole 3 seconds, so if its clock ran on during the pause it would not
  // come back afterwards.
  seconds(5.0);
  EXPECT_FALSE(up());
  info->setActive(false);
  seconds(0.1);
  EXPECT_TRUE(up());
  // At most 3 seconds were left when the pause ended, and 0.1 of them has gone, so this uses up
  // the rest.
  seconds(3.0);
  EXPECT_FALSE(up());
}

}  // namespace
}  // namespace bt::test
