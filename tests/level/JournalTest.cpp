/*
 * Checks the journal from its list of entries up to the watcher that fills it in a running level.
 * The catalogue tests need no world: they walk journal::entries() and keep unlocks and finds as
 * integers in a MemoryPrefStore of their own, so nothing is unlocked at the start. One test reads
 * MainScene.json and the picture files, which have to change together with the catalogue. The last
 * test loads a small scene through LevelUiWorld, answers the task panel, steps time and then reads
 * the unlocks back from the store that was given to the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/GameManager.h"
#include "level/Journal.h"
#include "level/PrefKeys.h"
#include "level/LevelUiWorld.h"
#include "level/Register.h"
#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/scene/WorldKit.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/WorldServices.h"

namespace bt::test {
namespace {

TEST(Journal, TwentyEntriesAtLeastEachWithItsOwnKeyAndLine) {
  std::set<std::string> seen;
  int creatures = 0, places = 0;
  for (const journal::Entry& e : journal::entries()) {
    // insert() reports false for a key already in the set, so a duplicate is named here instead of
    // merely lowering the size checked below.
    EXPECT_TRUE(seen.insert(e.key).second) << e.key << " twice";
    EXPECT_GT(std::string(e.line).size(), 10u) << e.key;
    (e.kind == journal::Kind::Creature ? creatures : places)++;
  }
  EXPECT_GE(seen.size(), 20u);
  EXPECT_GE(creatures, 5);
  EXPECT_GE(places, 10);
}

TEST(Journal, WhichEntryACreatureIs) {
  struct Case {
    const char* model;
    const char* tag;
    const char* want;  // null: none
  };
  const Case cases[] = {
      {"rabbit", "Player", "rabbit"},       {"rabbit", "Ally", "mate"},
      {"rabbit", "", "elder"},              {"rabbit_kid", "Ally", "kid"},
      {"rabbit_kid", "Player", "kid"},      // the kid the player plays in the late levels
      {"scorpion", "Enemy", "scorpion"},    {"chicken", "Enemy", "chicken"},
      {"tree_palm", "", nullptr},           {"rabbit_dead", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + "/" + c.tag);
    const journal::Entry* e = journal::creatureFor(c.model, c.tag);
    if (!c.want) {
      EXPECT_EQ(e, nullptr);
    } else {
      ASSERT_NE(e, nullptr);
      EXPECT_STREQ(e->key, c.want);
    }
  }
}

TEST(Journal, PlacesAreCirclesOrBoxesEdgesIncluded) {
  // The numbers are X, Z and Radius. (15, 20) lies exactly 5 from the centre and counts as inside;
  // (14, 24) is 4 off on both axes, about 5.66 away, so it is outside although a square of the
  // same half size would hold it.
  JournalPlace circle{"pond", 10.0f, 20.0f, 5.0f};
  EXPECT_TRUE(circle.contains(15.0f, 20.0f));
  EXPECT_FALSE(circle.contains(14.0f, 24.0f));
  // With Radius 0 the last two numbers, HalfX and HalfZ, make it a box. (-10, 4) is its very
  // corner and still inside, while z = 4.5 is past HalfZ = 4.
  JournalPlace box{"meadow", 0.0f, 0.0f, 0.0f, 10.0f, 4.0f};
  EXPECT_TRUE(box.contains(-10.0f, 4.0f));
  EXPECT_FALSE(box.contains(0.0f, 4.5f));
}

TEST(Journal, AnUnlockIsKeptAndCountedOnceAndKeysBeyondTheListAreTheirOwn) {
  MemoryPrefStore prefs;
  // unlock() returns true only when the key was still locked, so a caller can tell a new entry
  // from one already known.
  EXPECT_TRUE(journal::unlock(prefs, "scorpion"));
  EXPECT_FALSE(journal::unlock(prefs, "scorpion"));
  EXPECT_EQ(prefs.getInt("journal_scorpion"), 1);
  EXPECT_TRUE(journal::unlock(prefs, "some_find"));  // a later kind of entry unlocks the same way
  EXPECT_TRUE(journal::unlocked(prefs, "some_find"));
  EXPECT_EQ(journal::unlockedCount(prefs), 1) << "only the catalogue's entries are counted";
}

// Free roam's finds: every find's region is a place of the journal and its kind
// an entry, and a kind unlocks with the first of it found anywhere.
TEST(Journal, EveryFindBelongsToAPlaceAndAKindEntry) {
  std::set<std::string> places, kinds;
  for (const journal::Entry& e : journal::entries()) {
    if (e.kind == journal::Kind::Place) places.insert(e.key);
    // A find entry has two names: its key, such as golden_carrot, and the kind it stands for, such
    // as carrot. The finds are counted by kind.
    if (e.kind == journal::Kind::Find) kinds.insert(e.find);
  }
  int regions = 0;
  for (const std::string& p : places) {
    const int n = journal::findsIn(p);
    // A place holds either no finds or a full five. With six such regions that gives the 30 of the
    // total below.
    EXPECT_TRUE(n == 0 || n == 5) << p << " holds " << n;
    regions += n > 0 ? 1 : 0;
  }
  EXPECT_EQ(regions, 6);
  EXPECT_EQ(kinds.size(), 5u);
  int counted = 0;
  for (const std::string& k : kinds) counted += journal::findsOfKind(k);
  // The sum runs only over kinds that have an entry. A find of another kind would be in
  // findsTotal() but not in the sum, and the two would differ.
  EXPECT_EQ(counted, journal::findsTotal()) << "a find of a kind no entry stands for";
  EXPECT_EQ(journal::findsTotal(), 30);
}

// Finds are stored one by one under keys like found_pond_carrot, and everything else is worked out
// from them: counts by region, counts by kind and whether the kind's entry is unlocked. Carrots at
// the pond and the farm give one in each region, two carrots and a total of two, but a single
// unlocked entry.
TEST(Journal, AKindOfFindUnlocksWithTheFirstFoundAndEachRegionCountsItsOwn) {
  struct Case {
    const char* what;
    std::vector<PrefWrite> state;
    std::set<std::string> unlockedFinds;
    int inPond, inFarm, carrots, total;
  };
  const Case cases[] = {
      {"nothing found", {}, {}, 0, 0, 0, 0},
      {"a carrot by the pond", {{"found_pond_carrot", 1}}, {"golden_carrot"}, 1, 0, 1, 1},
      {"carrots in two regions are one entry",
       {{"found_pond_carrot", 1}, {"found_farm_carrot", 1}},
       {"golden_carrot"}, 1, 1, 2, 2},
      {"the farm's egg and nest",
       {{"found_farm_egg", 1}, {"found_farm_nest", 1}},
       {"egg", "old_nest"}, 0, 2, 0, 2},
      {"a key not set to 1 is not found", {{"found_pond_mushroom", 0}}, {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPrefStore prefs;
    prefs.setInts(c.state);
    std::set<std::string> got;
    for (const journal::Entry& e : journal::entries()) {
      if (e.kind == journal::Kind::Find && journal::unlocked(prefs, e.key)) got.insert(e.key);
    }
    EXPECT_EQ(got, c.unlockedFinds);
    EXPECT_EQ(journal::foundIn(prefs, "pond"), c.inPond);
    EXPECT_EQ(journal::foundIn(prefs, "farm"), c.inFarm);
    EXPECT_EQ(journal::foundOfKind(prefs, "carrot"), c.carrots);
    EXPECT_EQ(journal::foundTotal(prefs), c.total);
    EXPECT_EQ(journal::unlockedCount(prefs), int(c.unlockedFinds.size())) << "the entries count as they unlock";
  }
}

// The game scene's places and the catalogue agree, the places cover the whole
// jungle inside the rim wall, and every entry has its picture.
TEST(Journal, TheGameScenesPlacesCoverTheJungleAndEachEntryHasItsPicture) {
  const std::filesystem::path assets = BT_TEST_ASSET_DIR;
  std::ifstream in(assets / "scenes" / "MainScene.json");
  // parse() throws on a file that is missing or not valid JSON, which fails the test here before
  // anything is compared.
  const auto scene = nlohmann::json::parse(in);
  std::vector<JournalPlace> places;
  for (const auto& o : scene["objects"]) {
    for (const auto& c : o.value("components", nlohmann::json::array())) {
      if (c.value("type", "") != "JournalWatch") continue;
      // The scene is const, so operator[] needs the key to be there: a JournalWatch must have its
      // Places, and each place its Key. Only the numbers may be left out.
      for (const auto& p : c["fields"]["Places"]) {
        // Absent sizes become 0, so a circle arrives without half sizes and a box without a
        // radius, the two forms contains() tells apart.
        places.push_back({p["Key"], p.value("X", 0.0f), p.value("Z", 0.0f), p.value("Radius", 0.0f),
                          p.value("HalfX", 0.0f), p.value("HalfZ", 0.0f)});
      }
    }
  }
  ASSERT_FALSE(places.empty());
  std::set<std::string> placeKeys;
  // Several places may share a Key, since the set keeps it once; an entry can thus cover an area
  // made of more than one shape.
  for (const JournalPlace& p : places) placeKeys.insert(p.Key);
  for (const journal::Entry& e : journal::entries()) {
    if (e.kind == journal::Kind::Place) {
      // erase() returns 0 when the key is not there. What is left after the loop are scene places
      // that no entry names.
      EXPECT_TRUE(placeKeys.erase(e.key)) << e.key << " has no place in the scene";
    }
    EXPECT_TRUE(std::filesystem::exists(assets / "ui" / (journal::picture(e) + ".png"))) << e.key;
  }
  // The message is only built when the check fails, so begin() is not dereferenced on an empty
  // set.
  EXPECT_TRUE(placeKeys.empty()) << *placeKeys.begin() << " is no journal entry";
  // A grid of 67 by 67 points. Steps of 6 are exact in float, so the last point really is 198.
  for (float x = -198.0f; x <= 198.0f; x += 6.0f) {
    for (float z = -198.0f; z <= 198.0f; z += 6.0f) {
      const bool inside = std::any_of(places.begin(), places.end(), [&](const JournalPlace& p) { return p.contains(x, z); });
      EXPECT_TRUE(inside) << "(" << x << ", " << z << ") is in no place";
    }
  }
}

// The watcher in a level: the player at the pond's edge, creatures round it at various distances.
const char* const kScene = R"({"objects": [
  {"id": "player", "name": "Player", "tag": "Player", "position": [0, 0, 0], "children": [
    {"name": "Model", "components": [ {"type": "Model", "fields": {"model": "rabbit"}} ]} ]},
  {"name": "NearScorpion", "tag": "Enemy", "position": [0, 0, 19.5], "children": [
    {"name": "Model", "components": [ {"type": "Model", "fields": {"model": "scorpion"}} ]} ]},
  {"name": "FarChicken", "tag": "Enemy", "position": [20.5, 0, 0], "children": [
    {"name": "Model", "components": [ {"type": "Model", "fields": {"model": "chicken"}} ]} ]},
  {"name": "SleepingKid", "tag": "Ally", "active": false, "position": [1, 0, 0],
   "components": [ {"type": "Model", "fields": {"model": "rabbit_kid"}} ]},
  {"id": "gm", "name": "GameManager", "components": [
    {"type": "GameManager", "fields": {"Player": "player"}},
    {"type": "JournalWatch", "fields": {"Places": [
      {"Key": "home", "X": 50, "Z": 0, "Radius": 5},
      {"Key": "pond", "X": 4, "Z": 0, "Radius": 5},
      {"Key": "jungle", "X": 0, "Z": 0, "HalfX": 100, "HalfZ": 100} ]}} ]}
]})";

// The order of the bases matters: OwnPrefs is built before LevelUiWorld takes a reference to its
// store, and is destroyed after it.
struct WatchWorld : ::testing::Test, OwnPrefs, LevelUiWorld {
  WatchWorld() : LevelUiWorld(prefs, registerWorldComponents) { registerMenuScenes(); }
};

TEST_F(WatchWorld, WhatIsNearAndWhereThePlayerStandsUnlockOnceThePlayerHasControl) {
  prefs.setInt(keys::Level, 2);
  ASSERT_TRUE(world->loadSceneFromText(kScene, "game.json"));
  seconds(1.0);
  // A full second passes with the player already inside the pond and near the scorpion, so it is
  // the unanswered panel alone that holds the unlocks back.
  EXPECT_EQ(journal::unlockedCount(prefs), 0) << "nothing before the task panel is answered";
  GameManager::Instance->InfoOK();
  // The player stands at the origin, 4 from the pond's centre with radius 5. The jungle box holds
  // that point too but comes later in the list. The two creatures sit on either side of a 20 m
  // reach, and the kid is only 1 m away but inactive.
  seconds(0.5);
  EXPECT_TRUE(journal::unlocked(prefs, "rabbit")) << "the player's own rabbit";
  EXPECT_TRUE(journal::unlocked(prefs, "scorpion")) << "19.5 m away";
  EXPECT_FALSE(journal::unlocked(prefs, "chicken")) << "20.5 m away";
  EXPECT_FALSE(journal::unlocked(prefs, "kid")) << "switched off: not there to meet";
  EXPECT_TRUE(journal::unlocked(prefs, "pond"));
  EXPECT_FALSE(journal::unlocked(prefs, "jungle")) << "the first place that holds the player is the one";
  EXPECT_FALSE(journal::unlocked(prefs, "home"));
  // One metre from home's centre and 46 from the pond's. The jungle box still holds the player,
  // but home is listed before it.
  GameManager::Instance->Player->setPosition(Vec3(50.0f, 0.0f, 1.0f));
  seconds(0.5);
  EXPECT_TRUE(journal::unlocked(prefs, "home"));
  EXPECT_TRUE(journal::unlocked(prefs, "pond")) << "kept";
}

}  // namespace
}  // namespace bt::test
