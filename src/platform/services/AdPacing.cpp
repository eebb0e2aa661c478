#include "platform/services/AdPacing.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/prefs/PrefStore.h"

namespace bt {

void AdPacing::start(std::shared_ptr<Clock> clock, PrefStore* prefs, std::string winKey) {
  clock_ = std::move(clock);
  prefs_ = prefs;
  winKey_ = std::move(winKey);
  firstRun_ = !prefs_ || !prefs_->hasKey(kRunBeforeKey);
  if (prefs_ && firstRun_) prefs_->setInt(kRunBeforeKey, 1);
  lastAppOpen_.reset();
  winSeen_.reset();
  notice();
  if (prefs_ && prefs_->hasKey(kAppOpenShownKey)) {
    lastAppOpen_ = Clock::TimePoint{std::chrono::minutes{prefs_->getInt(kAppOpenShownKey)}};
  }
}

Clock::TimePoint AdPacing::now() const { return clock_ ? clock_->now() : std::chrono::system_clock::now(); }

bool AdPacing::within(std::optional<Clock::TimePoint> since, double gapSeconds) const {
  if (!since) return false;
  const double passed = std::chrono::duration<double>(now() - *since).count();
  return passed >= 0.0 && passed < gapSeconds;
}

namespace {
std::string amount(double v, const char* unit) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%g %s", v, unit);
  return buf;
}
}  // namespace

bool AdPacing::won() const { return prefs_ && !winKey_.empty() && prefs_->getInt(winKey_) > 0; }

void AdPacing::notice() {
  if (!winSeen_ && won()) winSeen_ = now();
}

std::optional<std::string> AdPacing::interstitialHeldBack(const AdCaps& caps) const {
  if (!caps.beforeFirstWin && !won()) return "frequency cap: none before the player's first win";
  if (!winSeen_) winSeen_ = now();  // a win written since the step last looked
  // The first one too waits a gap of play after the first win (or this run's start, for a player who had won
  // before): else it would come with the next panel, over the next level's "Well done!".
  if (!caps.beforeFirstWin && within(winSeen_, caps.fullScreenGapSeconds)) {
    return "frequency cap: " + amount(caps.fullScreenGapSeconds, "s") + " of play before the first full-screen ad";
  }
  if (within(lastInterstitial_, caps.fullScreenGapSeconds)) {
    return "frequency cap: " + amount(caps.fullScreenGapSeconds, "s") + " between full-screen ads";
  }
  if (within(lastRewarded_, caps.afterRewardedSeconds)) {
    return "frequency cap: " + amount(caps.afterRewardedSeconds, "s") + " after a rewarded ad";
  }
  return std::nullopt;
}

std::optional<std::string> AdPacing::appOpenHeldBack(const AdCaps& caps) const {
  if (!caps.appOpenInFirstRun && firstRun_) return "frequency cap: none in the first run";
  if (within(lastAppOpen_, caps.appOpenGapHours * 3600.0)) {
    return "frequency cap: " + amount(caps.appOpenGapHours, "h") + " between app-open ads";
  }
  return std::nullopt;
}

void AdPacing::noteAppOpenShown() {
  lastAppOpen_ = now();
  // The store holds 32-bit numbers: whole minutes, rounded up so the next run never waits less.
  const double minutes = std::ceil(std::chrono::duration<double>(lastAppOpen_->time_since_epoch()).count() / 60.0);
  if (prefs_ && minutes >= 0.0 && minutes <= double(INT32_MAX)) prefs_->setInt(kAppOpenShownKey, int32_t(minutes));
}

}  // namespace bt
