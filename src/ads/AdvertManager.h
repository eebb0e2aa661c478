#pragma once
// The single owner of all advertising: three banners, two interstitial tiers,
// the rewarded interstitial, the app-open ad and the video-ads fallback. The
// first manager survives every scene change; a later one removes itself.
//
// Nothing loads until the consent flow or a first show/hide request starts the
// SDKs; show operations act only while a network is reachable. The SDKs are
// reached through the world's services (MobileAdsService, VideoAdsService,
// NetworkService, Clock); a missing service reads as "no network".

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/Clock.h"
#include "platform/services/MobileAds.h"
#include "platform/services/VideoAds.h"

namespace bt {

class ConsentController;

class AdvertManager : public Component {
 public:
  static std::string _smallBannerId;
  static std::string _largeBannerId;
  static std::string _loadingBannerId;
  static std::string _interstitialAdLowId;
  static std::string _interstitialAdHighId;
  static std::string _rewardedInterstitialId;
  static std::string _appOpenId;
  static std::string _videoAdsId;
  static std::string _videoAdsPlacement;

  bool enableTestMode = false;
  bool isAdInitialized = false;
  bool isInternet = false;
  static constexpr std::chrono::hours TIMEOUT{4};
  Clock::TimePoint _expireTime{};
  std::shared_ptr<AppOpenAd> _appOpenAd;
  std::shared_ptr<BannerView> _bannerViewSmall;
  std::shared_ptr<BannerView> _bannerViewLarge;
  std::shared_ptr<BannerView> _bannerViewLargeLoading;
  std::shared_ptr<InterstitialAd> _interstitialAdLow;
  std::shared_ptr<InterstitialAd> _interstitialAdHigh;
  std::shared_ptr<RewardedInterstitialAd> _rewardedInterstitialAd;
  static Ref<AdvertManager> instance;
  Ref<ConsentController> _consentController;

  // ---- Called by the rest of the game ----
  void CheckGameStatus();
  bool IsInternetConnection();
  void InitializeAds();
  void ShowSmallBanner();
  void HideSmallBanner();
  void ShowSettingBanner();
  void HideSettingBanner();
  void ShowSuccessBanner();
  void HideSuccessBanner();
  void ShowLoadingBanner();
  void HideLoadingBanner();
  void ShowInterstitial();
  void Add1();
  void ShowAppOpenAd();
  // The loaded rewarded interstitial, for a caller that must also hear when it
  // is gone: `earned` runs when it was watched to its end, `over` once it was
  // closed or could not be shown (after `earned` when both come). False, and
  // nothing runs, when no ad is ready.
  bool ShowRewardedInterstitial(std::function<void()> earned, std::function<void()> over);

  // ---- Inside the manager ----
  bool CheckInitialization();
  void InitializeAdsConsent();
  void InitializeVideoAds();
  void HandleInitCompleteAction();
  void CreateSmallBannerView();
  void CreateLargeBannerView();
  void CreateLargeBannerViewLoading();
  void LoadSmallBannerAd();
  void LoadLargeBannerAd();
  void LoadLargeBannerLoadingAd();
  void LoadInterstitialAdLow();
  void LoadInterstitialAdHigh();
  void LoadRewardedInterstitialAd();
  void LoadAppOpenAd();
  void RegisterEventHandlersLow(InterstitialAd& ad);
  void RegisterEventHandlersHigh(InterstitialAd& ad);
  void RegisterEventHandlersRewardedInterstitial(RewardedInterstitialAd& ad);
  void RegisterEventHandlers(AppOpenAd& ad);
  void OnAppStateChanged(AppState state);
  void LoadNonRewardedAd();
  void ShowNonRewardedAd();
  void DestroySmallBannerAd();
  void DestroyLargeBannerAd();
  void DestroyLargeBannerLoadingAd();
  void DestroyAdInterstitialLow();
  void DestroyAdInterstitialHigh();
  void DestroyRewardedInterstitialAd();
  void DestroyAppOpenAd();

  // Video-ads listener events.
  void OnInitializationComplete();
  void OnVideoShowComplete(const std::string& placementId);

  static void reflect(Reflector<AdvertManager>& r);

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  class VideoListener;
  bool showGate();
  Clock::TimePoint now() const;
  MobileAdsService* ads() const;
  VideoAdsService* video() const;
  void loadInterstitial(const std::string& unit, std::shared_ptr<InterstitialAd> AdvertManager::*slot,
                        void (AdvertManager::*registerHandlers)(InterstitialAd&));
  std::shared_ptr<BannerView> createBanner(const std::string& unit, AdSize size);

  bool duplicate_ = false;
  int appStateSubscription_ = 0;
  MobileAdsService* subscribedTo_ = nullptr;
  std::shared_ptr<VideoListener> videoListener_;
};

}  // namespace bt
