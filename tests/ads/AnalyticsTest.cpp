/*
 * Checks that analytics events reach a file of JSON lines and that the dependency check reports
 * whether that file can be used. The scene tests set dataDir before build(), then load the scene
 * and step the world, and call waitForChecks() before reading the shared isAnalyticsReady flag or
 * the logs. Other tests build AnalyticsService directly, mostly on a temporary directory, and read
 * what it wrote back through lines().
 */
#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "AdsFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

const char* kAnalyticsScene = R"({"objects": [ {"name": "Analytics", "components": [ {"type": "Analytics"} ]} ]})";

// Parsing throws on a line that is not JSON, so a torn record fails the test instead of being
// skipped. A missing file gives an empty vector, so callers check the size before indexing.
std::vector<nlohmann::json> lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST_F(AdsWorld, DependencyCheckIsAvailableWhenTheEventFileCanBeWritten) {
  TempDir dir("bt-analytics");
  dataDir = dir.path() / "data";  // created by the check
  build();
  load(kAnalyticsScene);
  world->step(0.1);
  services->analytics().waitForChecks();
  EXPECT_TRUE(Analytics::isAnalyticsReady);
  EXPECT_TRUE(services->analytics().appReady());
  EXPECT_TRUE(std::filesystem::exists(dataDir / AnalyticsService::kFileName));
}

struct FailingCase {
  const char* name;
  bool dataDirIsAFile;
  // Left empty, the check's own result stands; otherwise this status is imposed on it.
  std::optional<DependencyStatus> forced;
  const char* status;
};

class FailingDependencies : public AdsWorld, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingDependencies, LogOneErrorPerStartAndLeaveTheFlagFalse) {
  TempDir dir("bt-analytics");
  dataDir = dir.path() / "blocked";
  if (GetParam().dataDirIsAFile) std::ofstream(dataDir) << "not a directory";
  build();
  // Set after build() has made the service and before load(), so that the scene's first check
  // meets it.
  services->analytics().setForcedStatus(GetParam().forced);
  Analytics::isAnalyticsReady = true;  // a stale flag from an earlier start must fall
  logs.expectError("Could not resolve all analytics dependencies: ");
  load(kAnalyticsScene);
  world->step(0.1);
  services->analytics().waitForChecks();
  EXPECT_FALSE(Analytics::isAnalyticsReady);
  // Counts run over the whole test: 1 here and 2 after the second load, so each start adds exactly
  // one error.
  EXPECT_EQ(logs.count("Could not resolve all analytics dependencies: "), 1);
  EXPECT_TRUE(logs.contains(GetParam().status, LogLevel::Error));
  load(kAnalyticsScene);  // the scene again: the check runs again
  world->step(0.1);
  services->analytics().waitForChecks();
  EXPECT_EQ(logs.count("Could not resolve all analytics dependencies: "), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, FailingDependencies,
    ::testing::Values(FailingCase{"UnwritableFile", true, std::nullopt, "UnavailablePermission"},
                      FailingCase{"Missing", false, DependencyStatus::UnavailableMissing, "UnavailableMissing"},
                      FailingCase{"Updating", false, DependencyStatus::UnavailableUpdating, "UnavailableUpdating"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyticsEvents, EachEventIsOneJsonLineWithItsTime) {
  TempDir dir("bt-analytics");
  auto clock = std::make_shared<ManualClock>(tenOClock() + std::chrono::milliseconds(250));
  AnalyticsService service(dir.path(), clock);
  const std::string levelStart = std::string(AnalyticsService::EventLevelStart) + "4";
  const std::string levelUp = std::string(AnalyticsService::EventLevelUp) + "4";
  EXPECT_EQ(levelStart, "level_start4");
  EXPECT_EQ(levelUp, "level_up4");
  ASSERT_TRUE(service.logEvent(levelStart));
  // 61 seconds carries into the minutes: 10:00:00.250 becomes 10:01:01.250, with the milliseconds
  // kept.
  clock->advance(std::chrono::seconds(61));
  ASSERT_TRUE(service.logEvent(levelUp));
  // The quotes and the line break must be escaped in the file; a raw break would split the record
  // and lines() would throw.
  ASSERT_TRUE(service.logEvent("odd \"name\"\nwith a line break"));
  const auto got = lines(service.eventFile());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]["name"], "level_start4");
  EXPECT_EQ(got[0]["time"], "2026-06-01T10:00:00.250Z");
  EXPECT_EQ(got[1]["name"], "level_up4");
  EXPECT_EQ(got[1]["time"], "2026-06-01T10:01:01.250Z");
  EXPECT_EQ(got[2]["name"], "odd \"name\"\nwith a line break");
}

// A log that is not what the service writes would swallow new events: the
// check sets it aside, as other odd data files are, and starts a fresh one.
TEST(AnalyticsEvents, TheCheckSetsAsideALogOfGarbageAndKeepsARealOne) {
  const std::string event = R"({"name":"level_up3","time":"2026-06-01T10:00:00.250Z"})" "\n";
  // An event line is 55 bytes with its break, so the loop stops at 182 lines, 10010 bytes.
  std::string longLog;
  while (longLog.size() < 10000) longLog += event;
  std::string noise(3000, '\0');
  // Computed rather than random, so the bytes are the same on each run; index 0 gives 0 and index
  // 1 gives 0xEF.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 11);
  struct Case {
    const char* what;
    std::string bytes;
    bool setAside;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"two events", event + event, false},
      {"a log longer than the part that is read", longLog, false},
      {"random bytes", noise, true},
      {"random bytes ending in a line break", noise + "\n", true},
      {"events and a torn last line", event + event.substr(0, 20), true},
      {"JSON that is no event", "[1, 2]\n", true},
      {"a long log with garbage at its end", longLog + noise + "\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("bt-analytics");
    LogCapture logs;
    const auto file = dir / AnalyticsService::kFileName;
    std::ofstream(file, std::ios::binary) << c.bytes;
    AnalyticsService service(dir.path(), nullptr);
    std::optional<DependencyStatus> status;
    service.checkAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    service.waitForChecks();
    // An optional still empty compares unequal, so this also fails if the callback never ran.
    // Damaged logs must end as Available too.
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_EQ(logs.contains("moved it to", LogLevel::Warning), c.setAside);
    std::vector<std::filesystem::path> aside;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.path() != file) aside.push_back(e.path());
    }
    ASSERT_EQ(aside.size(), c.setAside ? 1u : 0u);
    if (c.setAside) {
      EXPECT_NE(aside[0].filename().string().find(".damaged-"), std::string::npos);
      EXPECT_EQ(std::filesystem::file_size(aside[0]), c.bytes.size()) << "set aside whole";
    }
    ASSERT_TRUE(service.logEvent("level_start0"));
    const auto got = lines(file);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back()["name"], "level_start0");
    // A kept log has one break per event, so the new event makes the total breaks plus one: 1 for
    // the empty file, 3 for two events, 183 for the long log.
    EXPECT_EQ(got.size(), c.setAside ? 1u : 1u + std::size_t(std::count(c.bytes.begin(), c.bytes.end(), '\n')));
  }
}

TEST(AnalyticsEvents, NoDataDirWritesNothingAndFailsTheCheck) {
  AnalyticsService service({}, nullptr);
  EXPECT_FALSE(service.logEvent("level_start0"));
  std::optional<DependencyStatus> got;
  service.checkAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
  service.waitForChecks();
  EXPECT_EQ(got, DependencyStatus::UnavailablePermission);
}

}  // namespace
}  // namespace bt::test
