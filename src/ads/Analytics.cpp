/*
 * Has the analytics service check its dependencies and publishes the outcome in one atomic flag. A
 * missing service takes the same failure path as a failed check.
 */
#include "ads/Analytics.h"

#include <string>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/services/AnalyticsService.h"

namespace bt {

std::atomic<bool> Analytics::isAnalyticsReady{false};

namespace {
// The service may be null only with a status other than Available, since that branch returns
// before the pointer is used.
void answer(AnalyticsService* service, DependencyStatus status) {
  if (status != DependencyStatus::Available) {
    log::error("Could not resolve all analytics dependencies: " + std::string(dependencyStatusName(status)));
    Analytics::isAnalyticsReady = false;
    return;
  }
  // Runs before the flag turns true, so whoever reads true knows this call has returned.
  service->getDefaultInstance();
  Analytics::isAnalyticsReady = true;
}
}  // namespace

void Analytics::start() {
  AnalyticsService* service = world().service<AnalyticsService>();
  if (!service) {
    answer(nullptr, DependencyStatus::UnavailableMissing);
    return;
  }
  // The service outlives its worker threads (it joins them), so the pointer stays good.
  service->checkAndFixDependenciesAsync([service](DependencyStatus s) { answer(service, s); });
}

}  // namespace bt
