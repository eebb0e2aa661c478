#pragma once
// The local consent service: consent information, the consent form and the
// privacy options form, shown as a modal dialog on the shared screen layer.
// Answers arrive on the main thread after the consent delay. The user's answer
// is remembered in "consent_state.json" in the data directory (when one is
// given), as the phone service remembers it between runs. The file is replaced
// whole (a temporary file renamed over it); one that is no file, or no answer,
// is moved aside with a warning and the user is asked again.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/ServiceCore.h"

namespace bt {

struct FormError {
  int errorCode = 0;
  std::string message;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  bool debugGeographyEnabled = false;
};

using ConsentCallback = std::function<void(std::optional<FormError>)>;

// The answer stored in a consent file's text; nothing when the text is not one.
std::optional<bool> parseConsentState(std::string_view text);

class ConsentService : public std::enable_shared_from_this<ConsentService> {
 public:
  static constexpr const char* kStateFile = "consent_state.json";

  // `stateDir` empty: the answer lives only as long as the service.
  explicit ConsentService(std::shared_ptr<ServiceCore> core, std::filesystem::path stateDir = {});

  void update(const ConsentRequestParameters& params, ConsentCallback done);
  ConsentStatus consentStatus() const { return status_; }
  PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const { return privacy_; }
  bool canRequestAds() const { return status_ == ConsentStatus::Obtained || status_ == ConsentStatus::NotRequired; }
  // Shows the form when the status is required; answers once it was closed.
  void loadAndShowConsentFormIfRequired(ConsentCallback done);
  void showPrivacyOptionsForm(ConsentCallback done);

  // The user's last answer on a form (tests).
  std::optional<bool> lastChoice() const { return choice_; }
  const ConsentRequestParameters& lastParameters() const { return params_; }
  int updateRequests() const { return updates_; }

 private:
  bool showForm(std::string title, std::string text, ConsentCallback done);
  void remember() const;
  std::shared_ptr<ServiceCore> core_;
  std::filesystem::path stateFile_;
  bool answered_ = false;  // this user gave an answer, now or in an earlier run
  ConsentStatus status_ = ConsentStatus::Unknown;
  PrivacyOptionsRequirementStatus privacy_ = PrivacyOptionsRequirementStatus::Unknown;
  ConsentRequestParameters params_;
  std::optional<bool> choice_;
  int updates_ = 0;
};

}  // namespace bt
