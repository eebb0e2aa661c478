/*
 * Creates the local services around one shared ServiceCore, publishes them in a World and moves
 * their time on. After install(), a frame-start system feeds advance(), which runs due answers and
 * the screen's countdown. While the services block the game, stepWorldOrServices calls advance()
 * itself and the world stands still. overlay() lists what is to be drawn, and the reserved screen
 * areas come from that same list.
 */
#include "platform/services/LocalServices.h"

#include <algorithm>

#include "platform/core/World.h"

namespace bt {

LocalServices::LocalServices(LocalServicesSetup setup) : core_(std::make_shared<ServiceCore>()) {
  core_->settings = std::move(setup.settings);
  // Both must agree: `offline` can take the network away but never grant it against the settings.
  core_->network.setReachable(core_->settings.networkReachable && !setup.offline);
  core_->screen.setAutoDismiss(core_->settings.autoDismiss.value_or(setup.headless), core_->settings.autoAnswerSeconds);
  // Ad pacing, analytics and the world's Clock service share this one clock, so a test that moves
  // it moves them all.
  clock_ = setup.clock ? setup.clock : std::make_shared<SystemClock>();
  core_->pacing.start(clock_, setup.prefs, std::move(setup.winKey));
  ads_ = std::make_shared<MobileAdsService>(core_);
  video_ = std::make_shared<VideoAdsService>(core_);
  consent_ = std::make_shared<ConsentService>(core_, setup.dataDir);
  analytics_ = std::make_unique<AnalyticsService>(setup.dataDir, clock_);
}

// The world may already be gone here (the app frees it first), so it is not touched.
LocalServices::~LocalServices() { analytics_->waitForChecks(); }

void LocalServices::install(World& world) {
  // Leaves the previous world first, which must still exist. Installing twice would otherwise
  // leave two systems, each advancing the services every frame.
  uninstall();
  world_ = &world;
  world.setService<LocalServices>(this);
  world.setService<MobileAdsService>(ads_.get());
  world.setService<VideoAdsService>(video_.get());
  world.setService<ConsentService>(consent_.get());
  world.setService<AnalyticsService>(analytics_.get());
  world.setService<NetworkService>(&core_->network);
  world.setService<Clock>(clock_.get());
  world.setService<DisplaySettings>(&display_);
  // Worked out anew on each call, so the areas follow banners as they load, show or hide. The
  // modal is left out.
  reserved_.rects = [this](Vec2 screen) {
    std::vector<Rect> out;
    for (const OverlayItem& item : overlay(screen.x, screen.y)) {
      if (item.kind == OverlayItem::Kind::Banner) out.push_back({item.rect.x, item.rect.y, item.rect.w, item.rect.h});
    }
    return out;
  };
  world.setService<ReservedScreenAreas>(&reserved_);
  // The destructor does not remove the system, so the world may still run it afterwards. The weak
  // pointer is tested before `this` is used.
  std::weak_ptr<void> alive = alive_;
  World* w = &world;
  // Unscaled time, so answers and countdowns go on when the game's time scale is 0.
  system_ = world.addSystem(World::Phase::FrameStart, [this, alive, w] {
    if (!alive.expired()) advance(w->time().unscaledDeltaTime);
  });
}

// Does nothing when not installed, so it can be called repeatedly.
void LocalServices::uninstall() {
  if (!world_) return;
  world_->removeSystem(system_);
  world_->setService<LocalServices>(nullptr);
  world_->setService<MobileAdsService>(nullptr);
  world_->setService<VideoAdsService>(nullptr);
  world_->setService<ConsentService>(nullptr);
  world_->setService<AnalyticsService>(nullptr);
  world_->setService<NetworkService>(nullptr);
  world_->setService<Clock>(nullptr);
  world_->setService<DisplaySettings>(nullptr);
  world_->setService<ReservedScreenAreas>(nullptr);
  world_ = nullptr;
}

void LocalServices::advance(double realSeconds) {
  // The first win is looked for about once a second: the store need not be read every frame.
  winLookIn_ -= realSeconds;
  if (winLookIn_ <= 0.0) {
    // Set, not added to: a 5 s step from 0.5 leaves -4.5, and adding 1.0 would cause a look on
    // each step until it caught up.
    winLookIn_ = 1.0;
    core_->pacing.notice();
  }
  core_->events.advance(realSeconds);
  core_->screen.advance(realSeconds);
  // Answers the countdown just released (a close, a reward) go out in the same frame.
  core_->events.advance(0.0);
}

std::vector<OverlayItem> LocalServices::overlay(float screenW, float screenH) const {
  std::vector<OverlayItem> items;
  for (const auto& b : ads_->banners()) {
    if (!b->isVisible() || !b->isLoaded()) continue;
    OverlayItem item;
    item.kind = OverlayItem::Kind::Banner;
    item.title = "TEST AD - Banner";
    item.detail = b->adUnitId();
    const float w = float(b->size().width), h = float(b->size().height);
    float x = 0, y = 0;
    // The origin is the top left corner, with y growing downwards. A 320x50 banner at Bottom on an
    // 800x600 screen gets x = (800 - 320) * 0.5 = 240 and y = 550.
    switch (b->position()) {
      case AdPosition::TopRight: x = screenW - w; break;
      case AdPosition::TopLeft: break;
      case AdPosition::Top: x = (screenW - w) * 0.5f; break;
      case AdPosition::Bottom: x = (screenW - w) * 0.5f; y = screenH - h; break;
      case AdPosition::BottomLeft: y = screenH - h; break;
      case AdPosition::BottomRight: x = screenW - w; y = screenH - h; break;
      case AdPosition::Center: x = (screenW - w) * 0.5f; y = (screenH - h) * 0.5f; break;
    }
    item.rect = {x, y, w, h};
    items.push_back(std::move(item));
  }
  // Added last, so drawing the list in order puts it over the banners.
  if (auto m = core_->screen.modalItem(screenW, screenH)) items.push_back(std::move(*m));
  return items;
}

void stepWorldOrServices(World& world, LocalServices* services, double realSeconds) {
  if (services && services->blocksGame()) {
    // Clamped so that a long stall doesn't use up a countdown in one step. The other branch
    // doesn't call advance(), as the installed system does so and time would count twice.
    services->advance(std::clamp(realSeconds, 0.0, double(world.time().maxDeltaTime)));
  } else {
    world.step(realSeconds);
  }
}

}  // namespace bt
