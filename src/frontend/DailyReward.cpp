/*
 * Opens the reward panel once the stored due date has come and pays coins for the day tapped.
 * start() launches check(), which waits, brings the saved day and due date up to date and, if a
 * reward is due, leaves one day button usable. Tapping it runs CollectReward(), which relies on
 * the _Today that check() stored, and okayButton() then clears the panels. Between runs the state
 * is kept in the store: coins, days collected and the due date.
 */
#include "frontend/DailyReward.h"

#include <ctime>
#include <string>

#include "frontend/Common.h"
#include "level/CLProgress.h"

namespace bt {

using frontend::setShown;

void DailyReward::reflect(Reflector<DailyReward>& r) {
  r.field("_WaitBeforeActivating", &DailyReward::_WaitBeforeActivating)
      .field("RewardsPanel", &DailyReward::RewardsPanel)
      .field("BlackPanel", &DailyReward::BlackPanel)
      .field("dayRewardButton", &DailyReward::dayRewardButton)
      .field("RewardCollectedPanel", &DailyReward::RewardCollectedPanel)
      .field("ButonClick", &DailyReward::ButonClick)
      .field("_Today", &DailyReward::_Today)
      .field("_NextDay", &DailyReward::_NextDay)
      .field("collectLabels", &DailyReward::collectLabels)
      .op("CollectReward", &DailyReward::CollectReward)
      .op("okayButton", &DailyReward::okayButton)
      .op("ButtonClickSound", &DailyReward::ButtonClickSound);
}

int DailyReward::dayOfYear(Clock::TimePoint t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  // tm_yday counts from 0, so 1 January gives 1.
  return local.tm_yday + 1;
}

int DailyReward::dateNumber(Clock::TimePoint t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  using namespace std::chrono;
  // The local year, month and day are taken as a plain calendar date, so the number steps at local
  // midnight, not at UTC midnight; 2 January 1970 gives 1. tm_year counts from 1900 and tm_mon
  // from 0.
  const year_month_day date{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                            day{unsigned(local.tm_mday)}};
  return int(sys_days(date).time_since_epoch().count());
}

int DailyReward::dueDateFromOldDay(Clock::TimePoint now, int nextDay) {
  const int today = dateNumber(now);
  // Only tomorrow is sure: collected today. Any other day ahead was stored in
  // another year (or under a clock since set back): one reward now, and from
  // then on the full date rules.
  return nextDay == dayOfYear(now) + 1 ? today + 1 : today;
}

Clock::TimePoint DailyReward::now() const {
  if (const Clock* c = world().service<Clock>()) return c->now();
  return std::chrono::system_clock::now();
}

void DailyReward::start() {
  // Set before the coroutine is started, so waiting() already covers the delay in check().
  waiting_ = true;
  StartCoroutine(check());
}

Routine DailyReward::check() {
  if (_WaitBeforeActivating > 0.0f) co_await WaitSeconds{_WaitBeforeActivating};
  waiting_ = false;
  PrefStore& prefs = prefsOf(world());
  const int buttons = int(dayRewardButton.size());
  // CollectReward only counts up, so the cycle wraps here: with seven buttons a stored 7 becomes
  // 0, even on a day with no reward due.
  if (prefs.getInt(keys::CollectedDay) >= buttons) prefs.setInt(keys::CollectedDay, 0);
  const Clock::TimePoint at = now();
  _Today = dateNumber(at);
  // A store with neither key gets today's date, which makes the first reward due at once.
  if (!prefs.hasKey(keys::RewardDueDate)) {
    // Pinned once, so the old day of the year is not read again in another year.
    const int due = prefs.hasKey(keys::NextDay) ? dueDateFromOldDay(at, prefs.getInt(keys::NextDay)) : _Today;
    prefs.setInt(keys::RewardDueDate, due);
  }
  _NextDay = prefs.getInt(keys::RewardDueDate);
  if (_Today < _NextDay) co_return;
  setShown(RewardsPanel, true);
  setShown(BlackPanel, true);
  for (const auto& b : dayRewardButton) {
    if (Button* button = b.get()) button->interactable = false;
  }
  const int d = prefs.getInt(keys::CollectedDay);
  for (std::size_t i = 0; i < collectLabels.size(); ++i) setShown(collectLabels[i], int(i) == d);
  if (d >= 0 && d < buttons) {
    if (Button* button = dayRewardButton[std::size_t(d)].get()) {
      Ref<DailyReward> self = ref<DailyReward>();
      // The listener keeps the d of this moment and reaches the component through a Ref tested at
      // the tap, in case it is gone by then.
      button->addListener([self, d] {
        if (DailyReward* reward = self.get()) reward->CollectReward(d);
      });
      button->interactable = true;
    }
  }
}

void DailyReward::CollectReward(int dayToGet) {
  PrefStore& prefs = prefsOf(world());
  // The coins and the day they pay for are one commit: a kill never pays twice
  // for a day, nor marks a day collected without paying.
  std::vector<PrefWrite> writes;
  // Day 0 pays 500 and day 6 pays 3500. Outside the cycle no coins are written and the label keeps
  // its text, but the due date and day count below still move on.
  if (const int coins = coinsFor(dayToGet); coins > 0) {
    writes.push_back({keys::TotalMoney, addSaturated(prefs.getInt(keys::TotalMoney), coins)});
    if (Image* panel = RewardCollectedPanel.get()) {
      if (Transform* second = panel->transform().child(1)) {
        if (auto* label = second->gameObject().getComponentInChildren<Text>(true)) {
          label->text = "You Got " + std::to_string(coins) + " Coins";
        }
      }
    }
  }
  // _Today is the date check() read, not the date of the tap, so a panel left open past midnight
  // still counts from the day it opened.
  writes.push_back({keys::RewardDueDate, addSaturated(_Today, 1)});
  writes.push_back({keys::CollectedDay, addSaturated(prefs.getInt(keys::CollectedDay), 1)});
  prefs.setInts(writes);
  setShown(RewardCollectedPanel, true);
  setShown(RewardsPanel, false);
}

void DailyReward::okayButton() {
  setShown(BlackPanel, false);
  setShown(RewardCollectedPanel, false);
}

void DailyReward::ButtonClickSound() { frontend::playIfSoundOn(*this, ButonClick, 0.5f); }

}  // namespace bt
