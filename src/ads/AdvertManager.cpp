/*
 * Loads, shows and reloads the game's ads from a single component that survives scene changes.
 * awake claims the shared instance and reads the unit ids, start may replace them with test ids,
 * and CheckGameStatus leads into consent or straight into the game. InitializeAds starts the SDKs,
 * whose completion callback fills the banner and full-screen slots. Banners load hidden and are
 * then toggled, while a full-screen ad is replaced once it closes. Callbacks hold the manager
 * weakly and look it up again, so one that arrives late finds null instead of a dead object.
 */
#include "ads/AdvertManager.h"

#include <utility>

#include "ads/AdConfig.h"
#include "ads/ConsentController.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/services/Network.h"

namespace bt {

// The ids are static: the first manager fills them in awake, and a duplicate leaves before
// touching them.
std::string AdvertManager::_smallBannerId;
std::string AdvertManager::_largeBannerId;
std::string AdvertManager::_loadingBannerId;
std::string AdvertManager::_interstitialAdLowId;
std::string AdvertManager::_interstitialAdHighId;
std::string AdvertManager::_rewardedInterstitialId;
std::string AdvertManager::_appOpenId;
std::string AdvertManager::_videoAdsId;
// This default stands when the configuration has no placement.
std::string AdvertManager::_videoAdsPlacement = "Interstitial_Android";
// A weak reference, so it reads as null once the manager is gone and a later one can claim the
// place without any reset in onDestroy.
Ref<AdvertManager> AdvertManager::instance;

// The video-ads SDK wants a listener object it can outlive; this one forwards
// to the manager while the manager exists.
class AdvertManager::VideoListener final : public VideoAdsListener {
 public:
  explicit VideoListener(Ref<AdvertManager> owner) : owner_(std::move(owner)) {}
  void onInitializationComplete() override {
    if (AdvertManager* m = owner_.get()) m->OnInitializationComplete();
  }
  // The completion state is dropped: whether the video was watched or skipped, the manager is told
  // the same thing.
  void onShowComplete(const std::string& placement, VideoAdsShowCompletion) override {
    if (AdvertManager* m = owner_.get()) m->OnVideoShowComplete(placement);
  }

 private:
  Ref<AdvertManager> owner_;
};

// Every op listed takes no arguments. ShowRewardedInterstitial, with its two callbacks and its
// result, is called from C++ and isn't listed.
void AdvertManager::reflect(Reflector<AdvertManager>& r) {
  r.field("enableTestMode", &AdvertManager::enableTestMode)
      .field("_consentController", &AdvertManager::_consentController)
      .op("CheckGameStatus", &AdvertManager::CheckGameStatus)
      .op("InitializeAds", &AdvertManager::InitializeAds)
      .op("ShowSmallBanner", &AdvertManager::ShowSmallBanner)
      .op("HideSmallBanner", &AdvertManager::HideSmallBanner)
      .op("ShowSettingBanner", &AdvertManager::ShowSettingBanner)
      .op("HideSettingBanner", &AdvertManager::HideSettingBanner)
      .op("ShowSuccessBanner", &AdvertManager::ShowSuccessBanner)
      .op("HideSuccessBanner", &AdvertManager::HideSuccessBanner)
      .op("ShowLoadingBanner", &AdvertManager::ShowLoadingBanner)
      .op("HideLoadingBanner", &AdvertManager::HideLoadingBanner)
      .op("ShowInterstitial", &AdvertManager::ShowInterstitial)
      .op("Add1", &AdvertManager::Add1)
      .op("ShowAppOpenAd", &AdvertManager::ShowAppOpenAd)
      .op("DestroySmallBannerAd", &AdvertManager::DestroySmallBannerAd)
      .op("DestroyLargeBannerAd", &AdvertManager::DestroyLargeBannerAd)
      .op("DestroyLargeBannerLoadingAd", &AdvertManager::DestroyLargeBannerLoadingAd)
      .op("DestroyAdInterstitialLow", &AdvertManager::DestroyAdInterstitialLow)
      .op("DestroyAdInterstitialHigh", &AdvertManager::DestroyAdInterstitialHigh)
      .op("DestroyRewardedInterstitialAd", &AdvertManager::DestroyRewardedInterstitialAd)
      .op("DestroyAppOpenAd", &AdvertManager::DestroyAppOpenAd);
}

MobileAdsService* AdvertManager::ads() const { return world().service<MobileAdsService>(); }
VideoAdsService* AdvertManager::video() const { return world().service<VideoAdsService>(); }

// Uses the world's clock when there is one, otherwise the system clock. The app-open expiry is
// both set and tested through this method, so the two times come from the same source.
Clock::TimePoint AdvertManager::now() const {
  if (const Clock* c = world().service<Clock>()) return c->now();
  return std::chrono::system_clock::now();
}

// ---------------------------------------------------------------- life

void AdvertManager::awake() {
  if (AdvertManager* first = instance.get(); first && first != this) {
    // A reloaded boot scene brought a second manager: the first keeps its ads.
    duplicate_ = true;
    // The flag is set before this call because start checks it, and nothing after it touches the
    // object, which may already be gone.
    world().destroyNow(gameObject());
    return;
  }
  instance = ref<AdvertManager>();
  const AdConfigResult cfg = loadAdConfig(world().assetDir());
  // An error isn't fatal: entries that could not be read stay empty and the others are still used.
  if (!cfg.error.empty()) log::error("ad configuration: " + cfg.error);
  _smallBannerId = cfg.config.smallBanner;
  _largeBannerId = cfg.config.largeBanner;
  _loadingBannerId = cfg.config.loadingBanner;
  _interstitialAdLowId = cfg.config.interstitialLow;
  _interstitialAdHighId = cfg.config.interstitialHigh;
  _rewardedInterstitialId = cfg.config.rewardedInterstitial;
  _appOpenId = cfg.config.appOpen;
  _videoAdsId = cfg.config.videoAdsGameId;
  if (!cfg.config.videoAdsPlacement.empty()) _videoAdsPlacement = cfg.config.videoAdsPlacement;
  // Shared ownership lets the SDK keep the listener after the manager is destroyed; the weak
  // reference inside it then makes its calls do nothing.
  videoListener_ = std::make_shared<VideoListener>(ref<AdvertManager>());
}

void AdvertManager::start() {
  if (duplicate_) return;
  if (auto* d = world().service<DisplaySettings>()) d->neverSleep = true;
  if (MobileAdsService* a = ads()) {
    // The ad handlers below change the slots without a lock, so their events have to arrive on the
    // main thread.
    a->setRaiseAdEventsOnMainThread(true);
    Ref<AdvertManager> self = ref<AdvertManager>();
    appStateSubscription_ = a->subscribeAppStateChanged([self](AppState s) {
      if (AdvertManager* m = self.get()) m->OnAppStateChanged(s);
    });
    // Remembers which service issued the subscription, so onDestroy can tell whether it is still
    // the one in the world.
    subscribedTo_ = a;
  }
  world().dontDestroyOnLoad(gameObject());
  // Replaces the ids from awake, so this has to happen before the first load reads them. The three
  // banner roles share one test unit, and so do the low and high interstitials. The video game id
  // stays as it is; InitializeVideoAds passes the test flag to the SDK instead.
  if (enableTestMode) {
    const AdConfigResult cfg = loadAdConfig(world().assetDir());
    _smallBannerId = _largeBannerId = _loadingBannerId = cfg.config.testBanner;
    _interstitialAdLowId = _interstitialAdHighId = cfg.config.testInterstitial;
    _rewardedInterstitialId = cfg.config.testRewardedInterstitial;
    _appOpenId = cfg.config.testAppOpen;
  }
}

void AdvertManager::onDestroy() {
  // The remembered pointer is only compared until it matches the current service. If that service
  // has been removed or replaced, the old pointer is never followed.
  if (subscribedTo_ && ads() == subscribedTo_) subscribedTo_->unsubscribeAppStateChanged(appStateSubscription_);
  subscribedTo_ = nullptr;
}

// ---------------------------------------------------------------- start-up

void AdvertManager::CheckGameStatus() {
  // Online, the boot goes through consent first. Offline, that step is skipped and the controller
  // on this same object loads the game at once.
  if (IsInternetConnection()) {
    InitializeAdsConsent();
  } else if (auto* cc = gameObject().getComponent<ConsentController>()) {
    cc->LoadGame();
  }
}

bool AdvertManager::IsInternetConnection() {
  const NetworkService* n = world().service<NetworkService>();
  // A missing network service counts as offline. The field is refreshed on each call, so it holds
  // the result of the latest check, not the live state.
  isInternet = n && n->reachability() != NetworkReachability::NotReachable;
  return isInternet;
}

void AdvertManager::InitializeAdsConsent() {
  Ref<AdvertManager> self = ref<AdvertManager>();
  auto onComplete = [self](std::optional<std::string> error) {
    // An empty optional means consent was gathered without error, and this callback then has
    // nothing to do. Only an error makes it load the game.
    if (!error) return;
    if (AdvertManager* m = self.get()) {
      if (auto* cc = m->gameObject().getComponent<ConsentController>()) cc->LoadGame();
    }
  };
  if (ConsentController* cc = _consentController.get()) {
    cc->GatherConsent(onComplete);
  } else {
    // Without its controller the boot would wait for ever; go on as after a consent error.
    log::error("AdvertManager: no consent controller set; starting without consent");
    onComplete(std::string("no consent controller"));
  }
}

void AdvertManager::InitializeAds() {
  // Being offline or having no ad service leaves the flag false, so a later call tries again. Once
  // the flag is set, further calls return here.
  if (!IsInternetConnection() || isAdInitialized) return;
  MobileAdsService* a = ads();
  if (!a) return;
  Ref<AdvertManager> self = ref<AdvertManager>();
  a->initialize([self] {
    if (AdvertManager* m = self.get()) m->HandleInitCompleteAction();
  });
  InitializeVideoAds();
  // Set as soon as the start has been requested, not when the SDK reports back. A show call in
  // between passes the gate but may find its slot empty, which is why each one tests the pointer
  // first.
  isAdInitialized = true;
}

void AdvertManager::InitializeVideoAds() {
  VideoAdsService* v = video();
  // An SDK that is already running is left alone, so it isn't started twice.
  if (v && !v->isInitialized() && v->isSupported()) v->initialize(_videoAdsId, enableTestMode, videoListener_);
}

void AdvertManager::HandleInitCompleteAction() {
  log::info("Initialization complete.");
  MobileAdsService* a = ads();
  if (!a) return;
  Ref<AdvertManager> self = ref<AdvertManager>();
  // The loads are posted to the main thread, where the slots are used. The manager is looked up
  // again inside, since it may be destroyed before the posted work runs.
  a->executeOnMainThread([self] {
    AdvertManager* m = self.get();
    if (!m) return;
    m->LoadAppOpenAd();
    m->LoadSmallBannerAd();
    m->LoadLargeBannerAd();
    m->LoadLargeBannerLoadingAd();
    m->LoadInterstitialAdLow();
    m->LoadInterstitialAdHigh();
    m->LoadRewardedInterstitialAd();
  });
}

// Returns false even when this very call starts the SDK. The first request is therefore dropped,
// not queued: a first ShowSmallBanner starts the ads and shows nothing, and the next one gets
// through.
bool AdvertManager::CheckInitialization() {
  if (isAdInitialized) return true;
  InitializeAds();
  return false;
}

// Showing needs a connection as well as a started SDK. The hide methods call CheckInitialization
// alone, so a banner can still be taken down after the network is lost.
bool AdvertManager::showGate() {
  if (!IsInternetConnection()) return false;
  return CheckInitialization();
}

// ---------------------------------------------------------------- banners

std::shared_ptr<BannerView> AdvertManager::createBanner(const std::string& unit, AdSize size) {
  MobileAdsService* a = ads();
  // Null when there is no ad service, so callers test the view before using it.
  return a ? a->createBannerView(unit, size, AdPosition::TopRight) : nullptr;
}

void AdvertManager::CreateSmallBannerView() {
  // The old view is destroyed explicitly before its pointer is overwritten; otherwise it could
  // stay on screen with nothing left to hide it.
  if (_bannerViewSmall) DestroySmallBannerAd();
  _bannerViewSmall = createBanner(_smallBannerId, AdSize::Banner());
}
void AdvertManager::CreateLargeBannerView() {
  if (_bannerViewLarge) DestroyLargeBannerAd();
  _bannerViewLarge = createBanner(_largeBannerId, AdSize::MediumRectangle());
}
void AdvertManager::CreateLargeBannerViewLoading() {
  if (_bannerViewLargeLoading) DestroyLargeBannerLoadingAd();
  _bannerViewLargeLoading = createBanner(_loadingBannerId, AdSize::MediumRectangle());
}

// Reuses an existing view and creates one only when the slot is empty. The other two banner
// loaders work the same way.
void AdvertManager::LoadSmallBannerAd() {
  if (!_bannerViewSmall) CreateSmallBannerView();
  if (!_bannerViewSmall) return;
  _bannerViewSmall->loadAd(AdRequest{});
  // Hidden straight after the request, so the banner stays off screen until a show method asks for
  // it.
  _bannerViewSmall->hide();
}
void AdvertManager::LoadLargeBannerAd() {
  if (!_bannerViewLarge) CreateLargeBannerView();
  if (!_bannerViewLarge) return;
  _bannerViewLarge->loadAd(AdRequest{});
  _bannerViewLarge->hide();
}
void AdvertManager::LoadLargeBannerLoadingAd() {
  if (!_bannerViewLargeLoading) CreateLargeBannerViewLoading();
  if (!_bannerViewLargeLoading) return;
  _bannerViewLargeLoading->loadAd(AdRequest{});
  _bannerViewLargeLoading->hide();
}

void AdvertManager::ShowSmallBanner() {
  if (!showGate()) return;
  if (_bannerViewSmall) _bannerViewSmall->show();
}
void AdvertManager::HideSmallBanner() {
  if (!CheckInitialization()) return;
  if (_bannerViewSmall) _bannerViewSmall->hide();
}
// Swaps the small banner for the large one; HideSettingBanner swaps them back.
void AdvertManager::ShowSettingBanner() {
  if (!showGate()) return;
  if (_bannerViewSmall) _bannerViewSmall->hide();
  if (_bannerViewLarge) _bannerViewLarge->show();
}
void AdvertManager::HideSettingBanner() {
  if (!CheckInitialization()) return;
  if (_bannerViewLarge) _bannerViewLarge->hide();
  if (_bannerViewSmall) _bannerViewSmall->show();
}
// Shares the large view with the settings screen, but leaves the small banner as it was, so its
// hide method doesn't bring the small one back either.
void AdvertManager::ShowSuccessBanner() {
  if (!showGate()) return;
  if (_bannerViewLarge) _bannerViewLarge->show();
}
void AdvertManager::HideSuccessBanner() {
  if (!CheckInitialization()) return;
  if (_bannerViewLarge) _bannerViewLarge->hide();
}
// Works like the settings swap but on a view of its own, so hiding the large banner elsewhere
// doesn't affect the loading screen.
void AdvertManager::ShowLoadingBanner() {
  if (!showGate()) return;
  if (_bannerViewSmall) _bannerViewSmall->hide();
  if (_bannerViewLargeLoading) _bannerViewLargeLoading->show();
}
void AdvertManager::HideLoadingBanner() {
  if (!CheckInitialization()) return;
  if (_bannerViewLargeLoading) _bannerViewLargeLoading->hide();
  if (_bannerViewSmall) _bannerViewSmall->show();
}

// ---------------------------------------------------------------- full-screen ads

void AdvertManager::loadInterstitial(const std::string& unit, std::shared_ptr<InterstitialAd> AdvertManager::*slot,
                                     void (AdvertManager::*registerHandlers)(InterstitialAd&)) {
  // The slot is a pointer to member, so one body serves both the low and the high ad. The old ad
  // is released before the request, and the slot stays empty until the new one arrives; the show
  // methods pass over it meanwhile.
  if (this->*slot) {
    (this->*slot)->destroy();
    (this->*slot).reset();
  }
  MobileAdsService* a = ads();
  if (!a) return;
  Ref<AdvertManager> self = ref<AdvertManager>();
  a->loadInterstitial(unit, AdRequest{},
                      [self, slot, registerHandlers](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                        AdvertManager* m = self.get();
                        // A failed load leaves the slot as it is and only logs; error may be empty
                        // when the service returned no ad, hence the "none" text.
                        if (error || !ad) {
                          log::warning("interstitial ad failed to load an ad with error : " +
                                       (error ? error->message : std::string("none")));
                          return;
                        }
                        // The manager went away during the load, so nobody would own this ad; it
                        // is destroyed here.
                        if (!m) return ad->destroy();
                        // Two loads in flight for one slot: the older ad goes.
                        if (m->*slot) (m->*slot)->destroy();
                        m->*slot = ad;
                        (m->*registerHandlers)(*ad);
                      });
}

void AdvertManager::LoadInterstitialAdLow() {
  loadInterstitial(_interstitialAdLowId, &AdvertManager::_interstitialAdLow, &AdvertManager::RegisterEventHandlersLow);
}
void AdvertManager::LoadInterstitialAdHigh() {
  loadInterstitial(_interstitialAdHighId, &AdvertManager::_interstitialAdHigh,
                   &AdvertManager::RegisterEventHandlersHigh);
}

// Handlers hold the manager weakly and never the ad itself, so an ad and its
// handlers don't keep each other alive.
void AdvertManager::RegisterEventHandlersLow(InterstitialAd& ad) {
  Ref<AdvertManager> self = ref<AdvertManager>();
  // Loading again also destroys the ad that was just closed, because loadInterstitial empties the
  // slot first.
  ad.onAdFullScreenContentClosed = [self] {
    if (AdvertManager* m = self.get()) m->LoadInterstitialAdLow();
  };
}
void AdvertManager::RegisterEventHandlersHigh(InterstitialAd& ad) {
  Ref<AdvertManager> self = ref<AdvertManager>();
  ad.onAdFullScreenContentClosed = [self] {
    if (AdvertManager* m = self.get()) m->LoadInterstitialAdHigh();
  };
}

// Follows the same steps as loadInterstitial, for the rewarded type: release the old ad, request,
// then store the new one and attach its handler.
void AdvertManager::LoadRewardedInterstitialAd() {
  if (_rewardedInterstitialAd) {
    _rewardedInterstitialAd->destroy();
    _rewardedInterstitialAd.reset();
  }
  MobileAdsService* a = ads();
  if (!a) return;
  Ref<AdvertManager> self = ref<AdvertManager>();
  a->loadRewardedInterstitial(_rewardedInterstitialId, AdRequest{},
                              [self](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) {
                                AdvertManager* m = self.get();
                                if (error || !ad) {
                                  log::warning("rewarded interstitial ad failed to load an ad with error : " +
                                               (error ? error->message : std::string("none")));
                                  return;
                                }
                                if (!m) return ad->destroy();
                                if (m->_rewardedInterstitialAd) m->_rewardedInterstitialAd->destroy();
                                m->_rewardedInterstitialAd = ad;
                                m->RegisterEventHandlersRewardedInterstitial(*ad);
                              });
}

void AdvertManager::RegisterEventHandlersRewardedInterstitial(RewardedInterstitialAd& ad) {
  Ref<AdvertManager> self = ref<AdvertManager>();
  ad.onAdFullScreenContentClosed = [self] {
    if (AdvertManager* m = self.get()) m->LoadRewardedInterstitialAd();
  };
}

// Returns false when no ad is ready, and then neither callback runs. After true, over runs once at
// most, on closing or on a failure to show, and earned runs only if the reward is granted.
bool AdvertManager::ShowRewardedInterstitial(std::function<void()> earned, std::function<void()> over) {
  // The local copy keeps the ad alive through this call even if a callback empties the slot.
  std::shared_ptr<RewardedInterstitialAd> ad = _rewardedInterstitialAd;
  if (!ad || !ad->canShowAd()) return false;
  auto done = std::make_shared<std::function<void()>>(std::move(over));
  auto finish = [done] {
    // The function is taken out of the shared holder before it is called. If a failure and a
    // closing both arrive, the second finds null and does nothing; an empty over is skipped in the
    // same way.
    if (auto f = std::exchange(*done, nullptr)) f();
  };
  // The closing still brings the next ad in, before the caller hears of it.
  ad->onAdFullScreenContentClosed = [reload = ad->onAdFullScreenContentClosed, finish] {
    // This is the handler set when the ad was loaded. It is kept and called here because assigning
    // a new one would otherwise stop the reloading.
    if (reload) reload();
    finish();
  };
  ad->onAdFullScreenContentFailed = [finish](const AdError& error) {
    log::warning("rewarded interstitial ad failed to show: " + error.message);
    finish();
  };
  ad->show([earned = std::move(earned)](Reward) {
    if (earned) earned();
  });
  return true;
}

// The high unit is tried first and the low one is the fallback. If neither is ready, nothing is
// shown.
void AdvertManager::ShowInterstitial() {
  if (!showGate()) return;
  if (_interstitialAdHigh && _interstitialAdHigh->canShowAd()) {
    _interstitialAdHigh->show();
  } else if (_interstitialAdLow && _interstitialAdLow->canShowAd()) {
    _interstitialAdLow->show();
  }
}

// Has the same order as ShowInterstitial, but falls through to a video ad when neither
// interstitial can be shown.
void AdvertManager::Add1() {
  if (!showGate()) return;
  if (_interstitialAdHigh && _interstitialAdHigh->canShowAd()) {
    _interstitialAdHigh->show();
  } else if (_interstitialAdLow && _interstitialAdLow->canShowAd()) {
    _interstitialAdLow->show();
  } else {
    ShowNonRewardedAd();
  }
}

// ---------------------------------------------------------------- app-open ad

void AdvertManager::LoadAppOpenAd() {
  if (_appOpenAd) {
    _appOpenAd->destroy();
    _appOpenAd.reset();
  }
  MobileAdsService* a = ads();
  if (!a) return;
  Ref<AdvertManager> self = ref<AdvertManager>();
  a->loadAppOpen(_appOpenId, AdRequest{}, [self](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
    AdvertManager* m = self.get();
    if (error || !ad) {
      log::warning("app open ad failed to load an ad with error : " + (error ? error->message : std::string("none")));
      return;
    }
    if (!m) return ad->destroy();
    if (m->_appOpenAd) m->_appOpenAd->destroy();
    m->_appOpenAd = ad;
    // The lifetime counts from the ad's arrival, not from the request. An ad stored at 12:00 can
    // be shown while the clock is before 12:00 plus TIMEOUT, and no longer at that exact moment.
    m->_expireTime = m->now() + TIMEOUT;
    m->RegisterEventHandlers(*ad);
  });
}

void AdvertManager::RegisterEventHandlers(AppOpenAd& ad) {
  Ref<AdvertManager> self = ref<AdvertManager>();
  // A failure to open loads a fresh ad just as closing does, so the slot isn't left holding one
  // that didn't open.
  ad.onAdFullScreenContentFailed = [self](const AdError& error) {
    log::error("App open ad failed to open full screen content with error : " + error.message);
    if (AdvertManager* m = self.get()) m->LoadAppOpenAd();
  };
  ad.onAdFullScreenContentClosed = [self] {
    if (AdvertManager* m = self.get()) m->LoadAppOpenAd();
  };
}

void AdvertManager::ShowAppOpenAd() {
  // Has no network or start-up gate: the slot is filled only by a finished load, so testing it is
  // enough before the SDK is up.
  if (_appOpenAd && _appOpenAd->canShowAd() && now() < _expireTime) _appOpenAd->show();
}

void AdvertManager::OnAppStateChanged(AppState state) {
  // Other state changes are ignored. Returning to the app before an ad has loaded shows nothing.
  if (state == AppState::Foreground) ShowAppOpenAd();
}

// ---------------------------------------------------------------- video ads

void AdvertManager::LoadNonRewardedAd() {
  // Video ads run in a cycle: SDK ready, load, show, then load again on completion. The same
  // listener goes with each call, and it carries the cycle on.
  if (VideoAdsService* v = video()) v->load(_videoAdsPlacement, videoListener_);
}

void AdvertManager::ShowNonRewardedAd() {
  if (VideoAdsService* v = video()) v->show(_videoAdsPlacement, videoListener_);
}

void AdvertManager::OnInitializationComplete() { LoadNonRewardedAd(); }

void AdvertManager::OnVideoShowComplete(const std::string&) {
  log::info("show complete");
  // Fetches the next video for this placement, whichever placement was reported.
  LoadNonRewardedAd();
}

// ---------------------------------------------------------------- destroy

void AdvertManager::DestroySmallBannerAd() {
  // Each destroy method ends the ad explicitly and then drops the manager's reference, so a second
  // call finds null and does nothing. The create and load methods can fill the slot again
  // afterwards.
  if (_bannerViewSmall) _bannerViewSmall->destroy();
  _bannerViewSmall.reset();
}
void AdvertManager::DestroyLargeBannerAd() {
  if (_bannerViewLarge) _bannerViewLarge->destroy();
  _bannerViewLarge.reset();
}
void AdvertManager::DestroyLargeBannerLoadingAd() {
  if (_bannerViewLargeLoading) _bannerViewLargeLoading->destroy();
  _bannerViewLargeLoading.reset();
}
// A load still in flight isn't cancelled: when it succeeds, its callback puts a new ad in this
// slot.
void AdvertManager::DestroyAdInterstitialLow() {
  if (_interstitialAdLow) _interstitialAdLow->destroy();
  _interstitialAdLow.reset();
}
void AdvertManager::DestroyAdInterstitialHigh() {
  if (_interstitialAdHigh) _interstitialAdHigh->destroy();
  _interstitialAdHigh.reset();
}
void AdvertManager::DestroyRewardedInterstitialAd() {
  if (_rewardedInterstitialAd) _rewardedInterstitialAd->destroy();
  _rewardedInterstitialAd.reset();
}
void AdvertManager::DestroyAppOpenAd() {
  if (_appOpenAd) _appOpenAd->destroy();
  // The old expiry time remains, but ShowAppOpenAd tests the slot before it looks at the time.
  _appOpenAd.reset();
}

}  // namespace bt
