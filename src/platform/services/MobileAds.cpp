/*
 * Turns ad calls into delayed answers on the shared event queue and puts full-screen ads on the
 * shared modal layer. A load counts the request, fixes its outcome at once and posts the answer
 * for later. A show passes several refusals in order before the modal goes up, and its outcome
 * reaches the ad's callbacks through the queue as well. Queued work holds ads, banners and the
 * service by weak pointers, so an object released in the meantime simply gets no answer.
 */
#include "platform/services/MobileAds.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace bt {

void BannerView::loadAd(const AdRequest&) {
  if (auto s = service_.lock(); s && !destroyed_) s->loadBanner(*this);
}

// The service's list still holds the view after this: banners() skips it, and the next
// createBannerView drops the entry. An answer still queued for it is discarded.
void BannerView::destroy() {
  destroyed_ = true;
  visible_ = false;
}

bool FullScreenAd::canShowAd() const {
  if (shown_ || destroyed_) return false;
  auto s = service_.lock();
  return !s || !s->heldBack(format_);
}

void FullScreenAd::showWith(std::function<void(Reward)> onReward) {
  if (auto s = service_.lock()) s->show(*this, std::move(onReward));
}

void MobileAdsService::initialize(std::function<void()> onComplete) {
  // The flag is set before onComplete runs, so the callback already sees initialized() as true.
  core_->events.post(core_->settings.initDelaySeconds, [self = weak_from_this(), onComplete = std::move(onComplete)] {
    auto s = self.lock();
    if (!s) return;
    s->initialized_ = true;
    if (onComplete) onComplete();
  });
}

void MobileAdsService::executeOnMainThread(std::function<void()> action) {
  core_->events.post(0.0, std::move(action));
}

// The checks run in order and the first match wins: an empty unit while offline reports the
// network error, not the invalid request.
std::optional<AdError> MobileAdsService::loadError(const std::string& unit) const {
  if (!core_->network.reachable()) return AdError{"Network error: no connection"};
  if (unit.empty()) return AdError{"Invalid request: empty ad unit"};
  if (core_->settings.failingUnits.count(unit)) return AdError{"No fill"};
  return std::nullopt;
}

std::shared_ptr<BannerView> MobileAdsService::createBannerView(const std::string& unit, AdSize size,
                                                               AdPosition position) {
  auto view = std::make_shared<BannerView>();
  view->service_ = weak_from_this();
  view->unit_ = unit;
  view->size_ = size;
  view->position_ = position;
  // Entries of released or destroyed views are pruned here, before the new one is added. The list
  // holds weak pointers only, so the caller must keep the returned view or the banner vanishes.
  banners_.erase(std::remove_if(banners_.begin(), banners_.end(),
                                [](const auto& w) { return w.expired() || w.lock()->isDestroyed(); }),
                 banners_.end());
  banners_.push_back(view);
  return view;
}

void MobileAdsService::loadBanner(BannerView& view) {
  ++loadRequests_;
  std::weak_ptr<BannerView> weak;
  // A BannerView cannot produce a weak pointer to itself, so the matching entry is looked up by
  // address in the list.
  for (const auto& w : banners_) {
    if (auto b = w.lock(); b.get() == &view) weak = b;
  }
  // Decided at the call, not at delivery: a connection lost during the load delay does not turn
  // this load into a failure.
  const auto error = loadError(view.unit_);
  core_->events.post(core_->settings.loadDelaySeconds, [weak, error] {
    auto b = weak.lock();
    if (!b || b->destroyed_) return;
    if (error) {
      if (b->onBannerAdLoadFailed) b->onBannerAdLoadFailed(*error);
      return;
    }
    b->loaded_ = true;
    if (b->onBannerAdLoaded) b->onBannerAdLoaded();
  });
}

// The callback gets either an ad and no error, or null and an error. A new ad format needs its own
// wrapper in this source file, since the template body is visible only here.
template <class Ad>
void MobileAdsService::load(const std::string& unit, FullScreenAd::Format format, AdLoadCallback<Ad> done) {
  ++loadRequests_;
  // The network is asked now; the answer comes after the load delay.
  const auto error = loadError(unit);
  core_->events.post(core_->settings.loadDelaySeconds,
                     [self = weak_from_this(), unit, format, error, done = std::move(done)] {
                       auto s = self.lock();
                       if (!s || !done) return;
                       if (error) return done(nullptr, error);
                       auto ad = std::make_shared<Ad>();
                       ad->service_ = s;
                       ad->unit_ = unit;
                       ad->format_ = format;
                       done(ad, std::nullopt);
                     });
}

void MobileAdsService::loadInterstitial(const std::string& unit, const AdRequest&,
                                        AdLoadCallback<InterstitialAd> done) {
  load<InterstitialAd>(unit, FullScreenAd::Format::Interstitial, std::move(done));
}

void MobileAdsService::loadRewardedInterstitial(const std::string& unit, const AdRequest&,
                                                AdLoadCallback<RewardedInterstitialAd> done) {
  load<RewardedInterstitialAd>(unit, FullScreenAd::Format::RewardedInterstitial, std::move(done));
}

void MobileAdsService::loadAppOpen(const std::string& unit, const AdRequest&, AdLoadCallback<AppOpenAd> done) {
  load<AppOpenAd>(unit, FullScreenAd::Format::AppOpen, std::move(done));
}

namespace {
const char* formatTitle(FullScreenAd::Format f) {
  switch (f) {
    case FullScreenAd::Format::Interstitial: return "TEST AD - Interstitial";
    case FullScreenAd::Format::RewardedInterstitial: return "TEST AD - Rewarded interstitial";
    case FullScreenAd::Format::AppOpen: return "TEST AD - App open";
  }
  return "TEST AD";
}
}  // namespace

std::optional<std::string> MobileAdsService::heldBack(FullScreenAd::Format format) const {
  switch (format) {
    case FullScreenAd::Format::Interstitial: return core_->pacing.interstitialHeldBack(core_->settings.caps);
    case FullScreenAd::Format::AppOpen: return core_->pacing.appOpenHeldBack(core_->settings.caps);
    case FullScreenAd::Format::RewardedInterstitial: return std::nullopt;  // the player asked for it
  }
  return std::nullopt;
}

void MobileAdsService::show(FullScreenAd& ad, std::function<void(Reward)> onReward) {
  std::weak_ptr<FullScreenAd> weak = ad.weak_from_this();
  // Failures are posted rather than called directly, so show() has returned before the owner's
  // handler runs and may load or show another ad.
  auto fail = [this, weak](std::string message) {
    core_->events.post(0.0, [weak, message] {
      auto a = weak.lock();
      if (a && a->onAdFullScreenContentFailed) a->onAdFullScreenContentFailed(AdError{message});
    });
  };
  if (ad.shown_ || ad.destroyed_) return fail("The ad has already been shown or was destroyed.");
  if (auto capped = heldBack(ad.format_)) {
    // The ad stays loaded for a later showing.
    log::info("local ads: no fill for " + ad.unit_ + " (" + *capped + ")");
    return fail("No fill: " + *capped + ".");
  }
  if (core_->settings.failingShowUnits.count(ad.unit_)) {
    // Unlike a capped ad, this one is used up: canShowAd() is false from now on and a second
    // show() fails with the first message.
    ad.shown_ = true;
    return fail("The ad could not present its full-screen content.");
  }
  ServiceScreen::Modal m;
  m.kind = OverlayItem::Kind::FullScreenAd;
  m.title = formatTitle(ad.format_);
  m.detail = ad.unit_;
  m.countdownSeconds = core_->settings.fullScreenSeconds;
  m.closeBeforeEnd = ad.format_ == FullScreenAd::Format::RewardedInterstitial;
  // Only set when a reward callback was given. It fires when the countdown ends, not on closing:
  // with a 5 second countdown, closing at 3 seconds pays nothing, while reaching 5 pays even
  // before the ad is closed.
  if (onReward) {
    m.onWatched = [this, onReward] { core_->events.post(0.0, [onReward] { onReward(Reward{}); }); };
  }
  const FullScreenAd::Format format = ad.format_;
  m.onClosed = [this, weak, format](const std::string&, bool) {
    log::info("local ads: test ad closed");
    // Noted on every close of a rewarded ad, whether or not it was watched to the end.
    if (format == FullScreenAd::Format::RewardedInterstitial) core_->pacing.noteRewardedClosed();
    core_->events.post(0.0, [weak] {
      auto a = weak.lock();
      if (a && a->onAdFullScreenContentClosed) a->onAdFullScreenContentClosed();
    });
  };
  // Copied because the modal is moved away on the next line and the log message still needs the
  // title.
  const std::string title = m.title;
  // The ad is marked shown, counted and noted for pacing only after the modal is accepted. One
  // refused because something else is up stays unused and can be shown later.
  if (!core_->screen.showModal(std::move(m))) return fail("Another full-screen ad or form is on screen.");
  ad.shown_ = true;
  ++shows_;
  if (format == FullScreenAd::Format::Interstitial) core_->pacing.noteInterstitialShown();
  if (format == FullScreenAd::Format::AppOpen) core_->pacing.noteAppOpenShown();
  log::info("local ads: showing " + title + " (" + ad.unit_ + ")");
  core_->events.post(0.0, [weak] {
    auto a = weak.lock();
    if (a && a->onAdFullScreenContentOpened) a->onAdFullScreenContentOpened();
  });
}

int MobileAdsService::subscribeAppStateChanged(std::function<void(AppState)> fn) {
  // Ids start at 1 and are not reused, so an old id cannot remove or reach a later listener.
  const int id = nextListener_++;
  appStateListeners_.emplace_back(id, std::move(fn));
  return id;
}

void MobileAdsService::unsubscribeAppStateChanged(int id) {
  std::erase_if(appStateListeners_, [id](const auto& p) { return p.first == id; });
}

void MobileAdsService::notifyAppState(AppState state) {
  core_->events.post(0.0, [self = weak_from_this(), state] {
    auto s = self.lock();
    if (!s) return;
    // A listener may unsubscribe while we go through them.
    std::vector<int> ids;
    // The round works from a snapshot of ids and looks each up again: a listener removed by an
    // earlier one is skipped, and one added during the round waits for the next notification.
    for (const auto& l : s->appStateListeners_) ids.push_back(l.first);
    for (int id : ids) {
      auto it = std::find_if(s->appStateListeners_.begin(), s->appStateListeners_.end(),
                             [id](const auto& p) { return p.first == id; });
      if (it != s->appStateListeners_.end()) {
        // Called through a copy, because a listener that unsubscribes itself erases the stored
        // function while it is still running.
        auto fn = it->second;
        fn(state);
      }
    }
  });
}

// Hidden and not yet loaded views are included; a caller that draws them must check isVisible()
// and isLoaded() itself.
std::vector<std::shared_ptr<BannerView>> MobileAdsService::banners() const {
  std::vector<std::shared_ptr<BannerView>> out;
  for (const auto& w : banners_) {
    if (auto b = w.lock(); b && !b->isDestroyed()) out.push_back(b);
  }
  return out;
}

}  // namespace bt
