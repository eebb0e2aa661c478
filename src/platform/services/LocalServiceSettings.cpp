/*
 * Builds a LocalServiceSettings from the player's JSON text. The struct starts out with its
 * defaults, and Reader overwrites a field just when its key is present and the value passes the
 * check, so one bad value costs a warning and not the rest of the settings.
 * loadLocalServiceSettings fetches the text and hands it to parseLocalServiceSettings, which works
 * without a disk. Neither tells the caller of a failure: the log does, and the result can be used
 * either way.
 */
#include "platform/services/LocalServiceSettings.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/prefs/DataFile.h"

namespace bt {
namespace {

class Reader {
 public:
  explicit Reader(std::string label) : label_(std::move(label)) {}

  void flag(const nlohmann::json& obj, const char* key, bool& out) {
    // Has to come before obj[key]: on a const json, operator[] with a missing key is undefined
    // behaviour, not null.
    if (!obj.contains(key)) return;
    if (obj[key].is_boolean()) {
      out = obj[key].get<bool>();
    } else {
      bad(key, "a bool");
    }
  }
  // Huge delays would park the boot for good; an hour is plenty for any test.
  void seconds(const nlohmann::json& obj, const char* key, double& out) {
    number(obj, key, out, 3600.0, "seconds from 0 to 3600");
  }
  void number(const nlohmann::json& obj, const char* key, double& out, double most, const char* expected) {
    if (!obj.contains(key)) return;
    const auto& v = obj[key];
    // The type is tested first because get<double>() throws on a string or a list. Both ends are
    // allowed: with `most` at 3600, 0 and 3600 pass, while -1 and 3600.5 warn.
    if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0.0 && v.get<double>() <= most) {
      out = v.get<double>();
    } else {
      bad(key, expected);
    }
  }
  void units(const nlohmann::json& obj, const char* key, std::set<std::string>& out) {
    if (!obj.contains(key)) return;
    const auto& v = obj[key];
    if (!v.is_array()) return bad(key, "a list of ad unit names");
    std::set<std::string> read;
    for (const auto& u : v) {
      if (!u.is_string()) return bad(key, "a list of ad unit names");
      read.insert(u.get<std::string>());
    }
    // Assigned once the whole list has been read, so ["a", 5] leaves the old set alone instead of
    // half replacing it.
    out = std::move(read);
  }
  template <class E, std::size_t N>
  void choice(const nlohmann::json& obj, const char* key, const std::pair<const char*, E> (&options)[N], E& out,
              bool* errorChoice = nullptr) {
    if (!obj.contains(key)) return;
    const auto& v = obj[key];
    if (v.is_string()) {
      const std::string s = v.get<std::string>();
      // "error" is no enum value: it raises the flag and `out` keeps its default. Without an
      // errorChoice it is looked up like any other name and, not being in the table, ends in the
      // warning.
      if (errorChoice && s == "error") {
        *errorChoice = true;
        return;
      }
      for (const auto& [name, value] : options) {
        if (s == name) {
          out = value;
          return;
        }
      }
    }
    // Reached by values that are no string and by unlisted names. The comparison is exact, so
    // "Required" lands here too.
    bad(key, "one of the listed names");
  }
  void bad(const char* key, const char* expected) {
    log::warning(label_ + ": '" + key + "' should be " + expected + "; using the default");
  }

 private:
  std::string label_;
};

constexpr std::pair<const char*, ConsentStatus> kConsent[] = {{"unknown", ConsentStatus::Unknown},
                                                              {"notRequired", ConsentStatus::NotRequired},
                                                              {"required", ConsentStatus::Required},
                                                              {"obtained", ConsentStatus::Obtained}};
constexpr std::pair<const char*, PrivacyOptionsRequirementStatus> kPrivacy[] = {
    {"unknown", PrivacyOptionsRequirementStatus::Unknown},
    {"notRequired", PrivacyOptionsRequirementStatus::NotRequired},
    {"required", PrivacyOptionsRequirementStatus::Required}};

}  // namespace

// Keys that are not asked for below are ignored without a warning, so a misspelt name just leaves
// its default in place.
LocalServiceSettings parseLocalServiceSettings(const std::string& text, const std::string& label) {
  LocalServiceSettings s;
  // The `false` turns exceptions off: broken text gives a discarded value, caught below together
  // with valid JSON of another kind, such as [1].
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log::warning(label + ": not a JSON object; the local services use their defaults");
    return s;
  }
  Reader r(label);
  r.flag(j, "networkReachable", s.networkReachable);
  r.seconds(j, "initDelaySeconds", s.initDelaySeconds);
  r.seconds(j, "loadDelaySeconds", s.loadDelaySeconds);
  r.seconds(j, "fullScreenSeconds", s.fullScreenSeconds);
  r.seconds(j, "autoAnswerSeconds", s.autoAnswerSeconds);
  r.units(j, "failingUnits", s.failingUnits);
  r.units(j, "failingShowUnits", s.failingShowUnits);
  // The field is optional, so it is read through a plain bool. A value like "yes" has been warned
  // about by then and must leave the field unset; storing `on` regardless would turn it into an
  // explicit false, and headless runs would no longer dismiss by themselves.
  if (j.contains("autoDismiss")) {
    bool on = false;
    r.flag(j, "autoDismiss", on);
    if (j["autoDismiss"].is_boolean()) s.autoDismiss = on;
  }
  if (j.contains("consent")) {
    const auto& c = j["consent"];
    // Checked here because contains() is false for anything but an object: Reader would find no
    // keys and the mistake would go unreported.
    if (c.is_object()) {
      r.choice(c, "status", kConsent, s.consentStatus, &s.consentUpdateError);
      r.choice(c, "privacyOptions", kPrivacy, s.privacyOptions);
      r.flag(c, "formError", s.consentFormError);
      r.seconds(c, "delaySeconds", s.consentDelaySeconds);
    } else {
      r.bad("consent", "an object");
    }
  }
  if (j.contains("videoAds")) {
    const auto& v = j["videoAds"];
    if (v.is_object()) {
      r.flag(v, "supported", s.videoSupported);
      r.flag(v, "initFails", s.videoInitFails);
      r.flag(v, "loadFails", s.videoLoadFails);
    } else {
      r.bad("videoAds", "an object");
    }
  }
  if (j.contains("frequencyCaps")) {
    const auto& c = j["frequencyCaps"];
    if (c.is_object()) {
      r.seconds(c, "fullScreenGapSeconds", s.caps.fullScreenGapSeconds);
      r.seconds(c, "afterRewardedSeconds", s.caps.afterRewardedSeconds);
      r.flag(c, "beforeFirstWin", s.caps.beforeFirstWin);
      // Counted in hours, up to a year (24 * 365 = 8760), so the limit in seconds() does not fit.
      r.number(c, "appOpenGapHours", s.caps.appOpenGapHours, 24.0 * 365.0, "hours from 0 to 8760");
      r.flag(c, "appOpenInFirstRun", s.caps.appOpenInFirstRun);
    } else {
      r.bad("frequencyCaps", "an object");
    }
  }
  return s;
}

LocalServiceSettings loadLocalServiceSettings(const std::filesystem::path& dataDir) {
  const std::filesystem::path path = dataDir / LocalServiceSettings::kFileName;
  // With an empty directory the path would be the bare file name, and a file in the working
  // directory would be read.
  if (dataDir.empty()) return {};
  // The player writes this file by hand, so a bad one is reported but left where it is.
  const datafile::ReadResult read = datafile::readRegular(path, 1u << 20);
  if (read.status == datafile::ReadResult::Status::Absent) return {};
  if (!read.ok()) {
    log::warning(path.string() + ": " + read.why + "; the local services use their defaults");
    return {};
  }
  return parseLocalServiceSettings(read.bytes, path.string());
}

}  // namespace bt
