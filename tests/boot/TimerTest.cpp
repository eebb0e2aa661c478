/*
 * Checks the timer classes at two levels. Single Timer objects are ticked by hand to pin down when
 * callbacks, update actions and the finish action run and what an exception leaves behind. Timers
 * added to TimersManager are ticked by world steps, which shows the order, the effect of a
 * destroyed owner and the manager's life across scenes. The manager is a static reference, cleared
 * after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "boot/timer/TimersManager.h"
#include "platform/core/World.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

struct TimerFixture : ::testing::Test {
  TypeRegistry types;
  std::unique_ptr<World> world;
  LogCapture logs;
  TimerFixture() {
    types.add<TimersManager>("TimersManager");
    world = std::make_unique<World>(WorldSettings{{}, &types});
  }
  // Drops the static reference while the world that holds the manager still exists, so the next
  // test starts without one.
  ~TimerFixture() override { TimersManager::instance.reset(); }
};

TEST_F(TimerFixture, ZeroTotalTimeFinishesOnTheFirstTick) {
  int finished = 0;
  Timer t(0.0f, [&] { ++finished; });
  t.Tick(0.0f);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(t.IsFinished());
}

// Three ticks of 0.3 reach 0.9 and fire nothing. The fourth reaches 1.2 and passes both 1.0 and
// 1.1, so both callbacks run in that tick, in the order they were added. The first one reads 1.2,
// so the time has advanced before callbacks run.
TEST_F(TimerFixture, CallbackRunsOnceOnTheFirstTickAtOrAfterItsTimeInAddOrder) {
  std::vector<std::string> order;
  Timer t(10.0f, nullptr);
  t.AddCallback(std::make_shared<TimedCallback>(1.0f, [&] { order.push_back("a@" + std::to_string(t.passedTime)); }));
  t.AddCallback(std::make_shared<TimedCallback>(1.1f, [&] { order.push_back("b"); }));
  int ticks = 0;
  for (; ticks < 3; ++ticks) t.Tick(0.3f);
  EXPECT_TRUE(order.empty());
  t.Tick(0.3f);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].substr(0, 5), "a@1.2");
  EXPECT_EQ(order[1], "b");
  for (int i = 0; i < 5; ++i) t.Tick(0.3f);
  EXPECT_EQ(order.size(), 2u);
}

TEST_F(TimerFixture, TickingAFinishedTimerWarnsAndChangesNothing) {
  int finished = 0;
  Timer t(0.1f, [&] { ++finished; });
  // Stop finishes the timer without running its finish action, as the count of 0 below shows.
  t.Stop();
  t.Tick(1.0f);
  EXPECT_EQ(finished, 0);
  EXPECT_FLOAT_EQ(t.passedTime, 0.0f);
  EXPECT_TRUE(logs.contains("Timer already finished, It shouldn't be ticked again", LogLevel::Warning));
}

TEST_F(TimerFixture, NullOwnerIsRefusedAndDestroyedOwnerEndsTheTimerSilently) {
  logs.expectError("Setting a null owner is not allowed.");
  Timer t(1.0f, nullptr);
  // A refused owner still returns the timer itself, so a chain of calls can go on.
  EXPECT_EQ(&t.SetOwner(nullptr), &t);
  EXPECT_FALSE(t.ownerIsSet);

  int finished = 0, updates = 0;
  auto& owner = world->createObject("owner");
  auto timer = std::make_shared<Timer>(0.5f, [&] { ++finished; });
  timer->SetOwner(&owner).AddOnUpdateAction([&](float) { ++updates; });
  TimersManager::Add(*world, timer);
  world->step(0.1);
  EXPECT_EQ(updates, 1);
  world->destroy(owner);
  world->step(0.1);  // still there during this frame's updates
  EXPECT_EQ(updates, 2);
  world->step(0.1);
  EXPECT_TRUE(timer->IsFinished());
  // The count stays at 2: the owner is checked before the update action runs.
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(TimersManager::TimersCount(), 0);
  // Another second, well past the timer's 0.5 s, shows that the finish action does not come late
  // either.
  for (int i = 0; i < 10; ++i) world->step(0.1);
  EXPECT_EQ(finished, 0);
}

TEST_F(TimerFixture, ThrowingFinishActionIsReportedAndTheTimerStillFinishes) {
  Timer t(0.0f, [] { throw std::runtime_error("boom"); });
  // The exception's text goes to standard output and not to the log, so it has to be captured
  // there.
  testing::internal::CaptureStdout();
  t.Tick(0.1f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "boom\n");
  EXPECT_TRUE(t.IsFinished());
}

// Unlike one from the finish action, an exception from an update action or a timed callback leaves
// Tick and reaches the caller. The time added by that tick is kept.
TEST_F(TimerFixture, ThrowingUpdateActionLeavesTheTickAfterTheTimeAdvanced) {
  Timer t(1.0f, nullptr);
  t.AddOnUpdateAction([](float) { throw std::runtime_error("bad"); });
  EXPECT_THROW(t.Tick(0.25f), std::runtime_error);
  EXPECT_FLOAT_EQ(t.passedTime, 0.25f);
  EXPECT_FALSE(t.IsFinished());

  Timer c(1.0f, nullptr);
  auto cb = c.AddCallback(std::make_shared<TimedCallback>(0.0f, [] { throw std::runtime_error("bad"); }));
  EXPECT_THROW(c.Tick(0.1f), std::runtime_error);
  // The callback is marked as fired before it runs, so a throw does not make it run again.
  EXPECT_TRUE(cb->isFired);
  c.Tick(0.1f);  // fired already: not again
}

// Asking for the count does not create the manager; the first Add does, on an object named ~Timer
// that stays when scenes change.
TEST_F(TimerFixture, ManagerIsMadeOnFirstUseOnlyAndSurvivesSceneChanges) {
  EXPECT_EQ(TimersManager::TimersCount(), 0);
  EXPECT_EQ(world->findObject("~Timer"), nullptr);
  TimersManager::Add(*world, std::make_shared<Timer>(5.0f, nullptr));
  EXPECT_EQ(TimersManager::TimersCount(), 1);
  ASSERT_NE(world->findObject("~Timer"), nullptr);
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": []})"));
  world->step(0.1);
  EXPECT_NE(world->findObject("~Timer"), nullptr);
  EXPECT_EQ(TimersManager::TimersCount(), 1);
}

TEST_F(TimerFixture, ManagerTicksNewestFirstAndNewTimersWaitForTheNextFrame) {
  std::vector<std::string> order;
  auto a = std::make_shared<Timer>(5.0f, nullptr);
  auto b = std::make_shared<Timer>(5.0f, nullptr);
  auto late = std::make_shared<Timer>(5.0f, nullptr);
  late->AddOnUpdateAction([&](float) { order.push_back("late"); });
  a->AddOnUpdateAction([&](float) { order.push_back("a"); });
  b->AddOnUpdateAction([&](float) {
    order.push_back("b");
    // The size is 1 only on the very first update, so late is added once, in the middle of the
    // manager's pass over its timers.
    if (order.size() == 1) TimersManager::Add(*world, late);
  });
  TimersManager::Add(*world, a);
  TimersManager::Add(*world, b);
  world->step(0.1);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
  world->step(0.1);
  // The second frame begins with late, now the newest timer, and then repeats b and a.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "late", "b", "a"}));
}

}  // namespace
}  // namespace bt::test
