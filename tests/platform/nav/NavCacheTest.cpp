// The cache file of a baked mesh, met as whatever the data folder holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/nav/NavCache.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {
namespace fs = std::filesystem;

// One thing that may sit at the cache path. make creates it there, and setAside says whether
// reading must move it away with a warning.
struct EntryCase {
  const char* what;
  std::function<void(const fs::path&)> make;
  bool setAside;
};

TEST(NavCacheFile, WhatIsNoFileIsSetAsideWithoutBlockingAndABakeTakesItsPlace) {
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
    // Opening a FIFO for reading normally waits for a writer, so a plain open would hang the test
    // here. An empty regular file reads like an absent one and stays where it is.
    EXPECT_TRUE(navcache::read(file).empty());
    EXPECT_EQ(logs.contains("moved it to", LogLevel::Warning), c.setAside);
    // The write must succeed whatever was there before: it fills the freed name or replaces the
    // empty file.
    ASSERT_TRUE(navcache::write(file, {1, 2, 3}));
    EXPECT_EQ(navcache::read(file), (std::vector<std::uint8_t>{1, 2, 3}));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, c.setAside ? 2 : 1) << "the set-aside entry and the new file, no temporary left";
  }
}

TEST(NavCacheFile, AFolderThatCannotHoldTheFileGivesAWarningNotAFailure) {
  TempDir dir("bt-nav-cache");
  LogCapture logs;
  // A regular file named cache makes it impossible to create a folder of that name. The temporary
  // stream closes at the end of the statement, so the file exists before the write.
  std::ofstream(dir / "cache") << "a file where the folder goes";
  EXPECT_FALSE(navcache::write(dir / "cache" / "nav-1.bin", {1}));
  EXPECT_TRUE(logs.contains("could not store the bake", LogLevel::Warning));
}

}  // namespace
}  // namespace bt::test
