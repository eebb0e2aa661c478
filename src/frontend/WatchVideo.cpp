/*
 * Pays coins for a rewarded ad and runs the star-rating dialog. WatchVideo shows an ad if one is
 * ready and credits the balance from the reward callback, otherwise it opens the not-available
 * popup. RateUs sits between a win and its success panel: GameManager opens it instead of the
 * panel, and closing it calls back into Completepop() to carry on.
 */
#include "frontend/WatchVideo.h"

#include <string>

#include "ads/AdvertManager.h"
#include "frontend/Common.h"
#include "level/CLProgress.h"
#include "level/GameManager.h"
#include "platform/world/AnimatorComponent.h"

namespace bt {

using frontend::setShown;

void WatchVideo::reflect(Reflector<WatchVideo>& r) {
  r.field("CoinsText", &WatchVideo::CoinsText)
      .field("NotAvailPopup", &WatchVideo::NotAvailPopup)
      .field("collectedpopup", &WatchVideo::collectedpopup)
      .field("updatecoins", &WatchVideo::updatecoins)
      .field("Getcoins", &WatchVideo::Getcoins)
      .field("Getcoins_popup", &WatchVideo::Getcoins_popup)
      .field("bg", &WatchVideo::bg)
      .op("watchvideo", &WatchVideo::watchvideo)
      .op("ShowRewardedInterstitialAd", &WatchVideo::ShowRewardedInterstitialAd)
      .op("ifvideowatched", &WatchVideo::ifvideowatched)
      .op("ifvideonotwatched", &WatchVideo::ifvideonotwatched)
      .op("getcoins", &WatchVideo::getcoins);
}

void WatchVideo::watchvideo() { ShowRewardedInterstitialAd(); }

void WatchVideo::ShowRewardedInterstitialAd() {
  AdvertManager* manager = AdvertManager::instance.get();
  const auto& ad = manager ? manager->_rewardedInterstitialAd : nullptr;
  if (ad && ad->canShowAd()) {
    // The callback can run long after this call, so it holds a Ref instead of this; if the
    // component is gone by then, get() gives null and nothing is touched.
    Ref<WatchVideo> self = ref<WatchVideo>();
    ad->show([self](Reward) {
      if (WatchVideo* w = self.get()) w->ifvideowatched();
    });
    return;  // the not-available popup is only for when no ad was ready
  }
  ifvideonotwatched();
}

void WatchVideo::ifvideowatched() {
  PrefStore& prefs = prefsOf(world());
  // A balance of 2500 becomes 3500, while one within 1000 of the 32-bit maximum stops at that
  // maximum instead of turning negative.
  const int coins = addSaturated(prefs.getInt(keys::TotalMoney), RewardCoins);
  prefs.setInt(keys::TotalMoney, coins);
  if (Text* t = CoinsText.get()) t->text = std::to_string(coins);
  setShown(collectedpopup, true);
}

void WatchVideo::ifvideonotwatched() { setShown(NotAvailPopup, true); }

void WatchVideo::getcoins() {
  setShown(Getcoins_popup, true);
  setShown(bg, true);
}

void RateUs::reflect(Reflector<RateUs>& r) {
  r.field("Submit_Btn", &RateUs::Submit_Btn)
      .field("Stars", &RateUs::Stars)
      .field("Rating", &RateUs::Rating)
      .field("star_Panel", &RateUs::star_Panel)
      .field("feedback_Panel", &RateUs::feedback_Panel)
      .field("GM", &RateUs::GM)
      .op("PickStar", &RateUs::PickStar)
      .op("Later", &RateUs::Later)
      .op("SubmitRating", &RateUs::SubmitRating)
      .op("RatingDone", &RateUs::RatingDone);
}

void RateUs::start() {
  if (auto* anim = gameObject().getComponent<AnimatorComponent>()) MyAnim = anim->ref<AnimatorComponent>();
  // Submitting stays blocked until PickStar() has set a rating.
  if (Button* b = Submit_Btn.get()) b->interactable = false;
  for (const auto& s : Stars) setShown(s, false);
}

void RateUs::PickStar(int value) {
  if (AnimatorComponent* anim = MyAnim.get()) anim->Play("StopRateUs");
  if (Button* b = Submit_Btn.get()) b->interactable = true;
  Rating = value;
  // All stars are cleared first so that a lower second choice works: 4 and then 2 leaves just the
  // first two lit. A value beyond the list stops at its end.
  for (const auto& s : Stars) setShown(s, false);
  for (int i = 0; i < value && std::size_t(i) < Stars.size(); ++i) setShown(Stars[std::size_t(i)], true);
}

void RateUs::SubmitRating() {
  // Only 4 stars and up go on to GameManager's RateUs(); every submitted rating still gets the
  // feedback panel and sets Rated, which keeps ShowSuccessBox() from opening this dialog again.
  if (Rating > 3) {
    if (GameManager* gm = GameManager::Instance) gm->RateUs();
  }
  setShown(star_Panel, false);
  setShown(feedback_Panel, true);
  prefsOf(world()).setInt(keys::Rated, 1);
}

// Both ways out end here, because the success panel was held back for the dialog and Completepop()
// is what opens it. Later() leaves Rated unset, so the dialog can return after another win.
void RateUs::close() {
  gameObject().setActive(false);
  if (GameManager* gm = GameManager::Instance) gm->Completepop();
}

void RateUs::Later() { close(); }
void RateUs::RatingDone() { close(); }

}  // namespace bt
