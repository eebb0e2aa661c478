#pragma once
// The local analytics service: events are appended, one JSON line each with a
// timestamp, to "analytics_events.jsonl" in the data directory. Nothing is sent.
//
// The dependency check answers on a worker thread (as the phone SDK may); its
// callback must only touch thread-safe state. logEvent may be called from any
// thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/services/Clock.h"

namespace bt {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther
};
std::string_view dependencyStatusName(DependencyStatus s);

class AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics_events.jsonl";
  static constexpr const char* EventLevelStart = "level_start";
  static constexpr const char* EventLevelUp = "level_up";

  // An empty data dir makes the dependency check fail (nowhere to write).
  AnalyticsService(std::filesystem::path dataDir, std::shared_ptr<const Clock> clock);
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // Answers "available" when the event file can be written (creating the
  // directory if needed), UnavailablePermission otherwise.
  void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  // Waits for running checks (tests, shutdown).
  void waitForChecks();
  // Forces the check's answer (tests).
  void setForcedStatus(std::optional<DependencyStatus> s);

  // Sets the service up; true once it was.
  void getDefaultInstance();
  bool appReady() const;

  // Appends {"time": "<UTC ISO 8601>", "name": "<event>"}. False when the file can't be written.
  bool logEvent(std::string_view name);
  const std::filesystem::path& eventFile() const { return file_; }

 private:
  DependencyStatus check() const;
  std::filesystem::path dataDir_;
  std::filesystem::path file_;
  std::shared_ptr<const Clock> clock_;
  mutable std::mutex mutex_;
  std::optional<DependencyStatus> forced_;
  bool appReady_ = false;
  std::vector<std::thread> checks_;
};

}  // namespace bt
