/*
 * Turns the ad table's JSON into an AdConfig, from text or from a file under the asset folder.
 * Parsing goes on past a bad entry, so one call can return both usable identifiers and an error.
 */
#include "ads/AdConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace bt {

AdConfigResult parseAdConfig(const std::string& text, const std::string& label) {
  AdConfigResult r;
  // With exceptions turned off, malformed text gives a discarded value, which is tested next,
  // instead of a throw.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    r.error = label + ": not a JSON object";
    return r;
  }
  // On a const json, operator[] with an absent key is undefined, so contains() has to come first
  // at both levels.
  auto read = [&](const char* section, const char* key, std::string& out) {
    if (j.contains(section) && j[section].is_object() && j[section].contains(key) &&
        j[section][key].is_string()) {
      out = j[section][key].get<std::string>();
      return;
    }
    // The first failure wins: with units.appOpen and videoAds.gameId both absent, the error names
    // units.appOpen.
    if (r.error.empty()) r.error = label + ": missing text '" + section + "." + key + "'";
  };
  AdConfig& c = r.config;
  read("units", "smallBanner", c.smallBanner);
  read("units", "largeBanner", c.largeBanner);
  read("units", "loadingBanner", c.loadingBanner);
  read("units", "interstitialLow", c.interstitialLow);
  read("units", "interstitialHigh", c.interstitialHigh);
  read("units", "rewardedInterstitial", c.rewardedInterstitial);
  read("units", "appOpen", c.appOpen);
  read("videoAds", "gameId", c.videoAdsGameId);
  read("videoAds", "placement", c.videoAdsPlacement);
  read("testUnits", "banner", c.testBanner);
  read("testUnits", "interstitial", c.testInterstitial);
  read("testUnits", "rewardedInterstitial", c.testRewardedInterstitial);
  read("testUnits", "appOpen", c.testAppOpen);
  return r;
}

AdConfigResult loadAdConfig(const std::filesystem::path& assetDir) {
  const std::filesystem::path path = assetDir / kAdConfigFile;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    AdConfigResult r;
    r.error = path.string() + ": cannot be read";
    return r;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseAdConfig(text.str(), path.string());
}

}  // namespace bt
