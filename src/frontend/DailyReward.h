#pragma once
// One coin reward per day in a seven-day cycle of growing amounts. Days are
// local calendar dates, read through the world's Clock service (the system
// clock when none is set). A reward is due once its stored date has come: a
// clock set back pays nothing and waits only until that date.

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
  int _Today = 0;    // today's date number (see dateNumber)
  int _NextDay = 0;  // the due date number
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
  // The local date as days from 1970-01-01.
  static int dateNumber(Clock::TimePoint t);
  // The due date for a store written before the full date, which holds the
  // due day of the year alone (1 to 367): tomorrow when that is tomorrow's
  // day, else today.
  static int dueDateFromOldDay(Clock::TimePoint now, int nextDay);
  // Coins of a reward day; 0 outside the cycle.
  static int coinsFor(int day) { return day >= 0 && day <= 6 ? 500 * (day + 1) : 0; }

  static void reflect(Reflector<DailyReward>& r);

 protected:
  void start() override;

 private:
  Routine check();
  Clock::TimePoint now() const;
  bool waiting_ = false;
};

}  // namespace bt
