#pragma once
// Rewarded coins (WatchVideo: 1000 coins for a rewarded ad watched to its end)
// and the star-rating dialog after a level success (RateUs).

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace bt {

class AnimatorComponent;
class GameManager;

class WatchVideo : public Component {
 public:
  static constexpr int RewardCoins = 1000;
  Ref<Text> CoinsText;
  Ref<GameObject> NotAvailPopup;
  Ref<GameObject> collectedpopup;
  bool updatecoins = false;
  Ref<Button> Getcoins;
  Ref<GameObject> Getcoins_popup;
  Ref<Image> bg;

  void watchvideo();
  void ShowRewardedInterstitialAd();
  void ifvideowatched();
  void ifvideonotwatched();
  void getcoins();

  static void reflect(Reflector<WatchVideo>& r);
};

class RateUs : public Component {
 public:
  Ref<Button> Submit_Btn;
  std::vector<Ref<GameObject>> Stars;  // filled marks, lowest first
  int Rating = 0;
  Ref<GameObject> star_Panel;
  Ref<GameObject> feedback_Panel;
  Ref<AnimatorComponent> MyAnim;
  Ref<GameManager> GM;

  void PickStar(int value);
  void Later();
  void SubmitRating();
  void RatingDone();

  static void reflect(Reflector<RateUs>& r);

 protected:
  void start() override;

 private:
  void close();
};

}  // namespace bt
