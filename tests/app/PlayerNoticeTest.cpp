// The player is told once when progress could not be saved, and each time a
// link could not be opened.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "app/ServiceOverlay.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/system/LinkOpener.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

// Drives PlayerNotices with times passed to update by hand, so no test waits on a clock; the text
// returned is what the player would see at that time. The tests put a store into a World as a
// service, bring it into a working or failing state, and compare the notice. Here a real SQLite
// store is made to fail by a second connection, and links fail through a recording opener.
TEST(PlayerNotices, AFailedSaveIsToldOnceAndAFailedLinkEachTime) {
  TempDir dir("bt-notices");
  LogCapture logs;
  logs.expectError("cannot save");
  TypeRegistry types;
  World world(WorldSettings{{}, &types});
  // With no busy timeout a write that meets a lock fails at once instead of waiting for it.
  auto store = SqlitePrefStore::open(dir.path(), {.busyTimeout = std::chrono::milliseconds(0)});
  RecordingLinkOpener links;
  world.setService<PrefStore>(store.get());
  world.setService<LinkOpener>(&links);
  PlayerNotices notices;

  store->setInt("Level", 1);
  EXPECT_EQ(notices.update(world, 0.0), "") << "nothing to tell while saves work";

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / SqlitePrefStore::kFileName).c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock without writing anything, so the store's next save
  // fails while this transaction is open.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->setInt("Level", 2);
  EXPECT_EQ(notices.update(world, 1.0), PlayerNotices::kSaveFailed);
  // The notice stands up to, but not including, its start plus kShowSeconds: if that were 5, it
  // would show at 5.9 and be gone at 6.0.
  EXPECT_EQ(notices.update(world, 1.0 + PlayerNotices::kShowSeconds - 0.1), PlayerNotices::kSaveFailed);
  EXPECT_EQ(notices.update(world, 1.0 + PlayerNotices::kShowSeconds), "");
  // The lock is still held, so this save fails as well, yet no second notice may come.
  store->setInt("Level", 3);
  EXPECT_EQ(notices.update(world, 10.0), "") << "told once a run";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  links.failed = {"market://details?id=x"};
  EXPECT_EQ(notices.update(world, 20.0), "Could not open market://details?id=x");
  EXPECT_EQ(notices.update(world, 20.0 + PlayerNotices::kShowSeconds), "");
  // A second failure is told again, unlike a second failed save.
  links.failed = {"https://example.org"};
  EXPECT_EQ(notices.update(world, 30.0), "Could not open https://example.org");
}

TEST(PlayerNotices, AStoreThatCannotPersistIsToldAtOnce) {
  TempDir dir("bt-notices");
  LogCapture logs;
  logs.expectError("cannot create the data directory");
  // The temporary stream closes at the end of this statement, so a plain file is in place before
  // the store tries to make a folder beneath it.
  std::ofstream(dir / "blocker") << "a file where the data folder should be";
  TypeRegistry types;
  World world(WorldSettings{{}, &types});
  auto store = SqlitePrefStore::open(dir / "blocker" / "data");
  world.setService<PrefStore>(store.get());
  PlayerNotices notices;
  // No value has been written: the state of the store alone must raise the notice.
  EXPECT_EQ(notices.update(world, 0.0), PlayerNotices::kSaveFailed);
}

// The notice promises a retry only where one comes, and the closing notice
// stays while the store's last write waits.
TEST(PlayerNotices, SayWhatTheStoreWillDo) {
  // Only saveState gives a real answer, set by each case; reads return the caller's default and
  // writes are dropped.
  struct Store final : PrefStore {
    PrefSaveState state;
    using PrefStore::setInts;
    int32_t getInt(std::string_view, int32_t d) override { return d; }
    void setInt(std::string_view, int32_t) override {}
    void setInts(std::span<const PrefWrite>) override {}
    void holdInt(std::string_view, int32_t) override {}
    bool hasKey(std::string_view) override { return false; }
    std::string getText(std::string_view, std::string_view d) override { return std::string(d); }
    void setText(std::string_view, std::string_view) override {}
    void deleteAll() override {}
    [[nodiscard]] PrefSaveState saveState() const override { return state; }
  };
  struct Case {
    const char* name;
    PrefSaveState state;
    const char* notice;
  };
  // The last two rows differ only in the second flag: true gives the save-failed notice, false the
  // one for the whole run.
  const Case cases[] = {
      {"SavesWork", {true, true, 0, 0}, ""},
      {"ASaveFailed", {true, true, 1, 2}, PlayerNotices::kSaveFailed},
      {"ClosedButRetrying", {false, true, 0, 0}, PlayerNotices::kSaveFailed},
      {"ClosedForTheRun", {false, false, 0, 0}, PlayerNotices::kNotSavedThisRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeRegistry types;
    // Each case gets its own world and notices, because a notice told once would otherwise stay
    // silent in the next case.
    World world(WorldSettings{{}, &types});
    Store store;
    store.state = c.state;
    world.setService<PrefStore>(&store);
    PlayerNotices notices;
    EXPECT_EQ(notices.update(world, 0.0), c.notice);
    // The closing notice must replace whatever the case showed before, even where saves work and
    // nothing had been shown.
    notices.showClosing();
    EXPECT_EQ(notices.update(world, 100.0), PlayerNotices::kSavingAtClose);
  }
}

}  // namespace
}  // namespace bt::test
