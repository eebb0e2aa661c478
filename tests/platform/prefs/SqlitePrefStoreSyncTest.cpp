// The store against the two ways a save is cut short: the game killed at any
// sync of the write-ahead log, and the machine losing power, which keeps only
// what was synced.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "PrefsTestSupport.h"
#include "SyncShim.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

// The game's writes for a won level 3 with 1000 coins: the coins held at the
// success panel, then the progress write (see the game's level control).
void playAWin(PrefStore& store) {
  store.holdInt("TotalMoney", 1200);
  store.setInts({{"Level", 4}, {"SavedLevel", 4}});
}

TEST(PrefsKillAtEachSync, AWonLevelIsAllOldOrAllNew) {
  test::TempDir dir;
  SqlitePrefStore::open(dir.path())->setInts({{"Level", 3}, {"SavedLevel", 3}, {"TotalMoney", 1000}});
  int killedAt = 0;
  for (int target = 1;; ++target) {
    SCOPED_TRACE("killed at sync " + std::to_string(target));
    ASSERT_LT(target, 100) << "the win never finished";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::SyncShim shim;
      int syncs = 0;
      shim.beforeSync = [&](const std::string&) {
        if (++syncs == target) raise(SIGKILL);
        return true;
      };
      auto store = SqlitePrefStore::open(dir.path());
      playAWin(*store);
      _exit(store->saveState().failedSaves == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    test::LogCapture log;
    auto store = SqlitePrefStore::open(dir.path());
    const int level = store->getInt("Level"), saved = store->getInt("SavedLevel"), coins = store->getInt("TotalMoney");
    const bool old = level == 3 && saved == 3 && coins == 1000;
    const bool won = level == 4 && saved == 4 && coins == 1200;
    EXPECT_TRUE(old || won) << "Level " << level << ", SavedLevel " << saved << ", TotalMoney " << coins;
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_TRUE(won) << "a finished win must be stored";
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    killedAt = target;
    // Back to the start for the next kill point.
    store->setInts({{"Level", 3}, {"SavedLevel", 3}, {"TotalMoney", 1000}});
  }
  RecordProperty("kill_points", killedAt);
  EXPECT_GT(killedAt, 0) << "the win made no sync at all: nothing was tested";
}

// Counts "k" up and cuts the power at the cutAt-th write the store makes;
// returns how many writes were lost (values that had returned but are gone).
int lostAfterPowerCut(bool syncEachCommit, int cutAt) {
  test::TempDir dir;
  int reported = 0;
  {
    test::SyncShim shim;
    int writes = 0;
    bool off = false;
    shim.beforeWrite = [&](const std::string&) { return !(off = off || ++writes >= cutAt); };
    shim.beforeSync = [&](const std::string&) { return !off; };
    test::LogCapture log;
    log.allowAnyErrors();  // writes fail once the power is off
    auto store = SqlitePrefStore::open(dir.path(), {.syncEachCommit = syncEachCommit});
    for (int i = 1; i <= 200 && !off; ++i) {
      store->setInt("k", i);
      if (store->saveState().failedSaves == 0) reported = i;
    }
    store.reset();
    shim.powerCut();
  }
  test::LogCapture log;
  log.allowAnyErrors();
  auto store = SqlitePrefStore::open(dir.path());
  const int stored = store->getInt("k");
  return stored >= reported ? 0 : reported - stored;
}

TEST(PrefsPowerCut, EveryReturnedWriteIsThereAfterThePowerComesBack) {
  for (int cutAt : {3, 10, 25, 60, 150, 400}) {
    SCOPED_TRACE("power cut at write " + std::to_string(cutAt));
    EXPECT_EQ(lostAfterPowerCut(true, cutAt), 0);
  }
}

// The same test proves something: without the syncs the store loses writes it
// had reported done (a kill alone would not show it, the kernel keeps them).
TEST(PrefsPowerCut, WithoutSyncsWritesAreLost) {
  int lost = 0;
  for (int cutAt : {10, 60, 150, 400}) lost += lostAfterPowerCut(false, cutAt);
  EXPECT_GT(lost, 0);
}

}  // namespace
}  // namespace bt
