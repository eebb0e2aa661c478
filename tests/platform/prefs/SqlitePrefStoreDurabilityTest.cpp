/*
 * Forks a writer, kills it at a random moment and compares what it reported through a pipe with
 * what a newly opened store holds. The report follows the store call, so the stored number may be
 * ahead of the reported one by one, but never behind. The parent reads the pipe only after the
 * child is dead, then opens the store itself.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "PrefsTestSupport.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

// Child side: counts "k" up and reports each value only after setInt (or,
// for texts, setText with the number written out) returned.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& dir, int reportFd, bool asText = false) {
  // Has the kernel kill this endless writer if the parent dies first.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  auto store = SqlitePrefStore::open(dir);
  for (int32_t i = 1; i < (1 << 30); ++i) {
    if (asText) {
      store->setText("k", "name " + std::to_string(i));
    } else {
      store->setInt("k", i);
    }
    const char* p = reinterpret_cast<const char*>(&i);
    size_t left = sizeof i;
    // A write may take only part of the bytes. When the pipe is full it blocks, and the child
    // waits here for its kill.
    while (left > 0) {
      const ssize_t n = ::write(reportFd, p, left);
      if (n <= 0) _exit(3);
      p += n;
      left -= size_t(n);
    }
  }
  _exit(0);
}

// The last value the child reported complete, 0 when none.
int32_t lastReported(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
  // Rounds down, so a cut-off tail is ignored: 10 bytes give 2 whole values, and the last one is
  // read at offset 4.
  const size_t whole = bytes.size() / sizeof(int32_t);
  int32_t last = 0;
  if (whole > 0) std::memcpy(&last, bytes.data() + (whole - 1) * sizeof(int32_t), sizeof last);
  return last;
}

class PrefsDurability : public ::testing::TestWithParam<bool> {};

TEST_P(PrefsDurability, KilledWriterLosesNoReturnedWrite) {
  const bool asText = GetParam();
  constexpr int kTrials = 40;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 20000);

  int trialsWithWrites = 0;
  int32_t mostWrites = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    test::TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeUntilKilled(dir.path(), fds[1], asText);
    }
    ::close(fds[1]);
    // Up to 20 ms, so the kill can fall before the file exists, during its creation or between
    // writes.
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own, status " << status;
    // The read loop ends only when no write end is open: the parent closed its own after the fork,
    // and the child's went with it.
    const int32_t reported = lastReported(fds[0]);
    ::close(fds[0]);

    // A kill at any point, even while the file is being created, must leave a usable store.
    test::LogCapture log;
    auto store = SqlitePrefStore::open(dir.path());
    EXPECT_TRUE(store->isPersistent());
    const std::string text = store->getText("k", "name 0");
    // Cuts off the five characters of "name ", so "name 17" gives 17 and the default gives 0.
    const int32_t stored = asText ? std::stoi(text.substr(5)) : store->getInt("k");
    // Killed between storing 8 and reporting it, the child leaves reported 7 and stored 8, which
    // passes. A stored 6 is a lost write, and 9 cannot occur because it is written only after 8
    // was reported.
    EXPECT_GE(stored, reported) << "a write that had returned was lost";
    EXPECT_LE(stored, reported + 1) << "at most the write in flight may have landed";
    trialsWithWrites += reported > 0;
    mostWrites = std::max(mostWrites, reported);
  }
  RecordProperty("trials_with_writes", trialsWithWrites);
  RecordProperty("most_writes_before_kill", mostWrites);
  EXPECT_GT(trialsWithWrites, 0) << "no trial got as far as a write; the test proved nothing";
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsDurability, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Texts" : "Integers"; });

}  // namespace
}  // namespace bt
