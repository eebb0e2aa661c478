/*
 * Checks the local ad, video ad and consent services: how their settings are read, how answers are
 * queued, what the overlay shows and blocks, what is remembered between runs, and how full-screen
 * ads are spaced out. Nothing here waits for real time. A request is made, advance() moves the
 * services forward, and answers whose delay has passed are delivered inside that call, which is
 * why advance(0.0) often stands between an action and its check. The pacing tests also hold the
 * wall clock and the preference store, so one test can play through several runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/services/LocalServices.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

// ---------------------------------------------------------------- settings

struct SettingsCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  const char* json;
  // True if reading the text must log at least one warning; how many doesn't matter.
  bool warns;
  // A plain function pointer, so the lambdas in the table can't capture anything.
  void (*check)(const LocalServiceSettings&);
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, ReadsGoodValuesAndKeepsDefaultsForBadOnes) {
  // Has to exist before the parse, or its warnings would be missed.
  LogCapture logs;
  const LocalServiceSettings s = parseLocalServiceSettings(GetParam().json, "local_services.json");
  bool warned = false;
  for (const auto& l : logs.lines()) warned |= l.level == LogLevel::Warning;
  EXPECT_EQ(warned, GetParam().warns);
  GetParam().check(s);
}

// The rows run from an empty object through broken JSON and a full file to single bad values. A
// bad value costs only its own key: the default stays, a warning is logged, and the other keys are
// still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    ::testing::Values(
        SettingsCase{"Empty", "{}", false,
                     [](const LocalServiceSettings& s) {
                       // Pins the defaults, which apply without a warning when the keys are simply
                       // absent.
                       EXPECT_TRUE(s.networkReachable);
                       EXPECT_EQ(s.consentStatus, ConsentStatus::NotRequired);
                       EXPECT_FALSE(s.autoDismiss.has_value());
                       EXPECT_TRUE(s.failingUnits.empty());
                       EXPECT_DOUBLE_EQ(s.caps.fullScreenGapSeconds, 150.0);
                       EXPECT_DOUBLE_EQ(s.caps.afterRewardedSeconds, 90.0);
                       EXPECT_FALSE(s.caps.beforeFirstWin);
                       EXPECT_DOUBLE_EQ(s.caps.appOpenGapHours, 4.0);
                       EXPECT_FALSE(s.caps.appOpenInFirstRun);
                     }},
        SettingsCase{"NotJson", "{ oops", true,
                     [](const LocalServiceSettings& s) { EXPECT_DOUBLE_EQ(s.loadDelaySeconds, 1.0); }},
        SettingsCase{"NotAnObject", "[1, 2]", true,
                     [](const LocalServiceSettings& s) { EXPECT_TRUE(s.networkReachable); }},
        SettingsCase{"Everything",
                     R"({"networkReachable": false, "initDelaySeconds": 0, "loadDelaySeconds": 2.5,
                         "fullScreenSeconds": 3, "failingUnits": ["a", "b"], "failingShowUnits": ["c"],
                         "autoDismiss": true, "consent": {"status": "required", "privacyOptions": "required",
                         "formError": true, "delaySeconds": 0.5},
                         "videoAds": {"supported": false, "initFails": true, "loadFails": true},
                         "frequencyCaps": {"fullScreenGapSeconds": 60, "afterRewardedSeconds": 0,
                         "beforeFirstWin": true, "appOpenGapHours": 12, "appOpenInFirstRun": true}})",
                     false,
                     [](const LocalServiceSettings& s) {
                       // Where this table checks a default elsewhere, the value here differs from
                       // it, so a key that was not read would show.
                       EXPECT_FALSE(s.networkReachable);
                       EXPECT_DOUBLE_EQ(s.initDelaySeconds, 0.0);
                       EXPECT_DOUBLE_EQ(s.loadDelaySeconds, 2.5);
                       EXPECT_DOUBLE_EQ(s.fullScreenSeconds, 3.0);
                       EXPECT_EQ(s.failingUnits, (std::set<std::string>{"a", "b"}));
                       EXPECT_EQ(s.failingShowUnits, (std::set<std::string>{"c"}));
                       // Compares an optional with a bool, so this fails both for a false value
                       // and for none at all.
                       EXPECT_EQ(s.autoDismiss, true);
                       EXPECT_EQ(s.consentStatus, ConsentStatus::Required);
                       EXPECT_EQ(s.privacyOptions, PrivacyOptionsRequirementStatus::Required);
                       EXPECT_TRUE(s.consentFormError);
                       EXPECT_DOUBLE_EQ(s.consentDelaySeconds, 0.5);
                       EXPECT_FALSE(s.videoSupported);
                       EXPECT_TRUE(s.videoInitFails);
                       EXPECT_TRUE(s.videoLoadFails);
                       EXPECT_DOUBLE_EQ(s.caps.fullScreenGapSeconds, 60.0);
                       EXPECT_DOUBLE_EQ(s.caps.afterRewardedSeconds, 0.0);
                       EXPECT_TRUE(s.caps.beforeFirstWin);
                       EXPECT_DOUBLE_EQ(s.caps.appOpenGapHours, 12.0);
                       EXPECT_TRUE(s.caps.appOpenInFirstRun);
                     }},
        SettingsCase{"ConsentError", R"({"consent": {"status": "error"}})", false,
                     [](const LocalServiceSettings& s) { EXPECT_TRUE(s.consentUpdateError); }},
        SettingsCase{"WrongTypes",
                     R"({"networkReachable": "no", "loadDelaySeconds": "fast", "failingUnits": [1],
                         "consent": {"status": "maybe"}, "videoAds": 3, "autoDismiss": 1})",
                     true,
                     [](const LocalServiceSettings& s) {
                       // A string is not taken for a bool or a number, and an unknown consent
                       // status is not taken for a status.
                       EXPECT_TRUE(s.networkReachable);
                       EXPECT_DOUBLE_EQ(s.loadDelaySeconds, 1.0);
                       // The number in the list is dropped rather than turned into text.
                       EXPECT_TRUE(s.failingUnits.empty());
                       EXPECT_EQ(s.consentStatus, ConsentStatus::NotRequired);
                       EXPECT_TRUE(s.videoSupported);
                       // The number 1 doesn't count as true, so the setting stays undecided.
                       EXPECT_FALSE(s.autoDismiss.has_value());
                     }},
        // A negative, endless or absurd delay would stall the boot.
        SettingsCase{"BadDelays", R"({"initDelaySeconds": -1, "loadDelaySeconds": 1e300, "fullScreenSeconds": 7200})",
                     true,
                     [](const LocalServiceSettings& s) {
                       // Each delay falls back to its own default instead of being clamped to the
                       // nearest allowed value: -1 gives 0.5, not 0, and 7200 gives 5.
                       EXPECT_DOUBLE_EQ(s.initDelaySeconds, 0.5);
                       EXPECT_DOUBLE_EQ(s.loadDelaySeconds, 1.0);
                       EXPECT_DOUBLE_EQ(s.fullScreenSeconds, 5.0);
                     }},
        SettingsCase{"BadCaps",
                     R"({"frequencyCaps": {"fullScreenGapSeconds": -5, "appOpenGapHours": "four",
                         "beforeFirstWin": 1}})",
                     true,
                     [](const LocalServiceSettings& s) {
                       // The caps follow the same rule: a negative gap, a word for a number and a
                       // number for a bool each leave the default.
                       EXPECT_DOUBLE_EQ(s.caps.fullScreenGapSeconds, 150.0);
                       EXPECT_DOUBLE_EQ(s.caps.appOpenGapHours, 4.0);
                       EXPECT_FALSE(s.caps.beforeFirstWin);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileOnDisk, AbsentFileGivesDefaultsSilentlyAndAPresentOneIsRead) {
  LogCapture logs;
  const TempDir temp("bt-local-services");
  // A folder that doesn't exist yet, so the first load meets a missing folder and not just a
  // missing file.
  const auto dir = temp / "data";
  EXPECT_TRUE(loadLocalServiceSettings(dir).networkReachable);
  // An empty path counts as no file, again without a warning.
  EXPECT_TRUE(loadLocalServiceSettings({}).networkReachable);
  EXPECT_TRUE(logs.lines().empty());
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(dir / LocalServiceSettings::kFileName) << R"({"networkReachable": false})";
  EXPECT_FALSE(loadLocalServiceSettings(dir).networkReachable);
}

// ---------------------------------------------------------------- answers and screen

TEST(EventQueue, DeliversByDueTimeThenPostOrderAndChainsZeroDelays) {
  EventQueue q;
  std::vector<int> got;
  // Posted before the 0.2 s answer and delivered after it: the due time decides first.
  q.post(0.5, [&] { got.push_back(2); });
  q.post(0.2, [&] { got.push_back(1); });
  // Due at the same moment as the first post, so the order of posting decides.
  q.post(0.5, [&] {
    got.push_back(3);
    // Posted while the queue is delivering. With no delay it is already due, and it arrives within
    // the same advance() instead of waiting for the next.
    q.post(0.0, [&] { got.push_back(4); });
  });
  q.advance(0.4);
  EXPECT_EQ(got, (std::vector<int>{1}));
  // The total reaches exactly 0.5, and an answer due at that very moment is delivered.
  q.advance(0.1);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4}));
}

// Shared ground for the ad and consent tests: build() makes the services with short known delays,
// seconds() runs them, and loadInterstitial() fetches an ad ready to show.
struct ServicesFixture : ::testing::Test {
  LogCapture logs;
  std::unique_ptr<LocalServices> services;
  void build(LocalServiceSettings s, bool offline = false, bool headless = false) {
    // These values overwrite whatever the test passed in, so a test can choose units, consent and
    // the like through its settings, but not delays or caps.
    s.loadDelaySeconds = 0.5;
    s.initDelaySeconds = 0.2;
    s.consentDelaySeconds = 0.1;
    s.fullScreenSeconds = 2.0;
    s.caps = AdCaps::none();  // the pacing has its own fixture below
    LocalServicesSetup setup;
    setup.settings = std::move(s);
    setup.offline = offline;
    setup.headless = headless;
    services = std::make_unique<LocalServices>(std::move(setup));
  }
  void seconds(double s) {
    // Steps of 0.1 s, as frames would come. The added 0.5 rounds to the nearest whole step, so 0.6
    // gives 6 steps even if the product falls slightly short; finer times than 0.1 s are lost.
    for (int i = 0, n = int(s * 10 + 0.5); i < n; ++i) services->advance(0.1);
  }
  // Loads and waits in one go, returning null if the load failed, with the reason in error when
  // the caller asks for it.
  std::shared_ptr<InterstitialAd> loadInterstitial(const std::string& unit, std::optional<AdError>* error = nullptr) {
    std::shared_ptr<InterstitialAd> got;
    services->ads().loadInterstitial(unit, {}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
      got = ad;
      if (error) *error = e;
    });
    // Longer than the 0.5 s load delay. The callback writes to locals by reference, so the answer
    // has to arrive before this function returns.
    seconds(0.6);
    return got;
  }
};

// One load request and its outcome. The message is a piece of the expected error text and is
// unused when the ad fills.
struct LoadCase {
  const char* name;
  const char* unit;
  bool offline;
  bool fills;
  const char* message;
};

// Uses WithParamInterface because ServicesFixture is already a gtest Test; TestWithParam would
// bring in that base a second time.
class AdLoads : public ServicesFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AdLoads, AnswerAfterTheDelayWithAnAdOrAnError) {
  LocalServiceSettings s;
  s.failingUnits = {"dry"};
  build(s, GetParam().offline);
  std::optional<AdError> error;
  bool answered = false;
  services->ads().loadInterstitial(GetParam().unit, {}, [&](auto ad, auto e) {
    answered = true;
    // An answer carries either an ad or an error, not both and not neither.
    EXPECT_EQ(ad != nullptr, !e.has_value());
    error = e;
  });
  // 0.4 s is one step short of the 0.5 s load delay, so even a failure that could be known at once
  // must wait its turn.
  seconds(0.4);
  EXPECT_FALSE(answered);
  seconds(0.1);
  ASSERT_TRUE(answered);
  EXPECT_EQ(!error, GetParam().fills);
  if (error) {
    EXPECT_NE(error->message.find(GetParam().message), std::string::npos) << error->message;
  }
}

// "wet" is an ordinary unit and "dry" the one listed as failing. The offline row uses "wet", so
// its failure can only come from the network.
INSTANTIATE_TEST_SUITE_P(Units, AdLoads,
                         ::testing::Values(LoadCase{"Fills", "wet", false, true, ""},
                                           LoadCase{"NoFill", "dry", false, false, "No fill"},
                                           LoadCase{"EmptyUnit", "", false, false, "empty ad unit"},
                                           LoadCase{"Offline", "wet", true, false, "Network"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesFixture, AFullScreenAdBlocksTheGameUntilClosedAndShowsOnce) {
  build({});
  auto first = loadInterstitial("a");
  auto second = loadInterstitial("b");
  ASSERT_TRUE(first && second);
  int closed = 0, failed = 0;
  first->onAdFullScreenContentClosed = [&] { ++closed; };
  second->onAdFullScreenContentFailed = [&](const AdError&) { ++failed; };
  first->show();
  EXPECT_TRUE(services->blocksGame());
  // Showing uses the ad up at once, not when it is closed.
  EXPECT_FALSE(first->canShowAd());
  auto items = services->overlay();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, OverlayItem::Kind::FullScreenAd);
  EXPECT_NE(items[0].title.find("TEST AD"), std::string::npos);
  // The countdown starts at the full 2 s set by build(), and the close button is there from the
  // start but disabled.
  EXPECT_FLOAT_EQ(items[0].countdown, 2.0f);
  ASSERT_EQ(items[0].buttons.size(), 1u);
  EXPECT_FALSE(items[0].buttons[0].enabled);
  // The second ad is refused while the first is up, and learns of it through its failure callback
  // in the next advance().
  second->show();  // one full-screen ad at a time
  services->advance(0.0);
  EXPECT_EQ(failed, 1);
  seconds(1.0);
  EXPECT_NEAR(services->overlay()[0].countdown, 1.0f, 1e-4);
  // Closing is refused halfway through the countdown.
  EXPECT_FALSE(services->pressClose());
  seconds(1.0);
  // A copy, so its place can still be used once the click has taken the overlay away.
  const OverlayButton close = services->overlay()[0].buttons[0];
  EXPECT_TRUE(close.enabled);
  EXPECT_FALSE(services->click(10.0f, 700.0f)) << "a miss does nothing";
  EXPECT_TRUE(services->click(close.rect.x + 5.0f, close.rect.y + 5.0f));
  // The game is released by the click itself, while the closed callback follows in the next
  // advance().
  EXPECT_FALSE(services->blocksGame());
  services->advance(0.0);
  EXPECT_EQ(closed, 1);
  first->show();  // a shown ad can't be shown again
  EXPECT_FALSE(services->blocksGame());
}

// A rewarded ad may be closed before its end, but then it pays nothing, and
// its screen says so before the player closes it. Its close control stays
// where it is as the reward arrives, so a press already on its way still lands.
TEST_F(ServicesFixture, ARewardedAdSaysThatClosingEarlyGivesNoReward) {
  build({});
  for (const bool early : {true, false}) {
    SCOPED_TRACE(early ? "closed early" : "watched");
    std::shared_ptr<RewardedInterstitialAd> ad;
    services->ads().loadRewardedInterstitial("r", {}, [&](auto got, std::optional<AdError>) { ad = got; });
    seconds(0.6);
    ASSERT_TRUE(ad);
    int rewards = 0;
    ad->show([&](Reward) { ++rewards; });
    // Halfway through the 2 s, where a plain interstitial's button would still be disabled.
    seconds(1.0);
    OverlayItem item = services->overlay()[0];
    EXPECT_TRUE(item.skippable);
    ASSERT_EQ(item.buttons.size(), 1u);
    EXPECT_TRUE(item.buttons[0].enabled);
    EXPECT_EQ(item.buttons[0].label, "Close: no reward");
    if (!early) {
      const OverlayRect atOneSecond = item.buttons[0].rect;
      // Brings the total to 2.1 s, past the end of the ad. The reward is paid at that point, while
      // the ad is still on screen, and not on closing.
      seconds(1.1);
      services->advance(0.0);
      EXPECT_EQ(rewards, 1) << "the reward has arrived";
      item = services->overlay()[0];
      EXPECT_EQ(item.countdown, 0.0f);
      EXPECT_EQ(item.buttons[0].label, "Close") << "nothing is lost by closing now";
      const OverlayRect atReward = item.buttons[0].rect;
      // Compares the rectangles field by field through std::tie, so any shift or change of size is
      // caught.
      EXPECT_EQ(std::tie(atReward.x, atReward.y, atReward.w, atReward.h),
                std::tie(atOneSecond.x, atOneSecond.y, atOneSecond.w, atOneSecond.h));
    }
    EXPECT_TRUE(services->pressClose());
    services->advance(0.0);
    EXPECT_EQ(rewards, early ? 0 : 1);
  }
}

// The phone's back button closes a full-screen ad only once its close control
// works, and never answers a form for the player.
TEST_F(ServicesFixture, BackClosesAnAdOnceItsCloseControlWorks) {
  LocalServiceSettings s;
  // Needed by the second half of the test, which puts up a consent form; the ad part doesn't
  // depend on it.
  s.consentStatus = ConsentStatus::Required;
  build(s);
  auto ad = loadInterstitial("a");
  bool closed = false;
  ad->onAdFullScreenContentClosed = [&] { closed = true; };
  ad->show();
  // 1.8 s of the 2 s countdown: the close control is still disabled, and Back is refused with it.
  seconds(1.8);
  EXPECT_FALSE(services->pressBack()) << "before the countdown's end";
  EXPECT_TRUE(services->blocksGame());
  seconds(0.3);
  EXPECT_TRUE(services->pressBack());
  services->advance(0.0);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(services->pressBack()) << "nothing left to close";

  // The status has to be updated before a form can be asked for, and the 0.2 s after it cover the
  // 0.1 s consent delay.
  services->consent().update({}, nullptr);
  seconds(0.2);
  services->consent().loadAndShowConsentFormIfRequired(nullptr);
  // Longer than an ad's countdown, to show that time alone neither answers the form nor lets Back
  // close it.
  seconds(3.0);
  EXPECT_FALSE(services->pressBack());
  EXPECT_EQ(services->screen().modalKind(), OverlayItem::Kind::ConsentDialog);
}

TEST_F(ServicesFixture, WorldStepsPauseBehindAModalButTheCountdownRuns) {
  build({});
  // Declared before the world, which keeps a pointer to it, so that it is destroyed after the
  // world.
  TypeRegistry types;
  World world(WorldSettings{{}, &types});
  services->install(world);
  auto ad = loadInterstitial("a");
  ad->show();
  // 30 steps of 0.1 s are 3 s, enough for the 2 s countdown to finish while the world's frame
  // count stays at 0. The services get the time that the world does not.
  for (int i = 0; i < 30; ++i) stepWorldOrServices(world, services.get(), 0.1);
  EXPECT_EQ(world.time().frameCount, 0u);
  EXPECT_TRUE(services->pressClose());
  // With the ad gone the same call steps the world again, and this is its first frame.
  stepWorldOrServices(world, services.get(), 0.1);
  EXPECT_EQ(world.time().frameCount, 1u);
  // The world is a local and goes before the fixture's services do, so they are taken out of it
  // while both exist.
  services->uninstall();
  EXPECT_EQ(world.service<MobileAdsService>(), nullptr);
}

TEST_F(ServicesFixture, HeadlessRunsDismissAdsAndAnswerFormsByThemselves) {
  LocalServiceSettings s;
  s.consentStatus = ConsentStatus::Required;
  build(s, false, /*headless=*/true);
  auto ad = loadInterstitial("a");
  bool closed = false;
  ad->onAdFullScreenContentClosed = [&] { closed = true; };
  ad->show();
  // Just past the 2 s countdown, with no press: a headless run closes the ad and still delivers
  // the closed callback.
  seconds(2.1);
  EXPECT_TRUE(closed);
  bool updated = false;
  services->consent().update({}, [&](auto) { updated = true; });
  seconds(0.2);
  ASSERT_TRUE(updated);
  // The outer optional tells whether the callback came at all, the inner one holds the error it
  // carried. Success is therefore a filled outer with an empty inner.
  std::optional<std::optional<FormError>> answer;
  services->consent().loadAndShowConsentFormIfRequired([&](auto e) { answer = e; });
  // The form is really put up first, and only later answered by itself.
  EXPECT_EQ(services->screen().modalKind(), OverlayItem::Kind::ConsentDialog);
  seconds(1.2);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  EXPECT_EQ(services->consent().consentStatus(), ConsentStatus::Obtained);
}

TEST_F(ServicesFixture, ConsentDialogButtonsAreClickable) {
  LocalServiceSettings s;
  s.consentStatus = ConsentStatus::Required;
  build(s);
  services->consent().update({}, nullptr);
  seconds(0.2);
  // An update that finds consent required isn't enough for ads; a choice has to be made.
  EXPECT_FALSE(services->consent().canRequestAds());
  services->consent().loadAndShowConsentFormIfRequired(nullptr);
  auto items = services->overlay();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].buttons.size(), 2u);
  // Refers into the local list, which stays as it was when the click below closes the dialog.
  const auto& no = items[0].buttons[1];
  EXPECT_EQ(no.id, "doNotConsent");
  // The button has to lie inside the dialog's width, or it would be drawn or hit outside it.
  EXPECT_GE(no.rect.x, items[0].rect.x);
  EXPECT_LE(no.rect.x + no.rect.w, items[0].rect.x + items[0].rect.w);
  EXPECT_TRUE(services->click(no.rect.x + 1.0f, no.rect.y + 1.0f));
  EXPECT_EQ(services->consent().lastChoice(), false);
  // Refusing is an answer as well: requests are allowed from then on, and the status becomes
  // Obtained just as after an agreement.
  EXPECT_TRUE(services->consent().canRequestAds());
  // The answer is remembered: a later update keeps it.
  services->consent().update({}, nullptr);
  seconds(0.2);
  EXPECT_EQ(services->consent().consentStatus(), ConsentStatus::Obtained);
}

TEST_F(ServicesFixture, AppStateNotificationsReachSubscribersUntilTheyLeave) {
  build({});
  std::vector<AppState> got;
  const int id = services->ads().subscribeAppStateChanged([&](AppState s) { got.push_back(s); });
  // Changes are queued, not reported from inside the call, and both are kept in order rather than
  // merged into the latest state.
  services->setAppInForeground(false);
  services->setAppInForeground(true);
  EXPECT_TRUE(got.empty()) << "delivered in the next step, on the main thread";
  services->advance(0.0);
  EXPECT_EQ(got, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
  services->ads().unsubscribeAppStateChanged(id);
  // With the subscriber gone this change reaches nobody, so the count stays at two.
  services->setAppInForeground(true);
  services->advance(0.0);
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(ServicesFixture, VideoPlacementShowsOnlyOnceLoaded) {
  build({});
  // Writes every callback into one list, so the test can check the order of events as well as
  // which ones came.
  struct Listener : VideoAdsListener {
    std::vector<std::string> events;
    void onInitializationComplete() override { events.push_back("init"); }
    void onAdLoaded(const std::string& p) override { events.push_back("loaded " + p); }
    void onShowFailure(const std::string&, VideoAdsShowError, const std::string&) override { events.push_back("fail"); }
    void onShowStart(const std::string&) override { events.push_back("start"); }
    void onShowComplete(const std::string&, VideoAdsShowCompletion c) override {
      events.push_back(c == VideoAdsShowCompletion::Completed ? "completed" : "skipped");
    }
  };
  auto listener = std::make_shared<Listener>();
  // Asked for before initialization, which gives the first "fail" in the list.
  services->video().show("p", listener);
  services->video().initialize("game", true, listener);
  seconds(0.3);
  // Initialized by now but not loaded, hence the second "fail".
  services->video().show("p", listener);
  services->video().load("p", listener);
  seconds(0.6);
  services->video().show("p", listener);
  // The full 2 s, after which closing counts as completed rather than skipped.
  seconds(2.0);
  EXPECT_TRUE(services->pressClose());
  services->advance(0.0);
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"fail", "init", "fail", "loaded p", "start", "completed"}));
  // Showing uses up the load, so the placement has to be loaded again before the next show.
  EXPECT_FALSE(services->video().isLoaded("p"));
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

TEST(ConsentMemory, AnAnswerIsRememberedInTheDataDirForTheNextRun) {
  LogCapture logs;
  const TempDir temp("bt-consent-memory");
  const auto dir = temp / "data";
  // One run of the program: new services over the same data folder, an update, an answer if one is
  // required, and the status as it stood before that answer. The services are destroyed on return,
  // so what the next run knows comes from the folder.
  auto run = [&](ConsentStatus asked, bool answer) {
    LocalServicesSetup setup;
    setup.settings.consentStatus = asked;
    // Without a delay the advance(0.0) below is enough to deliver the update.
    setup.settings.consentDelaySeconds = 0.0;
    setup.dataDir = dir;
    LocalServices services(std::move(setup));
    services.consent().update({}, nullptr);
    services.advance(0.0);
    const ConsentStatus before = services.consent().consentStatus();
    if (before == ConsentStatus::Required) {
      services.consent().loadAndShowConsentFormIfRequired(nullptr);
      EXPECT_TRUE(services.pressConsent(answer));
    }
    return before;
  };
  EXPECT_EQ(run(ConsentStatus::Required, false), ConsentStatus::Required);
  // The answer saved by the first run was a refusal, and it is kept all the same.
  EXPECT_EQ(run(ConsentStatus::Required, true), ConsentStatus::Obtained) << "not asked twice";
  // Where no consent is required, a stored answer doesn't change that.
  EXPECT_EQ(run(ConsentStatus::NotRequired, true), ConsentStatus::NotRequired);
  // Opening the stream truncates the file, so none of the saved answer is left.
  std::ofstream(dir / ConsentService::kStateFile) << "garbage";
  // Unreadable memory is treated as no memory: the status returns to Required, with a warning in
  // the log.
  EXPECT_EQ(run(ConsentStatus::Required, true), ConsentStatus::Required) << "a damaged file asks again";
  EXPECT_TRUE(logs.contains("consent will be asked again", LogLevel::Warning));
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- frequency caps

// The default caps against a store and a clock the test holds: what came
// before (in this run, or recorded by an earlier one), then one request.
enum class Ask { Interstitial, Video, AppOpen, Rewarded };

// Holds the store and the clock outside the services, so calling start() again acts as a new run
// of the program on the same device. The caps stay at their defaults here.
struct Pacing : ::testing::Test {
  LogCapture logs;
  MemoryPrefStore store;
  // Time moves only when a test moves it. The start lies far enough from the clock's epoch to
  // count back several hours to an earlier run.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Clock::TimePoint{std::chrono::hours{500000}});
  std::unique_ptr<LocalServices> services;

  void start() {
    LocalServicesSetup setup;
    // With no delays, advance(0.0) is enough for an answer, so no pacing time passes while an ad
    // is loading.
    setup.settings.initDelaySeconds = 0.0;
    setup.settings.loadDelaySeconds = 0.0;
    setup.settings.fullScreenSeconds = 1.0;
    // Keeps an ad on screen until filled() closes it, so blocksGame() tells reliably whether it
    // was shown.
    setup.settings.autoDismiss = false;
    setup.prefs = &store;
    // The store key that the pacing reads to learn of a win.
    setup.winKey = "won";
    setup.clock = clock;
    services = std::make_unique<LocalServices>(std::move(setup));
    // The video calls need a listener, but these tests read the outcome from the services
    // themselves.
    struct Quiet : VideoAdsListener {};
    video_ = std::make_shared<Quiet>();
    services->video().initialize("game", false, video_);
    services->advance(0.0);
  }
  // Asks for one ad of the kind and, when it is shown, watches it and closes it.
  bool filled(Ask ask) {
    bool shown = false;
    if (ask == Ask::Video) {
      services->video().load("p", video_);
      services->advance(0.0);
      services->video().show("p", video_);
      shown = services->blocksGame();
      // Showing uses up the load, so exactly one of the two holds: the ad is up, or the placement
      // is still loaded.
      EXPECT_EQ(shown, !services->video().isLoaded("p")) << "a capped placement stays loaded";
    } else {
      // The three kinds share this base, so one generic callback can keep whichever ad was asked
      // for.
      std::shared_ptr<FullScreenAd> ad;
      auto keep = [&](auto got, std::optional<AdError>) { ad = got; };
      if (ask == Ask::Interstitial) services->ads().loadInterstitial("i", {}, keep);
      if (ask == Ask::AppOpen) services->ads().loadAppOpen("o", {}, keep);
      if (ask == Ask::Rewarded) services->ads().loadRewardedInterstitial("r", {}, keep);
      services->advance(0.0);
      if (!ad) return false;
      // Asked before show(), because showing would change the answer.
      const bool canShow = ad->canShowAd();
      std::optional<AdError> failed;
      ad->onAdFullScreenContentFailed = [&](const AdError& e) { failed = e; };
      // The kinds have their own show() calls, the rewarded one with a reward callback, so the
      // cast finds the one that fits.
      if (auto* i = dynamic_cast<InterstitialAd*>(ad.get())) i->show();
      if (auto* o = dynamic_cast<AppOpenAd*>(ad.get())) o->show();
      if (auto* r = dynamic_cast<RewardedInterstitialAd*>(ad.get())) r->show([](Reward) {});
      services->advance(0.0);
      shown = services->blocksGame();
      EXPECT_EQ(canShow, shown) << "the can-show test tells the truth";
      if (!shown) {
        EXPECT_TRUE(failed && failed->message.starts_with("No fill")) << (failed ? failed->message : "no answer");
        // Lifts the caps for a moment to tell a held-back ad from a used-up one: without caps it
        // must be showable. They have to be put back, or the later requests of the test would run
        // uncapped.
        const AdCaps caps = services->settings().caps;
        services->settings().caps = AdCaps::none();
        EXPECT_TRUE(ad->canShowAd()) << "a capped ad stays loaded for later";
        services->settings().caps = caps;
      }
    }
    if (shown) {
      // The whole 1 s countdown, after which the ad may be closed. This moves the services' time,
      // not the clock that the gaps are measured on.
      services->advance(1.0);
      EXPECT_TRUE(services->pressClose());
      services->advance(0.0);
    }
    return shown;
  }

 private:
  // Kept as a member because each video request in filled() uses the listener made in start().
  std::shared_ptr<VideoAdsListener> video_;
};

// One history and one request. The fields read in the order they are played out: the store before
// the run, an ad within it, a wait, then the request under test.
struct CapCase {
  const char* name;
  bool won;                           // the player has won a level
  bool runBefore;                     // an earlier run left its mark in the store
  std::optional<Ask> before;          // shown in this run, at the start
  std::chrono::seconds later;         // then this much later...
  Ask ask;                            // ...this is asked for
  bool fills;
  std::optional<std::chrono::minutes> appOpenAgo = std::nullopt;  // an earlier run's app-open ad
  // With a win stored, the run has first gone on for a full gap of play (the first full-screen ad waits that long).
  bool playedAGap = true;
};

// Adds the parameter through the interface, since Pacing is already a gtest Test.
class Caps : public Pacing, public ::testing::WithParamInterface<CapCase> {};

TEST_P(Caps, FillOrNoFill) {
  const CapCase& c = GetParam();
  // The store is filled before start(), because these marks stand for what earlier runs left
  // behind.
  if (c.won) store.setInt("won", 1);
  if (c.runBefore) store.setInt(AdPacing::kRunBeforeKey, 1);
  if (c.appOpenAgo) {
    // Stored as whole minutes since the clock's epoch. For 3 hours ago that is 499997 h * 60 =
    // 29999820, which fits an int.
    store.setInt(AdPacing::kAppOpenShownKey,
                 int(std::chrono::duration_cast<std::chrono::minutes>((clock->now() - *c.appOpenAgo).time_since_epoch())
                         .count()));
  }
  start();
  // Moves past the wait for the first full-screen ad, so that rows about later gaps aren't held
  // back by it.
  if (c.won && c.playedAGap) clock->advance(150s);
  if (c.before) {
    ASSERT_TRUE(filled(*c.before)) << "what came before was not shown";
  }
  // May be negative: ClockSetBack moves an hour into the past.
  clock->advance(c.later);
  EXPECT_EQ(filled(c.ask), c.fills);
}

// Limits are tested on both sides: 149 s is refused and 150 s filled, likewise 89 s and 90 s, or 3
// h 59 min and 4 h. Reaching the limit exactly is enough.
INSTANTIATE_TEST_SUITE_P(
    Defaults, Caps,
    ::testing::Values(
        // Nothing full-screen before the first win on a fresh store; the player's own rewarded ad is never held.
        CapCase{"NoInterstitialBeforeTheFirstWin", false, true, {}, 0s, Ask::Interstitial, false},
        CapCase{"NoVideoBeforeTheFirstWin", false, true, {}, 0s, Ask::Video, false},
        CapCase{"RewardedBeforeTheFirstWin", false, false, {}, 0s, Ask::Rewarded, true},
        CapCase{"InterstitialOnceWon", true, true, {}, 0s, Ask::Interstitial, true},
        // The first one too waits 150 s of play: from the run's start for a player who had won before.
        CapCase{"InterstitialEarlyInARunAfterAWin", true, true, {}, 149s, Ask::Interstitial, false, {}, false},
        CapCase{"InterstitialAGapIntoARunAfterAWin", true, true, {}, 150s, Ask::Interstitial, true, {}, false},
        // One full-screen ad per 150 s, whichever network fills it.
        CapCase{"InterstitialAgainAt149s", true, true, Ask::Interstitial, 149s, Ask::Interstitial, false},
        CapCase{"InterstitialAgainAt150s", true, true, Ask::Interstitial, 150s, Ask::Interstitial, true},
        CapCase{"VideoSoonAfterAnInterstitial", true, true, Ask::Interstitial, 60s, Ask::Video, false},
        CapCase{"InterstitialSoonAfterAVideo", true, true, Ask::Video, 60s, Ask::Interstitial, false},
        CapCase{"VideoAfterTheGap", true, true, Ask::Interstitial, 150s, Ask::Video, true},
        CapCase{"RewardedRightAfterAnInterstitial", true, true, Ask::Interstitial, 0s, Ask::Rewarded, true},
        // 90 s after a rewarded ad.
        CapCase{"InterstitialAt89sAfterARewarded", true, true, Ask::Rewarded, 89s, Ask::Interstitial, false},
        CapCase{"InterstitialAt90sAfterARewarded", true, true, Ask::Rewarded, 90s, Ask::Interstitial, true},
        // A clock set back lifts the wait rather than holding ads for good.
        CapCase{"ClockSetBack", true, true, Ask::Interstitial, -3600s, Ask::Interstitial, true},
        // The app-open ad: never in the first run, then once per 4 hours, across runs.
        CapCase{"AppOpenInTheFirstRun", true, false, {}, 0s, Ask::AppOpen, false},
        CapCase{"AppOpenInALaterRun", false, true, {}, 0s, Ask::AppOpen, true},
        CapCase{"AppOpenAgainAt3h59", false, true, Ask::AppOpen, 3h + 59min, Ask::AppOpen, false},
        CapCase{"AppOpenAgainAt4h", false, true, Ask::AppOpen, 4h, Ask::AppOpen, true},
        CapCase{"AppOpenAnEarlierRunShowed3hAgo", false, true, {}, 0s, Ask::AppOpen, false, 3h},
        CapCase{"AppOpenAnEarlierRunShowed4hAgo", false, true, {}, 0s, Ask::AppOpen, true, 4h},
        CapCase{"AppOpenIsNotAnInterstitial", true, true, Ask::AppOpen, 0s, Ask::Interstitial, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The first run marks the store, so the next run is not a first one; the win
// is read as the game writes it, not just at start.
TEST_F(Pacing, TheFirstRunMarksTheStoreAndAWinCountsAtOnce) {
  start();
  // The store is empty, so this run counts as the first, and it stays so for the run's whole
  // length.
  EXPECT_TRUE(services->pacing().firstRun());
  EXPECT_FALSE(filled(Ask::AppOpen));
  EXPECT_FALSE(filled(Ask::Interstitial));
  // Written while the services are running. The refusal that follows has a new reason, which the
  // log line below confirms: the win is known, but the wait has just begun.
  store.setInt("won", 1);
  EXPECT_FALSE(filled(Ask::Interstitial)) << "the first waits a gap of play after the first win";
  EXPECT_TRUE(logs.contains("150 s of play before the first full-screen ad", LogLevel::Info));
  clock->advance(150s);
  EXPECT_TRUE(filled(Ask::Interstitial));
  // A second run over the same store, which now holds the first run's mark.
  start();
  EXPECT_FALSE(services->pacing().firstRun());
  // Shown straight after the interstitial with no time between them, since the app-open ad keeps
  // to its own gap.
  EXPECT_TRUE(filled(Ask::AppOpen));
  // One hour of the four. The new run has shown nothing itself, so the refusal has to come from
  // the time kept in the store.
  clock->advance(1h);
  start();
  EXPECT_FALSE(filled(Ask::AppOpen)) << "the last showing is kept across runs";
  EXPECT_TRUE(logs.contains("4 h between app-open ads", LogLevel::Info));
}

// No preference store is given, so nothing can tell of an earlier run or a win, and the default
// caps hold full-screen ads back.
TEST_F(Pacing, WithoutAStoreEveryRunIsAFirstOneWithNoWin) {
  LocalServicesSetup setup;
  setup.clock = clock;
  LocalServices bare(std::move(setup));
  EXPECT_TRUE(bare.pacing().firstRun());
  // A filled result means the ad is held back, an empty one that it may be shown.
  EXPECT_TRUE(bare.pacing().interstitialHeldBack(AdCaps{}).has_value());
  // With the caps off, neither the missing win nor the first run holds anything back.
  EXPECT_FALSE(bare.pacing().interstitialHeldBack(AdCaps::none()).has_value());
  EXPECT_FALSE(bare.pacing().appOpenHeldBack(AdCaps::none()).has_value());
}

}  // namespace
}  // namespace bt::test
