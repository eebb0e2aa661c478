#pragma once
// The local mobile ads service: the operations the ad manager calls, answered
// on the main thread after the delays of LocalServiceSettings. Full-screen
// ads appear as a labelled test ad with a countdown and a close button
// (ServiceScreen); banners as labelled boxes at their position.
//
// Ad objects are shared with their owner (the ad manager); the service only
// watches them. Callbacks run from LocalServices::advance (main thread).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ServiceCore.h"

namespace bt {

struct AdError {
  std::string message;
};
struct AdRequest {};
struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize Banner() { return {320, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
  friend bool operator==(const AdSize&, const AdSize&) = default;
};
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class AppState { Background, Foreground };
struct Reward {
  std::string type = "coins";
  double amount = 1.0;
};

class MobileAdsService;

class BannerView {
 public:
  const std::string& adUnitId() const { return unit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  // The load answers after the load delay; a failed banner stays empty.
  void loadAd(const AdRequest& request);
  void show() { visible_ = true; }
  void hide() { visible_ = false; }
  void destroy();
  bool isVisible() const { return visible_ && !destroyed_; }
  bool isLoaded() const { return loaded_; }
  bool isDestroyed() const { return destroyed_; }

  std::function<void()> onBannerAdLoaded;
  std::function<void(const AdError&)> onBannerAdLoadFailed;

 private:
  friend class MobileAdsService;
  std::weak_ptr<MobileAdsService> service_;
  std::string unit_;
  AdSize size_;
  AdPosition position_ = AdPosition::TopRight;
  bool visible_ = true;  // a new view shows itself, as the phone SDK's does
  bool loaded_ = false;
  bool destroyed_ = false;
};

// Interstitials, the rewarded interstitial and the app-open ad.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  enum class Format { Interstitial, RewardedInterstitial, AppOpen };
  virtual ~FullScreenAd() = default;
  Format format() const { return format_; }
  const std::string& adUnitId() const { return unit_; }
  // Loaded, not shown yet, not destroyed, and not held back by the network's
  // frequency caps (a capped ad stays loaded and can show once the cap lifts).
  bool canShowAd() const;
  void destroy() { destroyed_ = true; }
  bool isDestroyed() const { return destroyed_; }

  std::function<void()> onAdFullScreenContentOpened;
  std::function<void()> onAdFullScreenContentClosed;
  std::function<void(const AdError&)> onAdFullScreenContentFailed;

 protected:
  void showWith(std::function<void(Reward)> onReward);

 private:
  friend class MobileAdsService;
  std::weak_ptr<MobileAdsService> service_;
  std::string unit_;
  Format format_ = Format::Interstitial;
  bool shown_ = false;
  bool destroyed_ = false;
};

class InterstitialAd : public FullScreenAd {
 public:
  void show() { showWith(nullptr); }
};
class AppOpenAd : public FullScreenAd {
 public:
  void show() { showWith(nullptr); }
};
class RewardedInterstitialAd : public FullScreenAd {
 public:
  // The reward runs only when the ad was watched to its end.
  void show(std::function<void(Reward)> onUserEarnedReward) { showWith(std::move(onUserEarnedReward)); }
};

template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

class MobileAdsService : public std::enable_shared_from_this<MobileAdsService> {
 public:
  explicit MobileAdsService(std::shared_ptr<ServiceCore> core) : core_(std::move(core)) {}

  // Answers after the init delay; every call answers.
  void initialize(std::function<void()> onComplete);
  bool initialized() const { return initialized_; }
  void setRaiseAdEventsOnMainThread(bool on) { mainThreadEvents_ = on; }
  bool raisesAdEventsOnMainThread() const { return mainThreadEvents_; }
  // Runs `action` on the main thread in the next service step.
  void executeOnMainThread(std::function<void()> action);

  std::shared_ptr<BannerView> createBannerView(const std::string& unit, AdSize size, AdPosition position);
  void loadInterstitial(const std::string& unit, const AdRequest& request, AdLoadCallback<InterstitialAd> done);
  void loadRewardedInterstitial(const std::string& unit, const AdRequest& request,
                                AdLoadCallback<RewardedInterstitialAd> done);
  void loadAppOpen(const std::string& unit, const AdRequest& request, AdLoadCallback<AppOpenAd> done);

  // App-state notifications (window focus on the desktop). Delivered in the next service step.
  int subscribeAppStateChanged(std::function<void(AppState)> fn);
  void unsubscribeAppStateChanged(int id);
  void notifyAppState(AppState state);

  // Live banner views, for the overlay.
  std::vector<std::shared_ptr<BannerView>> banners() const;
  // Why the network would not fill an ad of this format now (its frequency caps); none when it would.
  std::optional<std::string> heldBack(FullScreenAd::Format format) const;
  // Counters for tests and logs.
  int fullScreenShows() const { return shows_; }
  int loadRequests() const { return loadRequests_; }

 private:
  friend class BannerView;
  friend class FullScreenAd;
  template <class Ad>
  void load(const std::string& unit, FullScreenAd::Format format, AdLoadCallback<Ad> done);
  void loadBanner(BannerView& view);
  void show(FullScreenAd& ad, std::function<void(Reward)> onReward);
  std::optional<AdError> loadError(const std::string& unit) const;

  std::shared_ptr<ServiceCore> core_;
  bool initialized_ = false;
  bool mainThreadEvents_ = false;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::vector<std::pair<int, std::function<void(AppState)>>> appStateListeners_;
  int nextListener_ = 1;
  int shows_ = 0;
  int loadRequests_ = 0;
};

}  // namespace bt
