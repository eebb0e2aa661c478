#pragma once
// One coin reward per day in a seven-day cycle of growing amounts. The day is
// the local calendar's day of the year, read through the world's Clock
// service (the system clock when none is set).

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/services/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace bt {

class DailyReward : public Component {
 public:
  float _WaitBeforeActivating = 0.0f;
  Ref<Image> RewardsPanel;
  Ref<Image> BlackPanel;
  std::vector<Ref<Button>> dayRewardButton;
  Ref<Image> RewardCollectedPanel;  // its second child holds the amount text
  AudioClip ButonClick;
  int _Today = 0;
  int _NextDay = 0;
  // The "Collect" mark of each day button, by day: shown on the due one only.
  std::vector<Ref<GameObject>> collectLabels;

  // True from the scene's start until the due test has run: the reward panel
  // may still open, so the menu treats it as up (the back key waits for it).
  // A routine stops for good with its object switched off, so then it waits no more.
  bool waiting() const { return waiting_ && isActiveAndEnabled(); }

  void CollectReward(int dayToGet);
  void okayButton();
  void ButtonClickSound();

  // The local day of the year, 1 to 366.
  static int dayOfYear(Clock::TimePoint t);
  // Due today: the stored day has come, or the year has turned since it was
  // stored (a day late in the year stored, a day early in the year now). A
  // clock set back within the year gives nothing until the stored day comes.
  static bool isDue(int today, int nextDay) {
    return today >= nextDay || (nextDay > kLateInYear && today <= kEarlyInYear);
  }
  static constexpr int kEarlyInYear = 91;   // up to the end of March
  static constexpr int kLateInYear = 274;   // from October on
  // Coins of a reward day; 0 outside the cycle.
  static int coinsFor(int day) { return day >= 0 && day <= 6 ? 500 * (day + 1) : 0; }

  static void reflect(Reflector<DailyReward>& r);

 protected:
  void start() override;

 private:
  Routine check();
  int today() const;
  bool waiting_ = false;
};

}  // namespace bt
