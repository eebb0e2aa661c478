#pragma once
// The consent step of the boot: fetches the user's consent state, shows the
// consent form where it is required, moves the boot screens on and starts the
// ad SDKs once ads may be requested. Lives on the ad manager's object.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class ConsentController : public Component {
 public:
  bool Check = false;
  bool UserConsent_Complete = false;
  std::shared_ptr<void> _consentForm;

  // Consent obtained or not required.
  bool CanRequestAds() const;

  // `onComplete` receives an error message, or nothing.
  void GatherConsent(std::function<void(std::optional<std::string>)> onComplete);
  void LoadGame();
  void Consent_Done();
  void UpdatePrivacyButton();
  void OpenPrivacyOptions();
  void ShowPrivacyOptionsForm();

  static void reflect(Reflector<ConsentController>& r);

 protected:
  void update() override;

 private:
  void showSplashAndStartAds();
};

}  // namespace bt
