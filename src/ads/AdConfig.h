#pragma once
// The ad configuration table (assets/config/ads.json): one unit per ad role,
// the video-ads game identifier and placement, and the ad network's public
// test units. Identifiers live only there.

#include <filesystem>
#include <string>

namespace bt {

struct AdConfig {
  std::string smallBanner, largeBanner, loadingBanner;
  std::string interstitialLow, interstitialHigh, rewardedInterstitial, appOpen;
  std::string videoAdsGameId;
  std::string videoAdsPlacement;
  std::string testBanner, testInterstitial, testRewardedInterstitial, testAppOpen;
};

struct AdConfigResult {
  AdConfig config;
  std::string error;  // empty when the whole table was read
};

inline constexpr const char* kAdConfigFile = "config/ads.json";

// Reads `assetDir`/config/ads.json. A missing or bad entry stays empty (and is
// named in `error`): that ad then simply never loads.
[[nodiscard]] AdConfigResult loadAdConfig(const std::filesystem::path& assetDir);
[[nodiscard]] AdConfigResult parseAdConfig(const std::string& text, const std::string& label);

}  // namespace bt
