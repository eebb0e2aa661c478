#pragma once
// A world with the local services, the ad manager and the boot screens.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "ads/AdConfig.h"
#include "ads/AdvertManager.h"
#include "ads/Analytics.h"
#include "ads/ConsentController.h"
#include "ads/Register.h"
#include "boot/AdLoad.h"
#include "boot/GameLoad.h"
#include "boot/Register.h"
#include "boot/timer/TimersManager.h"
#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/UiSystem.h"
#include "support/LogCapture.h"

namespace bt::test {

inline std::filesystem::path testAssetDir() {
  if (const char* env = std::getenv("BT_ASSET_DIR"); env && *env) return env;
  return BT_TEST_ASSET_DIR;
}

// The boot scene as the game has it, without the UI dressing.
inline const char* kBootScene = R"({"objects": [
  {"id": "ads", "name": "AdvertManager", "components": [
     {"type": "AdvertManager", "fields": {"_consentController": "cc"}}, {"type": "ConsentController", "id": "cc"} ]},
  {"name": "GameLoad", "components": [
     {"type": "GameLoad", "fields": {"ConsentLoadingScreen": "consent", "SplashLoadingScreen": "splash"}} ],
   "children": [ {"id": "consent", "name": "ConsentScreen", "active": false},
                 {"id": "splash", "name": "SplashScreen", "active": false} ]}
]})";

// Only the manager (no boot screens): for the show operations.
inline const char* kManagerScene = R"({"objects": [
  {"id": "ads", "name": "AdvertManager", "components": [
     {"type": "AdvertManager", "fields": {"_consentController": "cc"}}, {"type": "ConsentController", "id": "cc"} ]}
]})";

inline Clock::TimePoint tenOClock() {
  // 2026-06-01 10:00 UTC; only differences matter.
  return Clock::TimePoint{std::chrono::seconds{1780308000}};
}

// Quick answers so tests stay short; each test changes what it needs. The
// networks' frequency caps are off: these tests are about the manager, and the
// tests that pace ads turn them on.
inline LocalServiceSettings fastSettings() {
  LocalServiceSettings s;
  s.initDelaySeconds = 0.2;
  s.loadDelaySeconds = 0.5;
  s.consentDelaySeconds = 0.1;
  s.fullScreenSeconds = 2.0;
  s.autoDismiss = false;
  s.caps = AdCaps::none();
  return s;
}

struct AdsWorld : ::testing::Test {
  LogCapture logs;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(tenOClock());
  std::unique_ptr<LocalServices> services;
  TypeRegistry types;
  std::unique_ptr<World> world;
  std::filesystem::path dataDir;
  // What the ad caps read and keep (the player's wins under "SavedLevel").
  MemoryPrefStore prefs;

  AdsWorld() {
    registerUiComponents(types);
    registerBootComponents(types);
    registerAdsComponents(types);
  }
  ~AdsWorld() override {
    world.reset();
    services.reset();
    Analytics::isAnalyticsReady = false;
    AdvertManager::_videoAdsPlacement = "Interstitial_Android";
  }

  void build(LocalServiceSettings settings = fastSettings(), bool offline = false) {
    LocalServicesSetup setup;
    setup.settings = std::move(settings);
    setup.offline = offline;
    setup.clock = clock;
    setup.dataDir = dataDir;
    setup.prefs = &prefs;
    setup.winKey = "SavedLevel";
    services = std::make_unique<LocalServices>(std::move(setup));
    world = std::make_unique<World>(WorldSettings{testAssetDir(), &types});
    services->install(*world);
  }
  void load(const char* scene) { ASSERT_TRUE(world->loadSceneFromText(scene, "test.json")); }
  void seconds(double s) {
    for (int i = 0, n = int(s * 10 + 0.5); i < n; ++i) world->step(0.1);
  }
  AdvertManager& manager() { return *AdvertManager::instance; }
  ConsentController& consent() { return *world->findObjectsOfType<ConsentController>(true).at(0); }
  // The unit of the full-screen ad on screen, or "" when none is.
  std::string onScreen() const {
    for (const auto& item : services->overlay()) {
      if (item.kind == OverlayItem::Kind::FullScreenAd) return item.detail;
    }
    return "";
  }
  // Boots the manager alone and lets every ad load.
  void startWithLoadedAds(LocalServiceSettings settings = fastSettings()) {
    build(std::move(settings));
    load(kManagerScene);
    world->step(0.1);
    manager().InitializeAds();
    seconds(1.5);
  }
};

}  // namespace bt::test
