#pragma once
// How the local ads, consent, video-ads and network services behave. Read from
// "local_services.json" in the data directory; anything absent or bad keeps
// the default below (with a logged warning for bad values). Tests set the
// struct directly.
//
// {
//   "networkReachable": true,
//   "initDelaySeconds": 0.5, "loadDelaySeconds": 1.0,
//   "fullScreenSeconds": 5,            // countdown of a full-screen test ad
//   "failingUnits": ["unit", ...],     // loads of these units answer "no fill"
//   "failingShowUnits": ["unit", ...], // these ads load but fail to show
//   "autoDismiss": false,              // answer forms and close ads by themselves
//   "consent": { "status": "notRequired" | "required" | "obtained" | "unknown" | "error",
//                "privacyOptions": "required" (default) | "notRequired" | "unknown",
//                "formError": false, "delaySeconds": 0.3 },
//   "videoAds": { "supported": true, "initFails": false, "loadFails": false },
//   "frequencyCaps": { "fullScreenGapSeconds": 150, "afterRewardedSeconds": 90,
//                      "beforeFirstWin": false, "appOpenGapHours": 4, "appOpenInFirstRun": false }
// }

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace bt {

// How often the ad networks fill full-screen ads, as real networks pace them on
// their side. A capped ad is a "no fill": it stays loaded and shows once the cap lifts.
struct AdCaps {
  double fullScreenGapSeconds = 150.0;  // interstitials (either tier) and the video network's ads
  double afterRewardedSeconds = 90.0;   // no interstitial this soon after a rewarded ad closed
  bool beforeFirstWin = false;          // interstitials before the player has won a level
  double appOpenGapHours = 4.0;
  bool appOpenInFirstRun = false;
  static AdCaps none() { return {0.0, 0.0, true, 0.0, true}; }
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };

struct LocalServiceSettings {
  static constexpr const char* kFileName = "local_services.json";

  bool networkReachable = true;
  double initDelaySeconds = 0.5;
  double loadDelaySeconds = 1.0;
  double fullScreenSeconds = 5.0;
  std::set<std::string> failingUnits;
  std::set<std::string> failingShowUnits;
  // Unset: on in headless runs (nobody is there to press a button), off otherwise.
  std::optional<bool> autoDismiss;
  double autoAnswerSeconds = 1.0;  // how long an auto-dismissed consent form stays up

  // Consent service.
  ConsentStatus consentStatus = ConsentStatus::NotRequired;  // nothing leaves the machine
  bool consentUpdateError = false;
  // As in a region that asks for a way back to the consent form, so the menu's
  // privacy button works; "privacyOptions": "notRequired" turns it off.
  PrivacyOptionsRequirementStatus privacyOptions = PrivacyOptionsRequirementStatus::Required;
  bool consentFormError = false;
  double consentDelaySeconds = 0.3;

  // Video-ads service.
  bool videoSupported = true;
  bool videoInitFails = false;
  bool videoLoadFails = false;

  AdCaps caps;
};

// Settings from `dataDir`/local_services.json; defaults when the file is absent
// (silently) or unreadable (with a warning).
LocalServiceSettings loadLocalServiceSettings(const std::filesystem::path& dataDir);
// The same from JSON text; `label` names the source in warnings.
LocalServiceSettings parseLocalServiceSettings(const std::string& text, const std::string& label);

}  // namespace bt
