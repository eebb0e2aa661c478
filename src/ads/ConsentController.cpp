/*
 * Turns the consent service's state into boot screen changes and the start of the ad SDKs.
 * GatherConsent refreshes the state, then either shows the form or goes straight on to the splash
 * screen and the ads. After the form, control comes back by one of two ways: update() notices the
 * Obtained status, or a form error calls LoadGame. Both end in showSplashAndStartAds. The service
 * callbacks hold a Ref and look the controller up again, because it may be gone by the time they
 * run.
 */
#include "ads/ConsentController.h"

#include "ads/AdvertManager.h"
#include "ads/BootScreens.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/services/ConsentService.h"

namespace bt {

void ConsentController::reflect(Reflector<ConsentController>& r) {
  r.field("Check", &ConsentController::Check)
      .op("LoadGame", &ConsentController::LoadGame)
      .op("Consent_Done", &ConsentController::Consent_Done)
      .op("UpdatePrivacyButton", &ConsentController::UpdatePrivacyButton)
      .op("OpenPrivacyOptions", &ConsentController::OpenPrivacyOptions)
      .op("ShowPrivacyOptionsForm", &ConsentController::ShowPrivacyOptionsForm);
}

bool ConsentController::CanRequestAds() const {
  const ConsentService* s = world().service<ConsentService>();
  return s && s->canRequestAds();
}

// onComplete gets a message when the service is missing or the update fails, and nullopt once
// InitializeAds has been called here. The form branch returns without calling it.
void ConsentController::GatherConsent(std::function<void(std::optional<std::string>)> onComplete) {
  ConsentService* service = world().service<ConsentService>();
  if (!service) {
    if (onComplete) onComplete(std::string("no consent service"));
    return;
  }
  ConsentRequestParameters params;
  params.tagForUnderAgeOfConsent = false;
  params.debugGeographyEnabled = false;
  Ref<ConsentController> self = ref<ConsentController>();
  service->update(params, [self, onComplete](std::optional<FormError> error) {
    ConsentController* cc = self.get();
    if (!cc) return;
    // Comes before the error check, so the privacy flag is refreshed after a failed update too.
    cc->UpdatePrivacyButton();
    if (error) {
      if (onComplete) onComplete(error->message);
      return;
    }
    ConsentService* s = cc->world().service<ConsentService>();
    if (s && s->consentStatus() == ConsentStatus::Required) {
      if (BootScreens* b = BootScreens::current()) b->ShowConsentLoading();
      s->loadAndShowConsentFormIfRequired([self](std::optional<FormError> formError) {
        if (!formError) return;  // the per-frame watch moves on once consent is obtained
        if (ConsentController* c = self.get()) c->LoadGame();
      });
      return;
    }
    if (BootScreens* b = BootScreens::current()) b->ShowSplashLoading();
    AdvertManager* m = AdvertManager::instance.get();
    if (m && m->IsInternetConnection() && cc->CanRequestAds()) {
      m->InitializeAds();
      if (onComplete) onComplete(std::nullopt);
    }
  });
}

void ConsentController::update() {
  // Check latches the watch: Consent_Done sets it first, so later frames stop here and the ads are
  // not started again every frame.
  if (Check) return;
  const ConsentService* s = world().service<ConsentService>();
  if (s && s->consentStatus() == ConsentStatus::Obtained) Consent_Done();
}

void ConsentController::showSplashAndStartAds() {
  if (BootScreens* b = BootScreens::current()) {
    b->ShowSplashLoading();
    b->HideConsentLoading();
  }
  AdvertManager* m = AdvertManager::instance.get();
  // The ads need all three: a live manager, a network and permission. When one is missing the
  // splash screen has still been shown, so the boot screens move on without ads.
  if (m && m->IsInternetConnection() && CanRequestAds()) m->InitializeAds();
}

void ConsentController::Consent_Done() {
  Check = true;
  showSplashAndStartAds();
  log::info("Consent Done");
}

void ConsentController::LoadGame() { showSplashAndStartAds(); }

void ConsentController::UpdatePrivacyButton() {
  const ConsentService* s = world().service<ConsentService>();
  // A missing service counts as "not required" and clears the flag.
  UserConsent_Complete =
      s && s->privacyOptionsRequirementStatus() == PrivacyOptionsRequirementStatus::Required;
  log::info(std::string("UserConsent_Complete") + (UserConsent_Complete ? "True" : "False"));
}

void ConsentController::OpenPrivacyOptions() { ShowPrivacyOptionsForm(); }

void ConsentController::ShowPrivacyOptionsForm() {
  log::info("Showing privacy options form.");
  ConsentService* s = world().service<ConsentService>();
  Ref<ConsentController> self = ref<ConsentController>();
  auto answer = [self](std::optional<FormError> error) {
    if (error) log::error("Error: " + error->message);
    if (ConsentController* c = self.get()) c->UpdatePrivacyButton();
  };
  // Without a service the same handler runs at once, so the error is logged and the privacy flag
  // refreshed just as after a real form.
  if (!s) return answer(FormError{0, "no consent service"});
  s->showPrivacyOptionsForm(answer);
}

}  // namespace bt
