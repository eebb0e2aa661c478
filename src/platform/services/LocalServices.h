#pragma once
// All local services in one place: made from a settings struct, installed into
// a world (World::service<MobileAdsService>() etc.), stepped once per frame by
// a frame-start system with real (unscaled) time.
//
// While a full-screen ad or a consent form is up, blocksGame() is true: the app
// must then neither feed input to the game nor step the world, and should call
// stepWorldOrServices() (or advance()) instead, so the ad's countdown still runs.
//
// Lifetime: keep LocalServices alive until the world that uses it is gone (its
// destructor does not touch the world, which may be freed first).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/AnalyticsService.h"
#include "platform/services/Clock.h"
#include "platform/services/ConsentService.h"
#include "platform/services/LocalServiceSettings.h"
#include "platform/services/MobileAds.h"
#include "platform/services/Network.h"
#include "platform/services/ServiceCore.h"
#include "platform/services/VideoAds.h"
#include "platform/ui/Canvas.h"

namespace bt {

class PrefStore;
class World;

struct LocalServicesSetup {
  LocalServiceSettings settings;
  std::filesystem::path dataDir;  // analytics events, the remembered consent answer; empty: neither is kept
  bool offline = false;           // --offline: no network whatever the settings say
  bool headless = false;          // the default of autoDismiss
  std::shared_ptr<Clock> clock;   // null: the system clock
  // Where the ad caps keep what outlives a run, and the store's key that is
  // above 0 once the player has won a level. Null: nothing is remembered and
  // the player has never won. The store must outlive the services.
  PrefStore* prefs = nullptr;
  std::string winKey;
};

class LocalServices {
 public:
  explicit LocalServices(LocalServicesSetup setup);
  ~LocalServices();
  LocalServices(const LocalServices&) = delete;
  LocalServices& operator=(const LocalServices&) = delete;

  // Registers every service with the world and adds the per-frame step; the
  // shown banners become the screen's reserved areas, so panels keep clear of them.
  void install(World& world);
  // Takes them out again; only while that world still exists.
  void uninstall();

  // Delivers due answers and runs the on-screen countdowns.
  void advance(double realSeconds);

  bool blocksGame() const { return core_->screen.hasModal(); }
  // Banners (top right, at their sizes) first, then the modal on top.
  std::vector<OverlayItem> overlay(float screenW = 1280.0f, float screenH = 720.0f) const;
  // Buttons of the modal: "close" on a full-screen ad, "consent" / "doNotConsent" on a form.
  bool press(std::string_view button) { return core_->screen.press(button); }
  bool pressClose() { return press("close"); }
  bool pressConsent(bool agree) { return press(agree ? "consent" : "doNotConsent"); }
  // The phone's back button (Escape, the pad's Back): closes a full-screen ad
  // once its close control works; does nothing before, nor on a form, which needs an answer.
  bool pressBack() { return core_->screen.back(); }
  bool click(float x, float y, float screenW = 1280.0f, float screenH = 720.0f) {
    return core_->screen.click(x, y, screenW, screenH);
  }
  // The app went to the background (its window minimised or hidden) or came
  // back (shown again). Focus moving to another window is neither.
  void setAppInForeground(bool on) { ads_->notifyAppState(on ? AppState::Foreground : AppState::Background); }

  LocalServiceSettings& settings() { return core_->settings; }
  void setNetworkReachable(bool on) { core_->network.setReachable(on); }
  void setAutoDismiss(bool on) { core_->screen.setAutoDismiss(on, core_->settings.autoAnswerSeconds); }

  MobileAdsService& ads() { return *ads_; }
  VideoAdsService& video() { return *video_; }
  ConsentService& consent() { return *consent_; }
  AnalyticsService& analytics() { return *analytics_; }
  NetworkService& network() { return core_->network; }
  Clock& clock() { return *clock_; }
  DisplaySettings& display() { return display_; }
  EventQueue& events() { return core_->events; }
  ServiceScreen& screen() { return core_->screen; }
  const AdPacing& pacing() const { return core_->pacing; }

 private:
  std::shared_ptr<ServiceCore> core_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<MobileAdsService> ads_;
  std::shared_ptr<VideoAdsService> video_;
  std::shared_ptr<ConsentService> consent_;
  std::unique_ptr<AnalyticsService> analytics_;
  double winLookIn_ = 0.0;  // seconds until the pacing next looks for the first win
  DisplaySettings display_;
  ReservedScreenAreas reserved_;
  World* world_ = nullptr;
  int system_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// One frame of the app: the world when nothing modal is up, only the services otherwise.
void stepWorldOrServices(World& world, LocalServices* services, double realSeconds);

}  // namespace bt
