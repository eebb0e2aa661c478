/*
 * Simulates a video ad network: initialising, loading and showing each settle their outcome from
 * the core's settings and state, then report it through the core's event queue instead of calling
 * the listener directly. A placement has to be loaded once initialisation has completed, and a
 * show that reaches the screen uses that load up. Listeners are held weakly, so one destroyed
 * before its event runs just misses the callback.
 */
#include "platform/services/VideoAds.h"

#include "platform/log/Log.h"

namespace bt {

void VideoAdsService::initialize(const std::string& gameId, bool testMode, std::weak_ptr<VideoAdsListener> listener) {
  // A repeated call gets no callback at all. After a failure both flags are false, so initialising
  // can be tried again.
  if (initialized_ || initializing_) return;
  initializing_ = true;
  gameId_ = gameId;
  testMode_ = testMode;
  // Settled now, not when the event runs: a network change during the delay does not alter the
  // result.
  const bool fails = core_->settings.videoInitFails || !core_->network.reachable() || gameId.empty();
  core_->events.post(core_->settings.initDelaySeconds, [self = weak_from_this(), listener, fails] {
    auto s = self.lock();
    if (!s) return;
    s->initializing_ = false;
    s->initialized_ = !fails;
    if (auto l = listener.lock()) {
      if (fails) {
        l->onInitializationFailed(VideoAdsInitError::Internal, "initialisation failed");
      } else {
        l->onInitializationComplete();
      }
    }
  });
}

void VideoAdsService::load(const std::string& placement, std::weak_ptr<VideoAdsListener> listener) {
  // A load requested while initialisation is still pending fails, even if initialisation finishes
  // before the load delay ends.
  const bool fails = !initialized_ || core_->settings.videoLoadFails || !core_->network.reachable();
  core_->events.post(core_->settings.loadDelaySeconds, [self = weak_from_this(), placement, listener, fails] {
    auto s = self.lock();
    if (!s) return;
    if (!fails) s->loaded_.insert(placement);
    if (auto l = listener.lock()) {
      if (fails) {
        l->onAdFailedToLoad(placement, VideoAdsLoadError::NoFill, "no fill");
      } else {
        l->onAdLoaded(placement);
      }
    }
  });
}

void VideoAdsService::show(const std::string& placement, std::weak_ptr<VideoAdsListener> listener) {
  // Counts refused requests too.
  ++showRequests_;
  auto failure = [this, placement, listener](VideoAdsShowError e, std::string message) {
    core_->events.post(0.0, [placement, listener, e, message] {
      if (auto l = listener.lock()) l->onShowFailure(placement, e, message);
    });
  };
  if (!initialized_) return failure(VideoAdsShowError::NotInitialized, "not initialised");
  if (!loaded_.count(placement)) return failure(VideoAdsShowError::NotReady, "placement not ready");
  // The video network keeps to the same caps as the interstitials; the placement stays loaded.
  if (auto capped = core_->pacing.interstitialHeldBack(core_->settings.caps)) {
    log::info("local video ads: no fill for " + placement + " (" + *capped + ")");
    return failure(VideoAdsShowError::NotReady, "no fill: " + *capped);
  }
  ServiceScreen::Modal m;
  m.kind = OverlayItem::Kind::FullScreenAd;
  m.title = "TEST AD - Video";
  m.detail = placement;
  m.countdownSeconds = core_->settings.fullScreenSeconds;
  m.onClosed = [this, placement, listener](const std::string&, bool watched) {
    core_->events.post(0.0, [placement, listener, watched] {
      if (auto l = listener.lock()) {
        l->onShowComplete(placement, watched ? VideoAdsShowCompletion::Completed : VideoAdsShowCompletion::Skipped);
      }
    });
  };
  if (!core_->screen.showModal(std::move(m))) {
    return failure(VideoAdsShowError::AlreadyShowing, "another full-screen ad is on screen");
  }
  // Reached only when the screen accepted the modal, so a refused show keeps its load and is not
  // noted in the pacing.
  loaded_.erase(placement);
  core_->pacing.noteInterstitialShown();
  log::info("local video ads: showing test video (" + placement + ")");
  core_->events.post(0.0, [placement, listener] {
    if (auto l = listener.lock()) l->onShowStart(placement);
  });
}

}  // namespace bt
