// The skip panel: offered on the HUD after a lost try or a long one, bought
// with a rewarded ad, and won without the level's coins.
#include "ads/AdvertManager.h"
#include "level/GameManager.h"
#include "level/GameManagerParts.h"
#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

using namespace gm_detail;

namespace {
bool storyLevel(int id) { return id >= 0 && id <= 14; }
}  // namespace

bool GameManager::skipOffered() const {
  if (!storyLevel(ID)) return false;
  return lostBefore_ || playSeconds_ >= SkipAfterPlaySeconds;
}

void GameManager::readLostBefore() {
  PrefStore& prefs = prefsOf(world());
  const int lost = prefs.getInt(keys::LostLevel);
  lostBefore_ = storyLevel(ID) && lost == ID + 1;
  if (lost != 0 && !lostBefore_) prefs.setInt(keys::LostLevel, 0);  // another level: its losses are not this one's
}

void GameManager::noteLoss() {
  if (lossNoted_ || !storyLevel(ID)) return;
  lossNoted_ = true;
  prefsOf(world()).setInt(keys::LostLevel, ID + 1);
}

void GameManager::SkipWindow() {
  if (!skipOffered()) return;
  if (Image* failed = FailedBox.get(); failed && failed->enabled()) failed->gameObject().setActive(false);
  setObjectActive(SkipBox, true);
  HideCanvas();
  if (Canvas* c = RCCCanvas.get()) c->setEnabled(false);
}

void GameManager::SkipYes() {
  ButtonClickSound();
  setObjectActive(SkipBox, false);
  skipAsked_ = true;
  Ref<GameManager> self = ref<GameManager>();
  AdvertManager* manager = ads();
  const bool showing = manager && manager->ShowRewardedInterstitial(
                                      [self] {
                                        if (GameManager* gm = self.get()) gm->skipAdWatched();
                                      },
                                      [self] {
                                        if (GameManager* gm = self.get()) gm->skipAdGone();
                                      });
  if (!showing) setObjectActive(VideoNotAvailPopup, true);  // its OK leads back to the level
}

void GameManager::SkipNO() {
  ButtonClickSound();
  setObjectActive(SkipBox, false);
  // After a loss the failure panel comes next; a living rabbit plays on.
  if (failing_) return;
  skipDeclined();
}

void GameManager::skipAdWatched() {
  if (skipped_ || failing_) return;
  skipped_ = true;
  skipAsked_ = false;
  // The win's own panel, without the coins it would show.
  if (Image* box = SuccessBox.get()) {
    if (Transform* reward = box->transform().find("Reward")) reward->gameObject().setActive(false);
  }
  startSuccessSequence();
}

void GameManager::skipAdGone() {
  if (!skipped_ && skipAsked_) skipDeclined();
}

void GameManager::skipDeclined() {
  // Closed early, or no ad: the level goes on where it was left.
  skipAsked_ = false;
  if (failing_) return;
  ShowCanvas();
  if (Canvas* c = RCCCanvas.get()) c->setEnabled(true);
}

}  // namespace bt
