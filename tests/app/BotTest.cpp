// The bot plays real levels of the game scene headless, from a fresh data
// directory, and the store shows the win.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <optional>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "level/GameManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/TempDir.h"

namespace bt {
namespace {

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

Options botOptions(const std::filesystem::path& dir) {
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.scene = "MainScene";
  o.dataDir = dir.string();
  o.seconds = 400.0;
  return o;
}

// A level is a place to spend a while in, not a sprint past the spawn, and never an ordeal.
constexpr double kShortestLevelSeconds = 45.0;
constexpr double kLongestLevelSeconds = 240.0;

// The bot wins the stored level, taking neither too little nor too much game time.
void playsToAWinInTime(const std::filesystem::path& dir) {
  Game game(botOptions(dir), assets());
  ASSERT_EQ(game.run(), 0);
  const double took = game.world().time().time;
  EXPECT_GE(took, kShortestLevelSeconds);
  EXPECT_LE(took, kLongestLevelSeconds);
}

class BotWins : public ::testing::TestWithParam<int> {};

TEST_P(BotWins, StoredLevelIsWonAndTheStoreShowsIt) {
  const int level = GetParam();
  const test::TempDir temp("bt-bot");
  const auto& dir = temp.path();
  SqlitePrefStore::open(dir)->setInt("Level", level);
  playsToAWinInTime(dir);
  if (::testing::Test::HasFatalFailure()) return;
  auto store = SqlitePrefStore::open(dir);
  EXPECT_EQ(store->getInt("Level"), level + 1);
  EXPECT_EQ(store->getInt("SavedLevel"), level + 1);
  // The win's coins and 50 for each of its stars, the first time they are earned.
  const int stars = store->getInt("stars_" + std::to_string(level));
  EXPECT_TRUE(stars & 1) << "won";
  EXPECT_EQ(store->getInt("TotalMoney"), 200 + 50 * std::popcount(unsigned(stars)));
}

INSTANTIATE_TEST_SUITE_P(Levels, BotWins, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14));

// Free play is won by clearing every den; the win stores level 16 and its coins.
TEST(BotWinsFreePlay, ClearingEveryDenWinsAndStoresLevelSixteen) {
  const test::TempDir temp("bt-bot");
  const auto& dir = temp.path();
  {
    auto store = SqlitePrefStore::open(dir);
    store->setInt("Level", 15);
    store->setInt("mode", 1);
    store->setInt("modelock", 1);
  }
  playsToAWinInTime(dir);
  if (::testing::Test::HasFatalFailure()) return;
  auto store = SqlitePrefStore::open(dir);
  EXPECT_EQ(store->getInt("Level"), 16);
  EXPECT_EQ(store->getInt("TotalMoney"), 200);
  EXPECT_GT(store->getInt("FreeBest"), 0);
  // Each den cleared is kept for its achievement, and the guards bitten to death are counted.
  for (const char* den : {"den_MeadowDen", "den_ForestDen", "den_HillDen"}) EXPECT_EQ(store->getInt(den), 1) << den;
  EXPECT_GE(store->getInt("count_killed_scorpion"), 7);
  EXPECT_GE(store->getInt("count_bites"), store->getInt("count_killed_scorpion"));
}

// The novice plays by sight at a person's pace and still wins the first five
// levels, whatever its hand (the seed). While it plays, it never turns the view
// faster than a person or bites more often.
class NoviceWins : public ::testing::TestWithParam<std::tuple<int, std::uint32_t>> {};

TEST_P(NoviceWins, FirstLevelsAreWonAtAPersonsPace) {
  const auto [level, seed] = GetParam();
  const test::TempDir temp("bt-novice");
  SqlitePrefStore::open(temp.path())->setInt("Level", level);
  Options o = botOptions(temp.path());
  o.bot = "novice";
  o.seed = seed;
  Game game(o, assets());
  float fastestTurn = 0.0f;  // degrees a second
  double lastBite = -1e9, shortestBiteGap = 1e9;
  int bites = 0;
  std::optional<float> lastYaw;
  // Read at the start of each frame: the view and the presses the last frame ended with.
  game.setFrameHook([&](long) {
    World& world = game.world();
    GameManager* gm = GameManager::Instance;
    const double dt = world.time().deltaTime;
    Camera* cam = gm ? gm->MainCamera.get() : nullptr;
    if (!cam || Camera::current(world) != cam || dt <= 0.0) {
      lastYaw.reset();
      return;
    }
    const Vec3 f = cam->transform().forward();
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    if (lastYaw) fastestTurn = std::max(fastestTurn, std::abs(std::remainder(yaw - *lastYaw, 360.0f)) / float(dt));
    lastYaw = yaw;
    if (auto* kit = world.service<InputKit>(); kit && kit->GetButtonDown("Fire1")) {
      const double now = world.time().time;
      shortestBiteGap = std::min(shortestBiteGap, now - lastBite);
      ++bites;
      lastBite = now;
    }
  });
  ASSERT_EQ(game.run(), 0);
  EXPECT_LE(game.world().time().time, kLongestLevelSeconds);
  // Measured, not just never seen: it does turn and, where there are enemies, bite.
  EXPECT_GT(fastestTurn, 90.0f);
  EXPECT_LE(fastestTurn, 180.0f * 1.01f);
  if (level == 1 || level == 3) {
    EXPECT_GT(bites, 0);
  }
  EXPECT_GE(shortestBiteGap, 1.0 / 3.0 - 1e-6);
  EXPECT_EQ(SqlitePrefStore::open(temp.path())->getInt("SavedLevel"), level + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, NoviceWins,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4), ::testing::Values(1u, 2u)));

// From boot, as a person plays: through the menus into the highest open level,
// and on from each win by the success panel's Next. The ads met are closed by
// their close control, and none comes over a panel of the game.
TEST(BotFromBoot, WinsTwoLevelsInARowThroughTheFrontEnd) {
  const test::TempDir temp("bt-boot");
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.levels = 2;
  o.dataDir = temp.path().string();
  o.seconds = 900.0;
  o.traceFile = (temp.path() / "trace.jsonl").string();
  {
    Game game(o, assets());
    ASSERT_EQ(game.run(), 0);
  }
  auto store = SqlitePrefStore::open(temp.path());
  EXPECT_EQ(store->getInt("SavedLevel"), 2);
  EXPECT_EQ(store->getInt("Level"), 2);
  std::ifstream in(o.traceFile);
  std::set<std::string> scenes;
  std::string line;
  while (std::getline(in, line)) {
    const auto j = nlohmann::json::parse(line);
    scenes.insert(j["scene"].get<std::string>());
    const auto vw = j["viewport"][0].get<float>(), vh = j["viewport"][1].get<float>();
    for (const auto& ad : j["ads"]) {
      const bool fullScreen = ad["rect"][2].get<float>() >= vw && ad["rect"][3].get<float>() >= vh;
      if (!fullScreen) continue;
      for (const auto& panel : j["panels"]) {
        EXPECT_TRUE(panel["buttons"].empty()) << "\"" << ad["name"].get<std::string>() << "\" over "
                                              << panel["name"].get<std::string>() << " at " << j["t"].get<double>();
      }
    }
  }
  for (const char* scene : {"splash", "MainMenu", "LevelSelector", "Loading", "MainScene"}) {
    EXPECT_TRUE(scenes.count(scene)) << scene;
  }
}

// Everything that moves or is stored, folded into one number.
std::uint64_t stateHash(World& world, PrefStore& prefs) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (GameObject* o : world.objects()) {
    mix(o->name().data(), o->name().size());
    const bool active = o->activeInHierarchy();
    mix(&active, sizeof active);
    const Vec3 p = o->transform().position();
    const Quat q = o->transform().rotation();
    mix(&p, sizeof p);
    mix(&q, sizeof q);
  }
  for (const char* key : {"Level", "SavedLevel", "TotalMoney"}) {
    const int v = prefs.getInt(key);
    mix(&v, sizeof v);
  }
  const auto frames = world.time().frameCount;
  mix(&frames, sizeof frames);
  return h;
}

std::uint64_t scriptedRunOfLevelZero() {
  const test::TempDir dir("bt-bot");
  const Options o = botOptions(dir.path());
  std::uint64_t hash = 0;
  {
    Game game(o, assets());
    EXPECT_EQ(game.run(), 0);
    hash = stateHash(game.world(), *game.world().service<PrefStore>());
  }
  return hash;
}

TEST(Determinism, ScriptedRunOfLevelZeroEndsInTheSameState) {
  const std::uint64_t first = scriptedRunOfLevelZero();
  const std::uint64_t second = scriptedRunOfLevelZero();
  EXPECT_NE(first, 0u);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace bt
