#pragma once
// The frequency caps of the local ad networks (LocalServiceSettings::caps):
// whether a full-screen ad may be filled now, and the showings that start the
// next wait. Time is the services' Clock.
//
// What must outlive a run (the app-open ad's last showing, whether a run came
// before) is kept in the preference store it is given, under its own keys. The
// player's first win is read there too, from the game's key named in the setup
// (above 0 once a level was won), so the service needs nothing from the game
// but a key name. The first full-screen ad also waits the gap after that win
// is first seen (at the run's start for a player who had won before). Without a store nothing is remembered: every run is a first
// run, with no win.

#include <memory>
#include <optional>
#include <string>

#include "platform/services/Clock.h"
#include "platform/services/LocalServiceSettings.h"

namespace bt {

class PrefStore;

class AdPacing {
 public:
  static constexpr const char* kRunBeforeKey = "ads_run_before";
  static constexpr const char* kAppOpenShownKey = "ads_app_open_shown";  // minutes since 1970 UTC

  // Notes this run in the store: the next run is not a first one.
  void start(std::shared_ptr<Clock> clock, PrefStore* prefs, std::string winKey);

  // Why an ad cannot be filled now, or none when it can. Interstitials and the video network's ads share one cap.
  std::optional<std::string> interstitialHeldBack(const AdCaps& caps) const;
  std::optional<std::string> appOpenHeldBack(const AdCaps& caps) const;

  void noteInterstitialShown() { lastInterstitial_ = now(); }
  void noteRewardedClosed() { lastRewarded_ = now(); }
  void noteAppOpenShown();

  bool firstRun() const { return firstRun_; }
  // Looks for the first win in the store (the services' step calls it now and then).
  void notice();

 private:
  Clock::TimePoint now() const;
  bool won() const;
  // True while less than `gap` has passed since `since`. A clock set back lifts the wait rather than holding it.
  bool within(std::optional<Clock::TimePoint> since, double gapSeconds) const;

  std::shared_ptr<Clock> clock_;
  PrefStore* prefs_ = nullptr;
  std::string winKey_;
  bool firstRun_ = true;
  std::optional<Clock::TimePoint> lastInterstitial_;
  std::optional<Clock::TimePoint> lastRewarded_;
  std::optional<Clock::TimePoint> lastAppOpen_;
  mutable std::optional<Clock::TimePoint> winSeen_;  // when the first win was seen (the run's start if before it)
};

}  // namespace bt
