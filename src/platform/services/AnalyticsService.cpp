#include "platform/services/AnalyticsService.h"

#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/prefs/DataFile.h"

namespace bt {

std::string_view dependencyStatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators.
  return "UnavailableOther";
}

namespace {

// Why the regular file is no log of events this service wrote, judged by its
// end: the last whole lines must each be one event's JSON object.
std::optional<std::string> notAnEventLog(const std::filesystem::path& file) {
  constexpr std::streamoff kTail = 4096;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;  // the append just worked; a read failing now says nothing about the bytes
  const std::streamoff size = in.tellg();
  if (size <= 0) return std::nullopt;
  const std::streamoff from = size > kTail ? size - kTail : 0;
  std::string tail(std::size_t(size - from), '\0');
  in.seekg(from);
  if (!in.read(tail.data(), std::streamsize(tail.size()))) return std::nullopt;
  if (tail.back() != '\n') return "it does not end with a whole line";
  std::size_t start = 0;
  if (from > 0) {
    start = tail.find('\n') + 1;  // the first line may have begun before the tail
    if (start == tail.size() && tail.size() == std::size_t(kTail)) return "its last line is longer than any event";
  }
  while (start < tail.size()) {
    const std::size_t end = tail.find('\n', start);
    const auto line = nlohmann::json::parse(tail.begin() + std::ptrdiff_t(start), tail.begin() + std::ptrdiff_t(end),
                                            nullptr, false);
    if (line.is_discarded() || !line.is_object() || !line.contains("name") || !line["name"].is_string()) {
      return "it holds a line that is no event";
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

AnalyticsService::AnalyticsService(std::filesystem::path dataDir, std::shared_ptr<const Clock> clock)
    : dataDir_(std::move(dataDir)), clock_(std::move(clock)) {
  if (!clock_) clock_ = std::make_shared<SystemClock>();
  if (!dataDir_.empty()) file_ = dataDir_ / kFileName;
}

// The threads use this object's members, so they must end before those are destroyed. Destroying a
// std::thread that is still joinable would also end the program.
AnalyticsService::~AnalyticsService() { waitForChecks(); }

DependencyStatus AnalyticsService::check() const {
  {
    std::lock_guard lock(mutex_);
    if (forced_) return *forced_;
  }
  if (file_.empty()) return DependencyStatus::UnavailablePermission;
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  std::string why;
  if (datafile::appendRegular(file_, {}, why)) {
    std::lock_guard lock(mutex_);  // no event is appended while the file is judged
    const std::optional<std::string> odd = notAnEventLog(file_);
    if (!odd) return DependencyStatus::Available;
    // Events appended to garbage would be lost in it: the garbage goes aside.
    std::string asideWhy;
    if (const auto aside = datafile::setAside(file_, asideWhy)) {
      log::warning(file_.string() + ": " + *odd + "; moved it to " + aside->string());
      if (datafile::appendRegular(file_, {}, why)) return DependencyStatus::Available;
    } else {
      log::warning(file_.string() + ": " + *odd + "; it cannot be moved aside (" + asideWhy + ")");
      return DependencyStatus::Available;
    }
    return DependencyStatus::UnavailablePermission;
  }
  // Something that is no file in its place (a directory, a FIFO) is moved
  // aside, as a damaged store is, and the file starts afresh.
  const auto status = std::filesystem::symlink_status(file_, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    std::string asideWhy;
    if (const auto aside = datafile::setAside(file_, asideWhy)) {
      log::warning(file_.string() + ": " + why + "; moved it to " + aside->string());
      if (datafile::appendRegular(file_, {}, why)) return DependencyStatus::Available;
    }
  }
  return DependencyStatus::UnavailablePermission;
}

void AnalyticsService::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
#ifdef __EMSCRIPTEN__
  // The page has one thread: the check answers at once, on the caller's.
  const DependencyStatus s = check();
  if (done) done(s);
  return;
#endif
  // Held while the thread is added, so a simultaneous waitForChecks() can't see a half-changed
  // list. The callback runs without the mutex and may therefore call logEvent().
  std::lock_guard lock(mutex_);
  checks_.emplace_back([this, done = std::move(done)] {
    const DependencyStatus s = check();
    if (done) done(s);
  });
}

void AnalyticsService::waitForChecks() {
  std::vector<std::thread> running;
  {
    std::lock_guard lock(mutex_);
    // The list is swapped out so the joins happen without the mutex. check() needs it, and joining
    // while holding it would deadlock.
    running.swap(checks_);
  }
  for (auto& t : running) {
    if (t.joinable()) t.join();
  }
}

void AnalyticsService::setForcedStatus(std::optional<DependencyStatus> s) {
  std::lock_guard lock(mutex_);
  forced_ = s;
}

void AnalyticsService::getDefaultInstance() {
  std::lock_guard lock(mutex_);
  // Only appReady() reads this flag; logEvent() writes whether or not it is set.
  appReady_ = true;
}

bool AnalyticsService::appReady() const {
  std::lock_guard lock(mutex_);
  return appReady_;
}

// Invalid UTF-8 in the name is replaced, because the JSON writer would otherwise throw on it.
bool AnalyticsService::logEvent(std::string_view name) {
  const auto now = clock_->now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  // gmtime_r fills the caller's struct, whereas gmtime may share one between threads.
  gmtime_r(&t, &utc);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms < 0 ? ms + 1000 : ms));
  // The name goes through the JSON writer, so quotes or newlines in it can't break the line format.
  const std::string line = nlohmann::json{{"time", stamp}, {"name", std::string(name)}}.dump(
                               -1, ' ', false, nlohmann::json::error_handler_t::replace) +
                           "\n";
  // Taken after the line is built, to keep the locked part short. Appends can't interleave, but
  // two threads may write their lines in a different order from their timestamps.
  std::lock_guard lock(mutex_);
  if (file_.empty()) return false;
  std::string why;
  return datafile::appendRegular(file_, line, why);
}

}  // namespace bt
