// The game started on a data folder that holds something odd where its files
// belong: it must reach the menu, report what it found, and lose no value.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/Game.h"
#include "platform/core/World.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt {
namespace {
namespace fs = std::filesystem;

fs::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

// Opening a FIFO to read normally blocks until a writer appears, so a careless open would hang the
// game instead of failing. The ASSERT leaves only this helper; the calling test goes on with the
// failure recorded.
void fifo(const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p; }
// The file inside matters: a plain remove succeeds on an empty folder but fails on one with
// contents.
void folder(const fs::path& p) {
  fs::create_directories(p / "inside");
  std::ofstream(p / "inside" / "x") << "x";
}
void text(const fs::path& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; }

// One oddity to plant. The test calls make after the store has its values and before the game
// starts.
struct OddCase {
  const char* name;
  std::function<void(const fs::path& dir)> make;
  bool lockStore = false;  // another process holds the store's write lock for the first seconds
};

// GoogleTest finds this overload by its argument's type and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const OddCase& c, std::ostream* os) { *os << c.name; }

// The last entry is a link that points to itself: it exists as a link, yet following it fails.
const OddCase kCases[] = {
    {"ConsentFileIsAFolder", [](const fs::path& d) { folder(d / "consent_state.json"); }},
    {"ConsentFileIsAFifo", [](const fs::path& d) { fifo(d / "consent_state.json"); }},
    {"ConsentFileIsGarbage", [](const fs::path& d) { text(d / "consent_state.json", "\x01\xff{{{"); }},
    {"ConsentFileHasTheWrongType", [](const fs::path& d) { text(d / "consent_state.json", R"({"consent": "yes"})"); }},
    {"AnalyticsFileIsAFolder", [](const fs::path& d) { folder(d / "analytics_events.jsonl"); }},
    {"AnalyticsFileIsAFifo", [](const fs::path& d) { fifo(d / "analytics_events.jsonl"); }},
    {"AnalyticsFileIsGarbage", [](const fs::path& d) { text(d / "analytics_events.jsonl", "\x01\xff\x00\x7f{{{"); }},
    {"SettingsFileIsAFifo", [](const fs::path& d) { fifo(d / "local_services.json"); }},
    {"SettingsFileIsAFolder", [](const fs::path& d) { folder(d / "local_services.json"); }},
    {"SettingsFileIsGarbage", [](const fs::path& d) { text(d / "local_services.json", "]]]\x00"); }},
    {"SettingsFileHasTheWrongTypes",
     [](const fs::path& d) { text(d / "local_services.json", R"({"networkReachable": "no", "consentStatus": 7})"); }},
    {"CacheIsAFile", [](const fs::path& d) { text(d / "cache", "not a folder"); }},
    {"StoreIsLocked", [](const fs::path&) {}, true},
    {"StoreLogIsAFolder", [](const fs::path& d) { folder(d / "prefs.sqlite3-wal"); }},
    {"StoreLogIsAFifo", [](const fs::path& d) { fifo(d / "prefs.sqlite3-wal"); }},
    {"StoreIndexIsAFolder", [](const fs::path& d) { folder(d / "prefs.sqlite3-shm"); }},
    {"StoreIndexIsALoop", [](const fs::path& d) { fs::create_symlink("prefs.sqlite3-shm", d / "prefs.sqlite3-shm"); }},
};

class OddDataFolder : public ::testing::TestWithParam<OddCase> {};

// Saves known values, plants the oddity, runs the game until its time is up, then reopens the
// store and compares.
TEST_P(OddDataFolder, TheGameReachesTheMenuAndKeepsEveryValue) {
  const test::TempDir temp("bt-data-folder");
  const fs::path& dir = temp.path();
  SqlitePrefStore::open(dir)->setInts({{"Level", 5}, {"SavedLevel", 7}, {"TotalMoney", 1234}});
  GetParam().make(dir);

  sqlite3* other = nullptr;
  if (GetParam().lockStore) {
    ASSERT_EQ(sqlite3_open((dir / SqlitePrefStore::kFileName).c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // statement that needs it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  Options o;
  o.headless = true;
  o.dataDir = dir.string();
  o.seconds = 20.0;
  bool menu = false;
  {
    Game game(o, assets());
    game.setFrameHook([&](long frame) {
      if (frame == 0) return;
      // Once set, the flag stays set, so a later change of scene cannot undo it.
      menu |= game.world().currentScene() == "MainMenu";
      // The menu's first writes met the lock; it goes away while the game runs.
      if (other && menu) {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Clearing the pointer makes the release happen once, and leaves the close after the run
        // only for a game that never reached the menu.
        other = nullptr;
      }
    });
    EXPECT_EQ(game.run(), 0);
  }
  if (other) sqlite3_close(other);
  EXPECT_TRUE(menu) << "the game never reached the menu";

  // Opened after the Game's scope has ended, so writes made during its shutdown count too.
  auto store = SqlitePrefStore::open(dir);
  EXPECT_TRUE(store->isPersistent());
  EXPECT_EQ(store->getInt("Level"), 5);
  EXPECT_EQ(store->getInt("SavedLevel"), 7);
  EXPECT_EQ(store->getInt("TotalMoney"), 1234);
  EXPECT_EQ(store->getInt("loading"), 1) << "the menu's own write was lost";
  // What the game writes itself was set aside and written afresh.
  for (const char* own : {"consent_state.json", "analytics_events.jsonl", "prefs.sqlite3-wal", "prefs.sqlite3-shm"}) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a self-pointing link left in place fails the
    // check below. A missing file passes, as the game need not have written one.
    const auto st = fs::symlink_status(dir / own, ec);
    EXPECT_TRUE(!fs::exists(st) || fs::is_regular_file(st)) << own;
  }
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, OddDataFolder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program takes the store's lock as a win is written and keeps it for
// two seconds, past the game's end: the game's close waits for it and saves
// the whole win.
TEST(StoreAtClose, ALockThatOutlastsTheGameLosesNothing) {
  const test::TempDir temp("bt-data-folder");
  const fs::path& dir = temp.path();
  SqlitePrefStore::open(dir)->setInts({{"Level", 3}, {"SavedLevel", 3}, {"TotalMoney", 1000}});
  Options o;
  o.headless = true;
  o.dataDir = dir.string();
  o.seconds = 8.0;
  sqlite3* other = nullptr;
  std::thread releaser;
  {
    // Declared before the game and so destroyed after it, which keeps the capture in place for
    // errors logged while the game closes.
    test::LogCapture log;
    log.expectError("cannot save");
    Game game(o, assets());
    game.setFrameHook([&](long) {
      // A non-null connection doubles as the mark that the lock was already tried, so the win is
      // written on one frame only.
      if (other || game.world().currentScene() != "MainMenu") return;
      ASSERT_EQ(sqlite3_open((dir / SqlitePrefStore::kFileName).c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
      // The pointer is copied into the thread, which rolls back but leaves closing the connection
      // to the test.
      releaser = std::thread([other] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      });
      PrefStore& prefs = *game.world().service<PrefStore>();
      // Money goes through holdInt and the levels through setInts, both while the lock is held.
      // The final checks want 1200, 4 and 4, so either call losing its value fails the test.
      prefs.holdInt("TotalMoney", 1200);
      prefs.setInts({{"Level", 4}, {"SavedLevel", 4}});
    });
    EXPECT_EQ(game.run(), 0);
  }
  // If the menu never came, releaser holds no thread and join would throw, so the test must leave
  // here first.
  ASSERT_TRUE(other) << "the game never reached the menu";
  // Joining before the close keeps the connection open until the thread's ROLLBACK is done.
  releaser.join();
  sqlite3_close(other);
  auto store = SqlitePrefStore::open(dir);
  EXPECT_EQ(store->getInt("Level"), 4);
  EXPECT_EQ(store->getInt("SavedLevel"), 4);
  EXPECT_EQ(store->getInt("TotalMoney"), 1200);
}

}  // namespace
}  // namespace bt
