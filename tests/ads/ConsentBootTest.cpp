/*
 * Boots the game scene under different consent settings and checks which screens appear and
 * whether ads start. Each test sets up local service settings, builds the world, loads the boot
 * scene and steps time, answering the consent form through the services where one is shown.
 * Screens, the form, the ad manager and the log are then compared with the expected outcome.
 * Settings have to be filled in before the build, because that is where they are handed over.
 */
#include "AdsFixture.h"

namespace bt::test {
namespace {

// The first group of fields is the input: the status the service reports and the faults to inject.
// The last two are the expected results.
struct BootCase {
  const char* name;
  ConsentStatus status;
  bool updateError;
  bool formError;
  bool offline;
  bool consentScreenShown;  // at any moment of the boot
  bool adsStarted;
};

class ConsentBoot : public AdsWorld, public ::testing::WithParamInterface<BootCase> {};

TEST_P(ConsentBoot, ScreensAndAdsFollowTheConsentAnswer) {
  const BootCase& c = GetParam();
  LocalServiceSettings s = fastSettings();
  s.consentStatus = c.status;
  s.consentUpdateError = c.updateError;
  s.consentFormError = c.formError;
  build(s, c.offline);
  load(kBootScene);
  // The screens are looked up before the first step, so the loop can watch them from the first
  // frame. The at(0) call throws if the scene has no GameLoad.
  GameObject* consentScreen = world->findObjectsOfType<GameLoad>().at(0)->ConsentLoadingScreen.get();
  GameObject* splash = world->findObjectsOfType<GameLoad>().at(0)->SplashLoadingScreen.get();
  bool consentSeen = false;
  bool formSeen = false;
  // Thirty steps of 0.1 are 3 seconds of game time, plus two extra steps whenever the form is
  // answered.
  for (int i = 0; i < 30; ++i) {
    world->step(0.1);
    // Both the consent screen and the form are gone again by the end of the boot, so each sighting
    // is latched here instead of being read after the loop.
    consentSeen |= consentScreen->activeSelf();
    formSeen |= services->screen().modalKind() == OverlayItem::Kind::ConsentDialog;
    // The user answers the form as soon as it is up; the splash must not come before.
    if (services->screen().modalKind() == OverlayItem::Kind::ConsentDialog) {
      EXPECT_FALSE(splash->activeSelf());
      ASSERT_TRUE(services->pressConsent(true));
      world->step(0.1);
      world->step(0.1);  // the answer, then the per-frame watch
      EXPECT_TRUE(splash->activeSelf()) << "splash within a frame of consent";
    }
  }
  EXPECT_EQ(consentSeen, c.consentScreenShown);
  // The form needs a required status and no fault on the way. In the FormError case the consent
  // screen is seen, but the form never is and ads stay off.
  EXPECT_EQ(formSeen, c.status == ConsentStatus::Required && !c.formError && !c.updateError && !c.offline);
  EXPECT_TRUE(splash->activeSelf());
  EXPECT_FALSE(consentScreen->activeSelf());
  EXPECT_EQ(manager().isAdInitialized, c.adsStarted);
  EXPECT_EQ(services->ads().initialized(), c.adsStarted);
  // Offline no update request is made at all, so there are no request parameters to look at and
  // the block below is skipped.
  EXPECT_EQ(services->consent().updateRequests(), c.offline ? 0 : 1);
  if (!c.offline) {
    EXPECT_FALSE(services->consent().lastParameters().tagForUnderAgeOfConsent);
    EXPECT_FALSE(services->consent().lastParameters().debugGeographyEnabled);
  }
}

// After the name and status the columns are update error, form error, offline, consent screen
// shown and ads started. The Required row therefore ends in true, true: the screen appears and ads
// start once the form is accepted.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ConsentBoot,
    ::testing::Values(
        BootCase{"NotRequired", ConsentStatus::NotRequired, false, false, false, false, true},
        BootCase{"Required", ConsentStatus::Required, false, false, false, true, true},
        BootCase{"AlreadyObtained", ConsentStatus::Obtained, false, false, false, false, true},
        // Not yet determined: the splash comes, but ads may not be requested.
        BootCase{"Unknown", ConsentStatus::Unknown, false, false, false, false, false},
        // The error leaves the status undetermined, so no ads either.
        BootCase{"UpdateError", ConsentStatus::NotRequired, true, false, false, false, false},
        BootCase{"FormError", ConsentStatus::Required, false, true, false, true, false},
        BootCase{"NoNetwork", ConsentStatus::NotRequired, false, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWorld, RequiredConsentWaitsOnTheConsentScreenUntilTheUserAnswers) {
  LocalServiceSettings s = fastSettings();
  s.consentStatus = ConsentStatus::Required;
  build(s);
  load(kBootScene);
  // Five seconds pass with no answer, longer than the whole loop of the boot cases, to show that
  // the wait does not time out into the splash or the ads.
  seconds(5.0);
  GameLoad* gl = world->findObjectsOfType<GameLoad>().at(0);
  EXPECT_TRUE(gl->ConsentLoadingScreen->activeSelf());
  EXPECT_FALSE(gl->SplashLoadingScreen->activeSelf());
  EXPECT_TRUE(services->blocksGame());
  EXPECT_FALSE(manager().isAdInitialized);
  EXPECT_FALSE(consent().Check);
  ASSERT_TRUE(services->pressConsent(false));  // "do not consent" settles the question too
  seconds(0.3);
  EXPECT_TRUE(consent().Check);
  EXPECT_TRUE(gl->SplashLoadingScreen->activeSelf());
  EXPECT_FALSE(gl->ConsentLoadingScreen->activeSelf());
  EXPECT_TRUE(manager().isAdInitialized);
  EXPECT_EQ(logs.count("Consent Done"), 1);
}

TEST_F(AdsWorld, EveryPathStartsTheSdksOnce) {
  // Obtained at start: the update answer and the per-frame watch both try to start the ads.
  LocalServiceSettings s = fastSettings();
  s.consentStatus = ConsentStatus::Obtained;
  build(s);
  load(kBootScene);
  seconds(2.0);
  // One more call by hand, after the boot has already finished. Both log counts must still be 1,
  // so a repeated start has to be harmless.
  consent().LoadGame();
  seconds(1.0);
  EXPECT_EQ(logs.count("Initialization complete."), 1);
  EXPECT_EQ(logs.count("Consent Done"), 1);
}

// The requirement status is the input, and buttonOn says whether the privacy button should be
// offered for it.
struct PrivacyCase {
  const char* name;
  PrivacyOptionsRequirementStatus status;
  bool buttonOn;
};

class PrivacyButton : public AdsWorld, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(PrivacyButton, OnlyForUsersWhoMustBeOfferedTheForm) {
  LocalServiceSettings s = fastSettings();
  s.privacyOptions = GetParam().status;
  build(s);
  load(kBootScene);
  seconds(1.0);
  EXPECT_EQ(consent().UserConsent_Complete, GetParam().buttonOn);
  EXPECT_TRUE(logs.contains(GetParam().buttonOn ? "UserConsent_CompleteTrue" : "UserConsent_CompleteFalse",
                            LogLevel::Info));
  // The form is opened in every case, even with the button off. There the request is refused with
  // this error, which is announced to the log check before the call.
  if (!GetParam().buttonOn) logs.expectError("Error: The privacy options form is not required");
  consent().OpenPrivacyOptions();
  EXPECT_TRUE(logs.contains("Showing privacy options form.", LogLevel::Info));
  world->step(0.1);
  EXPECT_EQ(services->screen().modalKind() == OverlayItem::Kind::ConsentDialog, GetParam().buttonOn);
  if (GetParam().buttonOn) {
    ASSERT_TRUE(services->pressConsent(true));
    world->step(0.1);
  }
  // The text is the common start of the True and False messages, so it counts both: one from the
  // boot and one after the request. The refused cases reach 2 as well, so the refresh also follows
  // an error.
  EXPECT_EQ(logs.count("UserConsent_Complete"), 2);  // refreshed after the form's answer
}

INSTANTIATE_TEST_SUITE_P(Requirement, PrivacyButton,
                         ::testing::Values(PrivacyCase{"Required", PrivacyOptionsRequirementStatus::Required, true},
                                           PrivacyCase{"NotRequired", PrivacyOptionsRequirementStatus::NotRequired,
                                                       false},
                                           PrivacyCase{"Unknown", PrivacyOptionsRequirementStatus::Unknown, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bt::test
