// The cache file of a baked mesh, met as whatever the data folder holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/nav/NavCache.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {
namespace fs = std::filesystem;

// One row: `make` puts something (or nothing) at the cache path, and `setAside` says whether
// reading it must move that entry away with a warning.
struct EntryCase {
  const char* what;
  std::function<void(const fs::path&)> make;
  bool setAside;
};

TEST(NavCacheFile, WhatIsNoFileIsSetAsideWithoutBlockingAndABakeTakesItsPlace) {
  // Opening a FIFO for reading normally waits for a writer, so a read that didn't check the file
  // type first would hang here. The empty file is still a regular file: it reads as no data and is
  // overwritten in place.
  const EntryCase cases[] = {
      {"absent", [](const fs::path&) {}, false},
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "x"); }, true},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, true},
      {"an empty file", [](const fs::path& p) { std::ofstream{p}; }, false},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("bt-nav-cache");
    LogCapture logs;
    const fs::path file = dir / "cache" / "nav-1.bin";
    fs::create_directories(file.parent_path());
    c.make(file);
    EXPECT_TRUE(navcache::read(file).empty());
    EXPECT_EQ(logs.contains("moved it to", LogLevel::Warning), c.setAside);
    ASSERT_TRUE(navcache::write(file, {1, 2, 3}));
    EXPECT_EQ(navcache::read(file), (std::vector<std::uint8_t>{1, 2, 3}));
    // A moved entry stays in the same folder, so a set-aside case ends with two entries and the
    // others with one; a leftover temporary would raise the count.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, c.setAside ? 2 : 1) << "the set-aside entry and the new file, no temporary left";
  }
}

TEST(NavCacheFile, AFolderThatCannotHoldTheFileGivesAWarningNotAFailure) {
  TempDir dir("bt-nav-cache");
  LogCapture logs;
  // A regular file named "cache" blocks the parent folder whatever the user's permissions, so the
  // write fails even for root.
  std::ofstream(dir / "cache") << "a file where the folder goes";
  EXPECT_FALSE(navcache::write(dir / "cache" / "nav-1.bin", {1}));
  EXPECT_TRUE(logs.contains("could not store the bake", LogLevel::Warning));
}

// A kill while a bake is written leaves its temporary; the next start removes
// it unless its writer still runs.
TEST(NavCacheFile, StaleTemporariesOfABakeAreRemovedAndALiveWritersKept) {
  TempDir dir("bt-nav-cache");
  LogCapture logs;
  // The child leaves through _exit so that it runs none of the test program's exit handlers. Until
  // waitpid reaps it, its number would still belong to a zombie process.
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);  // a process number no one runs now
  // The parent process stands in for another live writer.
  const std::string me = std::to_string(getpid()), live = std::to_string(getppid()), dead = std::to_string(gone);
  struct Entry {
    std::string name;
    bool stays;
  };
  // Only the first two go. The later names each miss one part of the pattern: the number, digits
  // only, the "nav-" prefix or the ".bin" ending.
  const Entry entries[] = {
      {"nav-0123456789abcdef.bin.tmp-" + dead, false},
      {"nav-0123456789abcdef.bin.tmp-" + me, false},  // an earlier process with this one's number
      {"nav-0123456789abcdef.bin.tmp-" + live, true},
      {"nav-0123456789abcdef.bin", true},
      {"nav-1.bin.tmp-", true},
      {"nav-1.bin.tmp-12x", true},
      {"notes.bin.tmp-" + dead, true},
      {"nav-1.json.tmp-" + dead, true},
  };
  for (const Entry& e : entries) std::ofstream(dir / e.name) << "half a mesh";
  fs::create_directories(dir / ("nav-2.bin.tmp-" + dead));  // not a file: left alone
  EXPECT_EQ(navcache::removeStaleTemporaries(dir.path()), 2);
  for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir / e.name), e.stays) << e.name;
  EXPECT_TRUE(fs::exists(dir / ("nav-2.bin.tmp-" + dead)));
  EXPECT_TRUE(logs.contains("removed 2 temporary file(s)", LogLevel::Info));
  EXPECT_EQ(navcache::removeStaleTemporaries(dir / "absent"), 0);
}

}  // namespace
}  // namespace bt::test
