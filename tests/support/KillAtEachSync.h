#pragma once
// Runs a piece of play in a child process over the real store and kills it at
// its first store sync, then its second, and so on until a run gets through;
// after each run the test sees what the disk kept.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/prefs/SqlitePrefStore.h"
#include "platform/prefs/SyncShim.h"

namespace bt::test {

struct KillAtEachSync {
  // Writes the state the play starts from (also between runs).
  std::function<void(PrefStore&)> reset;
  // The play, in the child; the store closes afterwards as the game's would.
  // False when the play did not go as the test meant (the run then fails).
  std::function<bool(PrefStore&)> play;
  // What the disk kept; finished is false when the run was killed.
  std::function<void(PrefStore&, bool finished)> check;

  // Returns how many kill points were tried.
  int run(const std::filesystem::path& dir) const {
    reset(*SqlitePrefStore::open(dir));
    for (int target = 1;; ++target) {
      SCOPED_TRACE("killed at sync " + std::to_string(target));
      if (target > 200) {
        ADD_FAILURE() << "the play never finished";
        return target - 1;
      }
      const pid_t child = fork();
      if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return target - 1;
      }
      if (child == 0) {
        SyncShim shim;
        int syncs = 0;
        shim.beforeSync = [&](const std::string&) {
          if (++syncs == target) raise(SIGKILL);
          return true;
        };
        auto store = SqlitePrefStore::open(dir);
        const bool played = play(*store);
        const bool saved = store->saveState().failedSaves == 0;
        store.reset();
        _exit(!played ? 3 : saved ? 0 : 2);
      }
      int status = 0;
      if (waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "lost the child";
        return target;
      }
      auto store = SqlitePrefStore::open(dir);
      const bool finished = WIFEXITED(status);
      if (finished) EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a save failed, 3: the play went wrong";
      else EXPECT_TRUE(WIFSIGNALED(status));
      check(*store, finished);
      if (finished) return target - 1;
      reset(*store);
    }
  }
};

}  // namespace bt::test
