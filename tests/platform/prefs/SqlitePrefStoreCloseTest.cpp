// A won level whose commit failed (a lock, an I/O error, a full disk) is saved
// whole by the store's closing write, which waits longer for a lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "PrefsTestSupport.h"
#include "SyncShim.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/LogCapture.h"

namespace bt {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path storeFile(const test::TempDir& dir) { return dir / SqlitePrefStore::kFileName; }

// The game's writes for a won level 3 with 1000 coins: the coins held at the
// success panel, then the progress write.
void playAWin(PrefStore& store) {
  store.holdInt("TotalMoney", 1200);
  store.setInts({{"Level", 4}, {"SavedLevel", 4}});
}

void storeTheStart(const test::TempDir& dir) {
  SqlitePrefStore::open(dir.path())->setInts({{"Level", 3}, {"SavedLevel", 3}, {"TotalMoney", 1000}});
}

struct Stored {
  int level, saved, coins;
  [[nodiscard]] bool old() const { return level == 3 && saved == 3 && coins == 1000; }
  [[nodiscard]] bool won() const { return level == 4 && saved == 4 && coins == 1200; }
};
std::ostream& operator<<(std::ostream& os, const Stored& s) {
  return os << "Level " << s.level << ", SavedLevel " << s.saved << ", TotalMoney " << s.coins;
}

Stored readBack(const test::TempDir& dir) {
  test::LogCapture log;
  auto store = SqlitePrefStore::open(dir.path());
  return {store->getInt("Level"), store->getInt("SavedLevel"), store->getInt("TotalMoney")};
}

// Another program's write lock on the store, taken at once and let go after `holdFor`.
class ForeignLock {
 public:
  ForeignLock(const fs::path& file, std::chrono::milliseconds holdFor) {
    sqlite3_open(file.c_str(), &db_);
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    releaser_ = std::thread([this, holdFor] {
      std::this_thread::sleep_for(holdFor);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    });
  }
  ~ForeignLock() {
    releaser_.join();
    sqlite3_close(db_);
  }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;
  [[nodiscard]] bool locked() const { return locked_; }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
  std::thread releaser_;
};

// Ways for the win's commit to fail; each returns what puts it right again.
struct Failure {
  const char* name;
  int writeError;  // 0: a lock held by another connection instead of a failing disk
};
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

const Failure kFailures[] = {{"Locked", 0}, {"IoError", SQLITE_IOERR_WRITE}, {"DiskFull", SQLITE_FULL}};

class PrefsClosingWrite : public ::testing::TestWithParam<Failure> {};

// The coins held for the failed commit are saved at close together with the
// level, in one commit: a kill at any sync of the closing write leaves all old
// or all new.
TEST_P(PrefsClosingWrite, SavesTheFailedWinWholeInOneCommit) {
  test::TempDir dir;
  storeTheStart(dir);
  bool closed = false;
  for (int target = 1; !closed; ++target) {
    SCOPED_TRACE("killed at sync " + std::to_string(target) + " of the closing write");
    ASSERT_LT(target, 100) << "the closing write never finished";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::LogCapture log;
      log.allowAnyErrors();
      test::SyncShim shim;
      bool failing = false;
      int syncs = 0;
      shim.writeError = GetParam().writeError != 0 ? GetParam().writeError : SQLITE_IOERR_WRITE;
      shim.beforeWrite = [&](const std::string&) { return !(failing && GetParam().writeError != 0); };
      shim.beforeSync = [&](const std::string&) {
        if (!failing && ++syncs == target) raise(SIGKILL);
        return true;
      };
      auto store = SqlitePrefStore::open(dir.path(), {.busyTimeout = 0ms});
      failing = true;
      {
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(nullptr, sqlite3_close);
        if (GetParam().writeError == 0) {
          sqlite3* db = nullptr;
          sqlite3_open(storeFile(dir).c_str(), &db);
          other.reset(db);
          if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(3);
        }
        playAWin(*store);
        if (store->saveState().failedSaves != 1 || store->saveState().unsavedKeys != 3) _exit(4);
      }
      failing = false;
      store.reset();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const Stored s = readBack(dir);
    EXPECT_TRUE(s.old() || s.won()) << s;
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the win's commit did not fail as planned";
      EXPECT_TRUE(s.won()) << "the closing write lost part of the win: " << s;
      closed = true;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      storeTheStart(dir);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsClosingWrite, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsClosingWrite, AHeldValueNoWriteCarriedIsNotSaved) {
  test::TempDir dir;
  storeTheStart(dir);
  {
    auto store = SqlitePrefStore::open(dir.path());
    store->holdInt("TotalMoney", 1200);  // a success panel closed before its progress write
  }
  EXPECT_TRUE(readBack(dir).old());
}

TEST(PrefsClosingWrite, WaitsForALockThatOutlastsTheGame) {
  test::TempDir dir;
  storeTheStart(dir);
  test::LogCapture log;
  log.expectError("cannot save");
  auto store = SqlitePrefStore::open(dir.path());
  {
    // Taken from the success panel on and kept well past a save's quarter second.
    ForeignLock lock(storeFile(dir), 2000ms);
    ASSERT_TRUE(lock.locked());
    playAWin(*store);
    EXPECT_EQ(store->saveState().failedSaves, 1);
    store.reset();
  }
  EXPECT_FALSE(log.contains("gave up", LogLevel::Error));
  EXPECT_TRUE(readBack(dir).won()) << readBack(dir);
}

TEST(PrefsClosingWrite, GivesUpAfterItsWaitAndSaysSo) {
  test::TempDir dir;
  storeTheStart(dir);
  test::LogCapture log;
  log.expectError("cannot save");
  log.expectError("gave up");
  auto store = SqlitePrefStore::open(dir.path(), {.closeWait = 300ms});
  {
    ForeignLock lock(storeFile(dir), 1500ms);
    ASSERT_TRUE(lock.locked());
    playAWin(*store);
    store.reset();
    EXPECT_TRUE(log.contains("gave up", LogLevel::Error));
    for (const char* key : {"\"Level\"", "\"SavedLevel\"", "\"TotalMoney\""}) {
      EXPECT_TRUE(log.contains(key, LogLevel::Error)) << key << " missing from the list of what was lost";
    }
  }
  EXPECT_TRUE(readBack(dir).old());
}

}  // namespace
}  // namespace bt
