/*
 * Works out a consent status from the local settings and the user's stored yes or no, and asks
 * again through a modal form when needed. The constructor loads the stored answer, update()
 * combines it with the settings, and both form methods go through showForm(), whose close handler
 * records the new answer and saves it. Results are posted to the shared event queue, so a callback
 * runs in a queue pass and not inside the call that asked. The status starts as Unknown, so an
 * update() must have been delivered before loadAndShowConsentFormIfRequired() can put up a form.
 */
#include "platform/services/ConsentService.h"


#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/prefs/DataFile.h"

namespace bt {

// Parsing runs with exceptions off, so broken JSON yields a discarded value that fails
// is_object(). The type check is strict: {"consent": false} is an answer of no, while {"consent":
// 0} is no answer at all.
std::optional<bool> parseConsentState(std::string_view text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object() && j.contains("consent") && j["consent"].is_boolean()) return j["consent"].get<bool>();
  return std::nullopt;
}

ConsentService::ConsentService(std::shared_ptr<ServiceCore> core, std::filesystem::path stateDir)
    : core_(std::move(core)) {
  // stateFile_ stays empty here, which is what makes remember() skip the disk later.
  if (stateDir.empty()) return;
  stateFile_ = stateDir / kStateFile;
  const datafile::ReadResult read = datafile::readRegular(stateFile_, 64u << 10);
  if (read.status == datafile::ReadResult::Status::Absent) return;
  const std::optional<bool> answer = read.ok() ? parseConsentState(read.bytes) : std::nullopt;
  if (answer) {
    // status_ is left Unknown even with a stored answer; update() decides whether that answer
    // counts.
    answered_ = true;
    choice_ = *answer;
    return;
  }
  // A damaged file only means the user is asked again; aside it goes, so the
  // new answer has a place to be written.
  std::string why;
  const auto aside = datafile::setAside(stateFile_, why);
  log::warning(stateFile_.string() + ": " + (read.ok() ? std::string("unreadable") : read.why) +
               "; consent will be asked again" +
               (aside ? "; moved it to " + aside->string() : "; it cannot be moved aside (" + why + ")"));
}

void ConsentService::remember() const {
  if (stateFile_.empty() || !choice_) return;
  std::string why;
  if (!datafile::writeAtomically(stateFile_, nlohmann::json{{"consent", *choice_}}.dump() + "\n", why)) {
    log::warning(stateFile_.string() + ": the consent answer could not be saved (" + why + ")");
  }
}

void ConsentService::update(const ConsentRequestParameters& params, ConsentCallback done) {
  params_ = params;
  ++updates_;
  // The error is fixed when the request is made, but the consent and privacy values are read when
  // it is delivered. A failed update leaves status_ and privacy_ as they were.
  std::optional<FormError> error;
  if (!core_->network.reachable()) {
    error = FormError{2, "Network error: the consent information could not be fetched"};
  } else if (core_->settings.consentUpdateError) {
    error = FormError{3, "Internal error: the consent information could not be updated"};
  }
  core_->events.post(core_->settings.consentDelaySeconds, [self = weak_from_this(), error, done = std::move(done)] {
    auto s = self.lock();
    if (!s) return;
    if (!error) {
      // A user who already answered keeps the answer where consent is asked at all.
      const ConsentStatus asked = s->core_->settings.consentStatus;
      // Obtained means answered, not agreed: a stored "no" with Required becomes Obtained. With
      // NotRequired the stored answer changes nothing.
      s->status_ = s->answered_ && asked == ConsentStatus::Required ? ConsentStatus::Obtained : asked;
      s->privacy_ = s->core_->settings.privacyOptions;
    }
    if (done) done(error);
  });
}

// Returns false when the screen does not take the modal; `done` is then not called from here and
// the caller has to report the failure.
bool ConsentService::showForm(std::string title, std::string text, ConsentCallback done) {
  ServiceScreen::Modal m;
  m.kind = OverlayItem::Kind::ConsentDialog;
  m.title = std::move(title);
  m.detail = std::move(text);
  m.buttons = {{"consent", "Consent"}, {"doNotConsent", "Do not consent"}};
  m.onClosed = [self = weak_from_this(), done](const std::string& button, bool) {
    auto s = self.lock();
    if (!s) return;
    // Every button name other than "consent" is recorded as a refusal.
    s->choice_ = button == "consent";
    s->answered_ = true;
    s->status_ = ConsentStatus::Obtained;  // an answer either way settles the question
    s->remember();
    log::info(std::string("local consent: the user chose '") + button + "'");
    s->core_->events.post(0.0, [done] {
      if (done) done(std::nullopt);
    });
  };
  return core_->screen.showModal(std::move(m));
}

void ConsentService::loadAndShowConsentFormIfRequired(ConsentCallback done) {
  auto answer = [this](ConsentCallback d, std::optional<FormError> e) {
    core_->events.post(core_->settings.consentDelaySeconds, [d, e] {
      if (d) d(e);
    });
  };
  // Unknown also lands here, so a call made before any update reports success without showing a
  // form.
  if (status_ != ConsentStatus::Required) return answer(std::move(done), std::nullopt);
  if (core_->settings.consentFormError || !core_->network.reachable()) {
    return answer(std::move(done), FormError{1, "The consent form could not be loaded"});
  }
  // `done` is copied into showForm() because the failure branch still needs it.
  if (!showForm("Privacy and ads",
                "This game shows test ads from a local service. Nothing leaves this computer. "
                "May we show ads chosen for you?",
                done)) {
    answer(std::move(done), FormError{4, "Another form or ad is on screen"});
  }
}

void ConsentService::showPrivacyOptionsForm(ConsentCallback done) {
  auto error = [this](ConsentCallback d, FormError e) {
    core_->events.post(0.0, [d, e] {
      if (d) d(e);
    });
  };
  // privacy_ is filled in by a successful update(), so until then this request is refused.
  if (privacy_ != PrivacyOptionsRequirementStatus::Required) {
    return error(std::move(done), FormError{5, "The privacy options form is not required for this user"});
  }
  if (!showForm("Privacy options", "Change your choice about ads chosen for you.", done)) {
    error(std::move(done), FormError{4, "Another form or ad is on screen"});
  }
}

}  // namespace bt
