/*
 * Drives the daily reward through a small JSON scene, on a clock that the tests set. Each visit
 * loads the scene afresh and runs two frames, as a new start of the game would, while the stored
 * prefs and the clock carry over from visit to visit. A test therefore reads as a string of
 * visits, collections and clock changes, checked by which panels are up, which day button can be
 * pressed and how much money is stored. Tests that loop over cases clear the prefs before each
 * case.
 */
#include "frontend/DailyReward.h"

#include "FrontendFixture.h"

namespace bt::test {
namespace {

std::string rewardScene(float wait = 0.0f) {
  std::string days, refs;
  for (int i = 0; i < 7; ++i) {
    // The buttons stand 120 units apart around the centre, from -360 for day 0 to 360 for day 6,
    // so a tap can pick out one of them.
    days += std::string(i ? "," : "") + R"({"id": "d)" + std::to_string(i) + R"(", "name": "Day)" + std::to_string(i) +
            R"(", "components": [ {"type": "RectTransform", "fields": {"anchoredPosition": [)" +
            std::to_string(i * 120 - 360) + R"(, 0]}}, {"type": "Image"}, {"type": "Button"} ]})";
    // The ids are listed in day order, so index i of dayRewardButton is the object named "Day"
    // plus i.
    refs += std::string(i ? "," : "") + "\"d" + std::to_string(i) + "\"";
  }
  // The three panels begin inactive, so one that shows was opened by the component. The amount
  // text begins as "-", which lets a test see that nothing was written to it.
  return R"({"objects": [
    {"name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
      {"id": "black", "name": "Black", "active": false, "components": [ {"type": "RectTransform"}, {"type": "Image"} ]},
      {"id": "rewards", "name": "Rewards", "active": false, "components": [ {"type": "RectTransform"}, {"type": "Image"} ],
       "children": [)" + days + R"(]},
      {"id": "collected", "name": "Collected", "active": false, "components": [ {"type": "RectTransform"}, {"type": "Image"} ],
       "children": [ {"name": "Title", "components": [ {"type": "Text"} ]},
                     {"name": "Amount", "children": [ {"name": "AmountText", "components": [ {"type": "Text", "fields": {"text": "-"}} ]} ]} ]} ]},
    {"name": "Reward", "components": [
      {"type": "DailyReward", "fields": {"_WaitBeforeActivating": )" + std::to_string(wait) + R"(,
        "RewardsPanel": "rewards", "BlackPanel": "black", "dayRewardButton": [)" + refs + R"(],
        "RewardCollectedPanel": "collected", "ButonClick": "click"}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}} ]}
  ]})";
}

struct Daily : FrontWorld {
  // One visit of the menu on the clock's day.
  void visit(float wait = 0.0f) {
    load(rewardScene(wait));
    frames(2);
  }
  // The one day button that can be pressed, or -1.
  int activeDay() {
    // The scan runs through all seven buttons instead of stopping at the first hit, so a second
    // active button is reported.
    int found = -1;
    for (int i = 0; i < 7; ++i) {
      if (object(("Day" + std::to_string(i)).c_str()).getComponent<Button>()->isInteractable()) {
        EXPECT_EQ(found, -1) << "two day buttons active";
        found = i;
      }
    }
    return found;
  }
  // Taps the button through the UI instead of calling the component. A failed ASSERT here leaves
  // only this helper, and the calling test runs on.
  void collect() {
    const int d = activeDay();
    ASSERT_GE(d, 0);
    ASSERT_TRUE(ui->tap(object(("Day" + std::to_string(d)).c_str())));
  }
  std::string amountText() { return object("AmountText").getComponent<Text>()->text; }
  // Moves the clock by whole 24-hour steps; a negative count moves it back. Tests that need a
  // certain calendar date set it with localDay.
  void nextDay(int days = 1) { clock.advance(std::chrono::hours(24 * days)); }
};

TEST_F(Daily, FirstStartPaysTheFirstDayAtOnce) {
  visit();
  EXPECT_TRUE(shown("Rewards"));
  EXPECT_TRUE(shown("Black"));
  EXPECT_EQ(activeDay(), 0);
  collect();
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 500);
  EXPECT_EQ(amountText(), "You Got 500 Coins");
  EXPECT_TRUE(shown("Collected"));
  EXPECT_FALSE(shown("Rewards"));
  // The black panel stays up behind the collected panel; okayButton closes both.
  EXPECT_TRUE(shown("Black"));
  the<DailyReward>().okayButton();
  EXPECT_FALSE(shown("Collected"));
  EXPECT_FALSE(shown("Black"));
}

TEST_F(Daily, SevenDaysPayTheCycleAndTheEighthStartsItAgain) {
  // Day index i pays 500 * (i + 1). The eighth visit has 7 % 7 = 0, so it pays 500 again.
  const int expected[] = {500, 1000, 1500, 2000, 2500, 3000, 3500, 500};
  int total = 0;
  for (int day = 0; day < 8; ++day) {
    SCOPED_TRACE(day);
    visit();
    ASSERT_TRUE(shown("Rewards"));
    EXPECT_EQ(activeDay(), day % 7);
    collect();
    total += expected[day];
    EXPECT_EQ(prefs.getInt(keys::TotalMoney), total);
    EXPECT_EQ(amountText(), "You Got " + std::to_string(expected[day]) + " Coins");
    visit();  // the same day again
    EXPECT_FALSE(shown("Rewards"));
    nextDay();
  }
  // One full cycle is 500 * (1 + 2 + ... + 7) = 500 * 28 = 14000, and the 500 is the new cycle's
  // first day.
  EXPECT_EQ(total, 14000 + 500);
}

TEST_F(Daily, ReturningAfterSeveralDaysGetsTheNextDayOfTheCycle) {
  visit();
  collect();
  nextDay();
  visit();
  collect();
  // Two days are collected, so index 2 is next. The days missed neither restart the cycle nor move
  // it on.
  nextDay(5);
  visit();
  EXPECT_EQ(activeDay(), 2);
}

TEST_F(Daily, LeavingThePanelOpenKeepsTheSameDayDue) {
  visit();
  collect();
  nextDay();
  visit();
  EXPECT_EQ(activeDay(), 1);
  // Only collecting moves the due day on; showing the panel does not.
  visit();  // left without collecting
  EXPECT_TRUE(shown("Rewards"));
  EXPECT_EQ(activeDay(), 1);
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 500);
}

TEST_F(Daily, TheCheckWaitsBeforeItShowsThePanel) {
  visit(1.0f);
  EXPECT_FALSE(shown("Rewards"));
  seconds(1.0);
  EXPECT_TRUE(shown("Rewards"));
}

// A reward collected late in the year is due again early in the new year.
TEST_F(Daily, TheTurnOfTheYearKeepsTheRewardComing) {
  struct Case { int year; int month; int day; };
  for (const Case c : {Case{2026, 12, 31}, Case{2028, 12, 31}, Case{2026, 12, 30}, Case{2026, 10, 15}}) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    prefs.deleteAll();
    clock.set(localDay(c.year, c.month, c.day));
    visit();
    collect();
    visit();
    EXPECT_FALSE(shown("Rewards"));
    // The day of the year falls from 365 or 366 to 1 here, so comparing that number alone would
    // find the reward not yet due.
    clock.set(localDay(c.year + 1, 1, 1));
    visit();
    EXPECT_TRUE(shown("Rewards"));
    EXPECT_EQ(activeDay(), 1);
  }
}

// Clock changes a player may make between starts: at each start the reward is
// due or not, and a due one is collected.
TEST_F(Daily, ClockChangesPayOnlyOnceTheStoredDateHasCome) {
  struct Step {
    Clock::TimePoint at;
    bool pays;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const auto d = localDay;
  // Collecting stores the following date as the due one. In the first case Dec 31 pays and stores
  // Jan 1, then Jan 1 pays and stores Jan 2, so going back and forth pays nothing until Jan 2.
  const Case cases[] = {
      {"Dec 31 and Jan 1 back and forth",
       {{d(2026, 12, 31), true}, {d(2027, 1, 1), true}, {d(2026, 12, 31), false}, {d(2027, 1, 1), false},
        {d(2026, 12, 31), false}, {d(2027, 1, 1), false}, {d(2026, 12, 31), false}, {d(2027, 1, 2), true}}},
      {"Jan 1 and Dec 31 back and forth",
       {{d(2027, 1, 1), true}, {d(2026, 12, 31), false}, {d(2027, 1, 1), false}, {d(2026, 12, 31), false},
        {d(2027, 1, 2), true}}},
      {"Dec 30 and Jan 4 back and forth",
       {{d(2026, 12, 30), true}, {d(2027, 1, 4), true}, {d(2026, 12, 30), false}, {d(2027, 1, 4), false},
        {d(2026, 12, 30), false}, {d(2027, 1, 4), false}, {d(2027, 1, 5), true}}},
      {"collected Sep 30, back on Jan 5", {{d(2026, 9, 30), true}, {d(2027, 1, 5), true}}},
      {"collected Sep 30, back on Mar 1", {{d(2026, 9, 30), true}, {d(2027, 3, 1), true}}},
      {"collected Sep 30, back on Sep 30 next year", {{d(2026, 9, 30), true}, {d(2027, 9, 30), true}}},
      {"a leap year's last day, then the next day", {{d(2028, 12, 31), true}, {d(2029, 1, 1), true}}},
      {"an absence of years", {{d(2026, 5, 10), true}, {d(2031, 2, 1), true}, {d(2031, 2, 1), false}}},
      {"a clock set back a year waits until the stored date",
       {{d(2026, 5, 10), true}, {d(2025, 5, 11), false}, {d(2026, 5, 10), false}, {d(2026, 5, 11), true}}},
      {"a clock set forward and back again",
       {{d(2026, 5, 10), true}, {d(2027, 5, 10), true}, {d(2026, 5, 11), false}, {d(2027, 5, 10), false},
        {d(2027, 5, 11), true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.deleteAll();
    int want = 0, step = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE("start " + std::to_string(++step));
      clock.set(s.at);
      visit();
      EXPECT_EQ(shown("Rewards"), s.pays);
      if (!shown("Rewards")) continue;
      // The active day has to be read before collect() moves the cycle on. The amount comes from
      // coinsFor itself, so this test checks which starts pay; the seven-day test checks the
      // amounts.
      want += DailyReward::coinsFor(activeDay());
      collect();
    }
    EXPECT_EQ(prefs.getInt(keys::TotalMoney), want);
  }
}

// A store written before the full date holds the due day of the year alone.
TEST_F(Daily, AStoreWithTheDayOfTheYearAloneIsReadOnce) {
  struct Case {
    const char* what;
    Clock::TimePoint today;
    int nextDay;
    bool dueToday;
  };
  const auto d = localDay;
  // May 10, 2026 is day 130 of its year, so a stored 130 is due today and 131 tomorrow. Tomorrow
  // is counted past the year's end: on Dec 31 it is 366, or 367 in a leap year. A stored day
  // further ahead than tomorrow is taken as due.
  const Case cases[] = {
      {"collected yesterday", d(2026, 5, 10), 130, true},
      {"collected today", d(2026, 5, 10), 131, false},
      {"collected on the last day of the year", d(2026, 12, 31), 366, false},
      {"collected on the last day of a leap year", d(2028, 12, 31), 367, false},
      {"collected late last year", d(2027, 1, 3), 350, true},
      {"collected long ago", d(2026, 5, 10), 20, true},
      {"a day ahead that is not tomorrow: another year's", d(2026, 3, 1), 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.deleteAll();
    // Three days already collected make index 3 the next one.
    prefs.setInts({{keys::NextDay, c.nextDay}, {keys::CollectedDay, 3}});
    clock.set(c.today);
    visit();
    EXPECT_EQ(shown("Rewards"), c.dueToday);
    if (c.dueToday) {
      EXPECT_EQ(activeDay(), 3) << "the cycle goes on";
    }
    nextDay();
    visit();
    EXPECT_TRUE(shown("Rewards")) << "due by the next day whatever the old day said";
    collect();
    // Collecting on the second day made the third day due, so the first day must not pay, even
    // where the old number, such as 130 on day 130, would match it.
    nextDay(-1);
    visit();
    EXPECT_FALSE(shown("Rewards")) << "the full date rules from the first start on";
  }
}

// Setting the clock back a day (or a month) after collecting pays nothing
// until the stored day comes round; then the cycle goes on where it was.
TEST_F(Daily, AClockSetBackGivesNothingUntilTheStoredDay) {
  clock.set(localDay(2026, 5, 10));
  visit();
  collect();
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 500);
  // The stored due date is May 11, so each of these dates lies before it, across a month's end as
  // well.
  for (const Clock::TimePoint back : {localDay(2026, 5, 9), localDay(2026, 5, 8), localDay(2026, 4, 1)}) {
    clock.set(back);
    visit();
    EXPECT_FALSE(shown("Rewards"));
  }
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 500);
  clock.set(localDay(2026, 5, 11));
  visit();
  EXPECT_EQ(activeDay(), 1);
  collect();
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 1500);
}

TEST_F(Daily, OutOfCycleDayPaysNothingButAdvances) {
  visit();
  auto& reward = the<DailyReward>();
  // Called directly because no button stands for day 9. No coins are paid and the text is
  // untouched, yet the collected count and the due date still move on.
  reward.CollectReward(9);
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 0);
  EXPECT_EQ(amountText(), "-");
  EXPECT_EQ(prefs.getInt(keys::CollectedDay), 1);
  EXPECT_EQ(prefs.getInt(keys::RewardDueDate), reward._Today + 1);
}

TEST_F(Daily, SoundOffClicksSilently) {
  for (const int sound : {0, 1}) {
    prefs.setInt(keys::Sound, sound);
    visit();
    // Drops the sounds recorded up to here, so that only the click is counted.
    audio.clearEvents();
    the<DailyReward>().ButtonClickSound();
    // A stored 0 means sound on and 1 means off.
    EXPECT_EQ(oneShots(), sound == 0 ? 1 : 0) << sound;
  }
}

}  // namespace
}  // namespace bt::test
