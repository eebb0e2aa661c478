/*
 * Checks the analytics service twice over: inside a loaded scene, where its dependency check
 * drives a global ready flag, and on its own, where events go to a file. The scene tests build the
 * services, load a scene with one Analytics component, step the world once and then wait for the
 * check before they read any result. The parameterised cases make that check fail and count the
 * logged errors. The event tests read the written file back as JSON, one object per line.
 */
#include <fstream>

#include <nlohmann/json.hpp>

#include "AdsFixture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

const char* kAnalyticsScene = R"({"objects": [ {"name": "Analytics", "components": [ {"type": "Analytics"} ]} ]})";

// Each line is parsed on its own, and a line that is not complete JSON makes parse throw and fails
// the calling test.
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
  // The check may still be running after the step, so the flag, the service state and the file are
  // read only after this wait.
  services->analytics().waitForChecks();
  EXPECT_TRUE(Analytics::isAnalyticsReady);
  EXPECT_TRUE(services->analytics().appReady());
  EXPECT_TRUE(std::filesystem::exists(dataDir / AnalyticsService::kFileName));
}

// With no forced status the failure has to come from the check itself, so that case puts a regular
// file where the data folder belongs. The other two leave the path free and force the status.
struct FailingCase {
  const char* name;
  bool dataDirIsAFile;
  std::optional<DependencyStatus> forced;
  const char* status;
};

class FailingDependencies : public AdsWorld, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingDependencies, LogOneErrorPerStartAndLeaveTheFlagFalse) {
  TempDir dir("bt-analytics");
  dataDir = dir.path() / "blocked";
  if (GetParam().dataDirIsAFile) std::ofstream(dataDir) << "not a directory";
  build();
  services->analytics().setForcedStatus(GetParam().forced);
  Analytics::isAnalyticsReady = true;  // a stale flag from an earlier start must fall
  logs.expectError("Could not resolve all analytics dependencies: ");
  load(kAnalyticsScene);
  world->step(0.1);
  services->analytics().waitForChecks();
  EXPECT_FALSE(Analytics::isAnalyticsReady);
  EXPECT_EQ(logs.count("Could not resolve all analytics dependencies: "), 1);
  EXPECT_TRUE(logs.contains(GetParam().status, LogLevel::Error));
  load(kAnalyticsScene);  // the scene again: the check runs again
  world->step(0.1);
  services->analytics().waitForChecks();
  // The log is not cleared between the two loads, so the count goes from 1 to 2.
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
  // The start is 10:00:00.250. After the 61 second advance the second event must read
  // 10:01:01.250, which covers the carry into minutes and the kept milliseconds.
  auto clock = std::make_shared<ManualClock>(tenOClock() + std::chrono::milliseconds(250));
  AnalyticsService service(dir.path(), clock);
  const std::string levelStart = std::string(AnalyticsService::EventLevelStart) + "4";
  const std::string levelUp = std::string(AnalyticsService::EventLevelUp) + "4";
  EXPECT_EQ(levelStart, "level_start4");
  EXPECT_EQ(levelUp, "level_up4");
  ASSERT_TRUE(service.logEvent(levelStart));
  clock->advance(std::chrono::seconds(61));
  ASSERT_TRUE(service.logEvent(levelUp));
  // The quotes and the line break must be escaped in the file. A raw line break would split this
  // event over two lines, and the helper could not parse them.
  ASSERT_TRUE(service.logEvent("odd \"name\"\nwith a line break"));
  const auto got = lines(service.eventFile());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]["name"], "level_start4");
  EXPECT_EQ(got[0]["time"], "2026-06-01T10:00:00.250Z");
  EXPECT_EQ(got[1]["name"], "level_up4");
  EXPECT_EQ(got[1]["time"], "2026-06-01T10:01:01.250Z");
  EXPECT_EQ(got[2]["name"], "odd \"name\"\nwith a line break");
}

TEST(AnalyticsEvents, NoDataDirWritesNothingAndFailsTheCheck) {
  AnalyticsService service({}, nullptr);
  EXPECT_FALSE(service.logEvent("level_start0"));
  std::optional<DependencyStatus> got;
  // The callback writes to a local by reference, so the wait must come before the comparison and
  // before the local goes out of scope.
  service.checkAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
  service.waitForChecks();
  EXPECT_EQ(got, DependencyStatus::UnavailablePermission);
}

}  // namespace
}  // namespace bt::test
