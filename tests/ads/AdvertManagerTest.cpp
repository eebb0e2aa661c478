/*
 * Runs the ad manager against local services in a stepped world and checks which ad is on screen,
 * when ads reload, expire or are held back, and which banners stay visible. A typical test builds
 * the services from adjusted settings, loads a scene, steps the world until the ads have loaded,
 * then shows or closes ads and reads the overlay. seconds() steps the world in tenths for loading
 * and countdowns, while long waits are jumps of the manual clock. Expected unit ids come from the
 * ad config in the asset directory or from the manager's static fields, which the manager fills at
 * start.
 */
#include "AdsFixture.h"

namespace bt::test {
namespace {

using namespace std::chrono_literals;

TEST_F(AdsWorld, FirstShowRequestOnlyStartsTheSdks) {
  build();
  load(kManagerScene);
  world->step(0.1);
  EXPECT_FALSE(manager().isAdInitialized);
  manager().ShowInterstitial();
  EXPECT_TRUE(manager().isAdInitialized);
  // 0.1 s is less than the 0.2 s the SDKs take to start, so no ad can be ready yet. The 1.5 s
  // further down cover that start and the 0.5 s load.
  seconds(0.1);
  EXPECT_EQ(onScreen(), "");
  seconds(1.5);
  manager().ShowInterstitial();
  EXPECT_EQ(onScreen(), AdvertManager::_interstitialAdHighId);
}

TEST_F(AdsWorld, WithoutNetworkShowsAndHidesDoNothingUntilTheNetworkIsBack) {
  build(fastSettings(), /*offline=*/true);
  load(kManagerScene);
  world->step(0.1);
  manager().ShowInterstitial();
  manager().ShowSmallBanner();
  manager().HideSettingBanner();
  manager().Add1();
  // Two seconds would be enough to start and load with a network, so the zero counts below mean
  // the requests were never made, not that they are late.
  seconds(2.0);
  EXPECT_FALSE(manager().isAdInitialized);
  EXPECT_FALSE(manager().isInternet);
  EXPECT_EQ(services->ads().loadRequests(), 0);
  EXPECT_EQ(services->video().showRequests(), 0);

  // The request after the network's return plays the part of the first request in the test above:
  // it starts the SDKs, and after 1.5 s of loading a second one has something to show.
  services->setNetworkReachable(true);
  manager().ShowInterstitial();  // starts the SDKs, shows nothing
  EXPECT_TRUE(manager().isAdInitialized);
  EXPECT_EQ(onScreen(), "");
  seconds(1.5);
  manager().ShowInterstitial();
  EXPECT_NE(onScreen(), "");
}

// Which of the two interstitial units fill, and the tier expected on screen. The tier is given as
// a word because the unit ids are known only once the config is read inside the test.
struct TierCase {
  const char* name;
  bool highFills;
  bool lowFills;
  const char* shown;  // "high", "low" or ""
};

// AdsWorld already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class InterstitialTiers : public AdsWorld, public ::testing::WithParamInterface<TierCase> {};

TEST_P(InterstitialTiers, HighTierFirstThenLow) {
  LocalServiceSettings s = fastSettings();
  const auto units = loadAdConfig(testAssetDir()).config;
  // The failing units have to be in the settings before startWithLoadedAds(), which builds the
  // services from them and loads the ads in one go.
  if (!GetParam().highFills) s.failingUnits.insert(units.interstitialHigh);
  if (!GetParam().lowFills) s.failingUnits.insert(units.interstitialLow);
  startWithLoadedAds(s);
  manager().ShowInterstitial();
  const std::string expected = std::string(GetParam().shown) == "high" ? units.interstitialHigh
                               : std::string(GetParam().shown) == "low" ? units.interstitialLow
                                                                         : "";
  EXPECT_EQ(onScreen(), expected);
  // The game is blocked exactly when an ad is expected on screen, so a request that finds neither
  // tier must leave the game running.
  EXPECT_EQ(services->blocksGame(), !expected.empty());
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Fill, InterstitialTiers,
                         ::testing::Values(TierCase{"BothLoaded", true, true, "high"},
                                           TierCase{"OnlyLow", false, true, "low"},
                                           TierCase{"OnlyHigh", true, false, "high"},
                                           TierCase{"Neither", false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWorld, ClosedInterstitialReloadsItsOwnTierAndLowFillsTheGap) {
  startWithLoadedAds();
  // This copy still answers after the manager has cleared its slot, and it lets the later lines
  // tell a reloaded ad from the one already shown.
  auto firstHigh = manager()._interstitialAdHigh;
  manager().ShowInterstitial();
  EXPECT_FALSE(services->pressClose()) << "close works only after the countdown";
  // The countdown is fullScreenSeconds, 2.0 in fastSettings(), so 20 steps of 0.1 s bring the
  // close button to life.
  seconds(2.0);
  ASSERT_TRUE(services->pressClose());
  world->step(0.1);  // closed event: the high tier starts loading again
  EXPECT_EQ(manager()._interstitialAdHigh, nullptr);
  EXPECT_TRUE(firstHigh->isDestroyed());
  manager().ShowInterstitial();  // high not ready yet: low is shown
  EXPECT_EQ(onScreen(), AdvertManager::_interstitialAdLowId);
  seconds(2.0);
  ASSERT_TRUE(services->pressClose());
  // The high tier began reloading at the first close and needs 0.5 s, so it is back by now and
  // takes precedence over the low tier again.
  seconds(1.0);
  ASSERT_NE(manager()._interstitialAdHigh, nullptr);
  EXPECT_NE(manager()._interstitialAdHigh, firstHigh);
  manager().ShowInterstitial();
  EXPECT_EQ(onScreen(), AdvertManager::_interstitialAdHighId);
}

// videoLoads decides whether the video placement fills; videoShown is what the screen should show
// after Add1.
struct VideoCase {
  const char* name;
  bool videoLoads;
  bool videoShown;
};

class VideoFallback : public AdsWorld, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoFallback, Add1AsksTheVideoPlacementWhenNoInterstitialIsReady) {
  LocalServiceSettings s = fastSettings();
  const auto units = loadAdConfig(testAssetDir()).config;
  // Both interstitial tiers fail to load, which leaves the video placement as the one thing Add1
  // can turn to.
  s.failingUnits = {units.interstitialHigh, units.interstitialLow};
  s.videoLoadFails = !GetParam().videoLoads;
  startWithLoadedAds(s);
  EXPECT_EQ(services->video().gameId(), units.videoAdsGameId);
  manager().ShowInterstitial();
  EXPECT_EQ(services->video().showRequests(), 0) << "only Add1 falls back";
  manager().Add1();
  // The counter counts requests, not showings: it reaches 1 in the NotLoaded case too, where
  // nothing appears.
  EXPECT_EQ(services->video().showRequests(), 1);
  world->step(0.1);
  EXPECT_EQ(onScreen(), GetParam().videoShown ? "Interstitial_Android" : "");
  if (GetParam().videoShown) {
    seconds(2.0);
    ASSERT_TRUE(services->pressClose());
    world->step(0.1);
    EXPECT_TRUE(logs.contains("show complete", LogLevel::Info));
    // Time for the placement to load again after its show completed.
    seconds(1.0);
    EXPECT_TRUE(services->video().isLoaded("Interstitial_Android")) << "reloaded after the show";
  }
}

INSTANTIATE_TEST_SUITE_P(Placement, VideoFallback,
                         ::testing::Values(VideoCase{"Loaded", true, true},
                                           // The show failure reported back is ignored.
                                           VideoCase{"NotLoaded", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The other side of the fallback: with an interstitial ready, Add1 shows it and the video network
// is not even asked.
TEST_F(AdsWorld, Add1PrefersAnInterstitial) {
  startWithLoadedAds();
  manager().Add1();
  EXPECT_EQ(onScreen(), AdvertManager::_interstitialAdHighId);
  EXPECT_EQ(services->video().showRequests(), 0);
}

// With the networks' default caps a held-back ad is a no fill: nothing shows,
// Add1's last fallback is asked and answers the same, and the loaded ads wait
// for the first win rather than being lost.
TEST_F(AdsWorld, CappedRequestsShowNothingAndTheAdsWaitForTheFirstWin) {
  LocalServiceSettings s = fastSettings();
  // A default-built AdCaps carries the default caps, in place of the AdCaps::none() that
  // fastSettings() sets.
  s.caps = AdCaps{};
  startWithLoadedAds(s);
  manager().ShowInterstitial();
  manager().Add1();
  world->step(0.1);
  EXPECT_EQ(onScreen(), "");
  EXPECT_EQ(services->video().showRequests(), 1);
  EXPECT_TRUE(services->video().isLoaded("Interstitial_Android"));
  // "SavedLevel" is the key build() hands to the services as winKey, so this write is what the
  // caps see as the first win.
  prefs.setInt("SavedLevel", 1);
  manager().Add1();
  world->step(0.1);
  EXPECT_EQ(onScreen(), "") << "the first one too waits a gap of play after the first win";
  // 150 s satisfy the gap of the default caps. Advancing the clock does in one call what would
  // take 1500 world steps.
  clock->advance(std::chrono::seconds(150));
  manager().Add1();
  EXPECT_EQ(onScreen(), AdvertManager::_interstitialAdHighId);
  seconds(2.0);
  ASSERT_TRUE(services->pressClose());
  seconds(1.0);
  manager().Add1();
  world->step(0.1);
  EXPECT_EQ(onScreen(), "") << "one full-screen ad per gap, the video network's included";
  // Three of the four Add1 calls reached the video network: the one before the win, the one right
  // after it and the one just made. The call after the 150 s showed an interstitial and did not
  // ask.
  EXPECT_EQ(services->video().showRequests(), 3);
  EXPECT_TRUE(services->video().isLoaded("Interstitial_Android")) << "the video network keeps to the same gap";
  clock->advance(std::chrono::seconds(150));
  manager().ShowInterstitial();
  EXPECT_EQ(onScreen(), AdvertManager::_interstitialAdHighId);
}

// The app-open ad of the boot is held back in a first run.
TEST_F(AdsWorld, NoAppOpenAdInTheFirstRun) {
  LocalServiceSettings s = fastSettings();
  s.caps = AdCaps{};
  startWithLoadedAds(s);
  // The ad must have loaded, or the empty screen below would prove nothing about the caps.
  ASSERT_NE(manager()._appOpenAd, nullptr);
  manager().ShowAppOpenAd();
  EXPECT_EQ(onScreen(), "");
  EXPECT_FALSE(manager()._appOpenAd->canShowAd());
  EXPECT_FALSE(manager()._appOpenAd->isDestroyed()) << "a no fill, not a failed showing";
}

// `later` is the time between loading the ad and the app's return to the foreground.
struct ExpiryCase {
  const char* name;
  std::chrono::minutes later;
  bool shown;
};

class AppOpenExpiry : public AdsWorld, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(AppOpenExpiry, ShownOnReturnToTheForegroundOnlyWithinFourHours) {
  startWithLoadedAds();  // loaded at 10:00 by the manual clock
  ASSERT_NE(manager()._appOpenAd, nullptr);
  clock->advance(GetParam().later);
  // The app has to leave before it can return. Each change gets a world step of its own before the
  // screen is read.
  services->setAppInForeground(false);
  world->step(0.1);
  EXPECT_EQ(onScreen(), "") << "background shows nothing";
  services->setAppInForeground(true);
  world->step(0.1);
  EXPECT_EQ(onScreen(), GetParam().shown ? AdvertManager::_appOpenId : "");
  if (!GetParam().shown) {
    // An expired ad is not reloaded: nothing shows on later returns either.
    const int loads = services->ads().loadRequests();
    // A second is twice the 0.5 s load delay, so a reload would have finished by now; the
    // unchanged request count shows that none was even begun.
    seconds(1.0);
    services->setAppInForeground(true);
    world->step(0.1);
    EXPECT_EQ(onScreen(), "");
    EXPECT_EQ(services->ads().loadRequests(), loads);
  }
}

// The names give the time of return: 10:00 plus 3 h 59 min is At1359, still shown. At exactly 4 h
// the ad already counts as expired, so the limit itself is excluded.
INSTANTIATE_TEST_SUITE_P(Times, AppOpenExpiry,
                         ::testing::Values(ExpiryCase{"At1359", 3h + 59min, true}, ExpiryCase{"At1400", 4h, false},
                                           ExpiryCase{"At1500", 5h, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWorld, AppOpenAdReloadsAfterCloseAndAfterAFailedShow) {
  LocalServiceSettings s = fastSettings();
  // failingShowUnits lets the unit load and fails it when shown, while failingUnits stops it from
  // loading. That is why `first` exists below and the error comes from the showing.
  s.failingShowUnits = {loadAdConfig(testAssetDir()).config.appOpen};
  startWithLoadedAds(s);
  auto first = manager()._appOpenAd;
  ASSERT_NE(first, nullptr);
  // The expected error is announced before the call that causes it.
  logs.expectError("App open ad failed to open full screen content with error : ");
  manager().ShowAppOpenAd();
  world->step(0.1);
  EXPECT_TRUE(logs.contains("App open ad failed to open full screen content with error : The ad could not",
                            LogLevel::Error));
  EXPECT_EQ(onScreen(), "");
  seconds(1.0);
  // The failed ad is replaced, not kept for another try: the slot holds a different object and the
  // old one is destroyed.
  ASSERT_NE(manager()._appOpenAd, nullptr);
  EXPECT_NE(manager()._appOpenAd, first);
  EXPECT_TRUE(first->isDestroyed());
}

TEST_F(AdsWorld, SecondManagerRemovesItselfAndTheFirstKeepsItsAds) {
  build();
  load(kBootScene);
  // Nothing here calls InitializeAds(): the boot scene's own components bring the manager up, and
  // its ads are loaded within these 2 s.
  seconds(2.0);
  AdvertManager* first = &manager();
  auto high = first->_interstitialAdHigh;
  ASSERT_NE(high, nullptr);
  load(kBootScene);  // the boot scene again (Home)
  seconds(1.0);
  EXPECT_EQ(&manager(), first);
  EXPECT_EQ(world->findObjectsOfType<AdvertManager>(true).size(), 1u);
  // The scene puts the ConsentController on the manager's object, so counting it as well shows
  // that the whole duplicate object went, not just its manager component.
  EXPECT_EQ(world->findObjectsOfType<ConsentController>(true).size(), 1u);
  EXPECT_EQ(first->_interstitialAdHigh, high);
  // One initialization in the log means the second manager removed itself without starting the
  // SDKs again.
  EXPECT_EQ(logs.count("Initialization complete."), 1);
}

// `calls` holds the manager's banner methods in the order they are run; the three flags are the
// visibility expected after the last one.
struct BannerCase {
  const char* name;
  std::vector<void (AdvertManager::*)()> calls;
  bool small, large, loading;
};

class BannerSwaps : public AdsWorld, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerSwaps, LeaveTheExpectedBannersVisible) {
  startWithLoadedAds();
  // No world step between the calls or before the checks: showing and hiding must take effect at
  // once.
  for (auto call : GetParam().calls) (manager().*call)();
  EXPECT_EQ(manager()._bannerViewSmall->isVisible(), GetParam().small);
  EXPECT_EQ(manager()._bannerViewLarge->isVisible(), GetParam().large);
  EXPECT_EQ(manager()._bannerViewLargeLoading->isVisible(), GetParam().loading);
}

using M = AdvertManager;
// The settings banner takes the small one's place, while the success banner appears beside it.
// Hiding the settings or loading banner shows the small one whatever came before: LoadingBack
// never asked for it, yet ends with it visible. The case without calls is the baseline, showing
// that loading alone reveals nothing.
INSTANTIATE_TEST_SUITE_P(
    Sequences, BannerSwaps,
    ::testing::Values(BannerCase{"LoadedBannersStayHidden", {}, false, false, false},
                      BannerCase{"Small", {&M::ShowSmallBanner}, true, false, false},
                      BannerCase{"SettingSwapsSmallForLarge", {&M::ShowSmallBanner, &M::ShowSettingBanner}, false,
                                 true, false},
                      BannerCase{"SettingBackShowsSmall",
                                 {&M::ShowSmallBanner, &M::ShowSettingBanner, &M::HideSettingBanner}, true, false,
                                 false},
                      BannerCase{"SettingBackShowsSmallEvenWhenItWasHidden",
                                 {&M::HideSmallBanner, &M::ShowSettingBanner, &M::HideSettingBanner}, true, false,
                                 false},
                      BannerCase{"Success", {&M::ShowSmallBanner, &M::ShowSuccessBanner}, true, true, false},
                      BannerCase{"SuccessHidden", {&M::ShowSuccessBanner, &M::HideSuccessBanner}, false, false,
                                 false},
                      BannerCase{"Loading", {&M::ShowSmallBanner, &M::ShowLoadingBanner}, false, false, true},
                      BannerCase{"LoadingBack", {&M::ShowLoadingBanner, &M::HideLoadingBanner}, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWorld, BannersDrawAtTheTopRightAtTheirSizes) {
  startWithLoadedAds();
  manager().ShowSmallBanner();
  manager().ShowSuccessBanner();
  auto items = services->overlay(1280.0f, 720.0f);
  // The size is asserted, not just expected, because the lines below index both items.
  ASSERT_EQ(items.size(), 2u);
  for (const auto& item : items) EXPECT_EQ(item.kind, OverlayItem::Kind::Banner);
  EXPECT_EQ(items[0].detail, AdvertManager::_smallBannerId);
  // Banners are aligned to the right edge, so x is the view's width less the banner's: 960 for the
  // small one, 320 wide, and 980 for the large one, 300 wide.
  EXPECT_FLOAT_EQ(items[0].rect.x, 1280.0f - 320.0f);
  EXPECT_FLOAT_EQ(items[0].rect.y, 0.0f);
  EXPECT_FLOAT_EQ(items[0].rect.h, 50.0f);
  EXPECT_EQ(items[1].detail, AdvertManager::_largeBannerId);
  EXPECT_FLOAT_EQ(items[1].rect.x, 1280.0f - 300.0f);
  EXPECT_FLOAT_EQ(items[1].rect.w, 300.0f);
  EXPECT_FLOAT_EQ(items[1].rect.h, 250.0f);
}

TEST_F(AdsWorld, AFailedBannerKeepsItsViewAndDrawsNothing) {
  LocalServiceSettings s = fastSettings();
  s.failingUnits = {loadAdConfig(testAssetDir()).config.smallBanner};
  startWithLoadedAds(s);
  ASSERT_NE(manager()._bannerViewSmall, nullptr);
  manager().ShowSmallBanner();
  // isVisible() tells what was asked of the view, the overlay what is drawn. The view outlives the
  // failed load, so show and hide calls still have an object to act on.
  EXPECT_TRUE(manager()._bannerViewSmall->isVisible());
  EXPECT_TRUE(services->overlay().empty());
}

// closeAfter is how many seconds of world time pass before the close button is pressed; rewards is
// how often the callback should have run by the end.
struct RewardCase {
  const char* name;
  double closeAfter;
  int rewards;
};

class RewardedAd : public AdsWorld, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedAd, PaysOnlyWhenWatchedToTheEndAndReloadsAfterClose) {
  startWithLoadedAds();
  auto ad = manager()._rewardedInterstitialAd;
  ASSERT_NE(ad, nullptr);
  int rewards = 0;
  // The callback counts by reference and does not run inside show(): the payment comes, if at all,
  // while the world is stepped below.
  ad->show([&](Reward) { ++rewards; });
  EXPECT_EQ(onScreen(), AdvertManager::_rewardedInterstitialId);
  seconds(GetParam().closeAfter);
  ASSERT_TRUE(services->pressClose()) << "a rewarded ad may be skipped";
  seconds(1.0);
  EXPECT_EQ(rewards, GetParam().rewards);
  ASSERT_NE(manager()._rewardedInterstitialAd, nullptr);
  EXPECT_NE(manager()._rewardedInterstitialAd, ad);
}

// The ad runs for 2.0 s: closing at 1.0 pays nothing, closing right at 2.0 already pays, and
// staying until 4.0 still pays once, not once per run length.
INSTANTIATE_TEST_SUITE_P(Watching, RewardedAd,
                         ::testing::Values(RewardCase{"SkippedEarly", 1.0, 0}, RewardCase{"WatchedToTheEnd", 2.0, 1},
                                           RewardCase{"WatchedAndLingered", 4.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWorld, TestModeUsesThePublicTestUnits) {
  build();
  // The scene is written out here because enableTestMode has to be set as a field before the
  // manager starts, and kManagerScene leaves it out.
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "AdvertManager", "components": [
      {"type": "AdvertManager", "fields": {"enableTestMode": true, "_consentController": "cc"}},
      {"type": "ConsentController", "id": "cc"} ]} ]})"));
  world->step(0.1);
  const auto cfg = loadAdConfig(testAssetDir()).config;
  // In test mode one unit serves all three banners and one serves both interstitial tiers, so a
  // test that tells the tiers apart by unit cannot run in this mode.
  EXPECT_EQ(AdvertManager::_smallBannerId, cfg.testBanner);
  EXPECT_EQ(AdvertManager::_largeBannerId, cfg.testBanner);
  EXPECT_EQ(AdvertManager::_loadingBannerId, cfg.testBanner);
  EXPECT_EQ(AdvertManager::_interstitialAdLowId, cfg.testInterstitial);
  EXPECT_EQ(AdvertManager::_interstitialAdHighId, cfg.testInterstitial);
  EXPECT_EQ(AdvertManager::_rewardedInterstitialId, cfg.testRewardedInterstitial);
  EXPECT_EQ(AdvertManager::_appOpenId, cfg.testAppOpen);
  // The video network is given test mode as a flag, not as a unit id, so it is checked after the
  // SDKs have been started.
  manager().InitializeAds();
  EXPECT_TRUE(services->video().testMode());
}

TEST_F(AdsWorld, StartKeepsTheScreenOnAndTheManagerAcrossScenes) {
  build();
  load(kManagerScene);
  world->step(0.1);
  EXPECT_TRUE(services->display().neverSleep);
  EXPECT_TRUE(manager().gameObject().survivesSceneChange());
  AdvertManager* m = &manager();
  // An empty scene replaces the manager's own, so the instance can still be the same object only
  // if it was carried across.
  load(R"({"objects": []})");
  EXPECT_EQ(AdvertManager::instance.get(), m);
}

TEST(AdConfigFile, NamesEveryRoleAndThePlacement) {
  const AdConfigResult r = loadAdConfig(testAssetDir());
  EXPECT_EQ(r.error, "");
  const AdConfig& c = r.config;
  // The loop walks pointers to the fields, so a role added to AdConfig is checked only once it is
  // listed here too.
  for (const std::string* id : {&c.smallBanner, &c.largeBanner, &c.loadingBanner, &c.interstitialLow,
                                &c.interstitialHigh, &c.rewardedInterstitial, &c.appOpen, &c.videoAdsGameId,
                                &c.testBanner, &c.testInterstitial, &c.testRewardedInterstitial, &c.testAppOpen}) {
    EXPECT_FALSE(id->empty());
  }
  EXPECT_EQ(c.videoAdsPlacement, "Interstitial_Android");
  // Seven distinct roles: a shared unit would make the tiers indistinguishable.
  std::set<std::string> units{c.smallBanner,      c.largeBanner,          c.loadingBanner, c.interstitialLow,
                              c.interstitialHigh, c.rewardedInterstitial, c.appOpen};
  EXPECT_EQ(units.size(), 7u);
}

// A parse problem is reported in `error` beside whatever could be read: the missing largeBanner is
// named by its path, while smallBanner keeps its "a". Text that is not valid JSON, such as the
// unclosed array, is reported the same way.
TEST(AdConfigFile, MissingEntriesAreNamedAndStayEmpty) {
  const AdConfigResult r = parseAdConfig(R"({"units": {"smallBanner": "a"}})", "ads.json");
  EXPECT_NE(r.error.find("units.largeBanner"), std::string::npos);
  EXPECT_EQ(r.config.smallBanner, "a");
  EXPECT_EQ(r.config.appOpen, "");
  EXPECT_NE(parseAdConfig("[1, 2", "ads.json").error, "");
}

}  // namespace
}  // namespace bt::test
