/*
 * Checks when delayed calls and coroutine routines run as the world is stepped by hand. Both are
 * started from a component and advance with scaled game time, so a time scale of zero freezes
 * them. The tests step a chosen number of 1/60 s frames and then read call counts, the shared
 * journal or the routine's own log. Delayed calls survive switching their object off, while
 * routines end with it.
 */
#include "Recorder.h"

namespace bt::test {
namespace {

using Journal = std::vector<std::string>;

struct Scheduling : WorldFixture {
  Scheduling() { makeWorld(); }
  int count(const std::string& entry) const { return int(std::count(journal().begin(), journal().end(), entry)); }
};

TEST_F(Scheduling, DelayedCallStandsStillAtTimeScaleZeroAndResumes) {
  auto& o = world->createObject("o");
  auto& r = o.addComponent<Quiet>();
  (void)r;
  auto& rec = o.addComponent<Recorder>();
  rec.Invoke("Ping", 0.5f);
  frames(20);  // 0.333 s
  EXPECT_EQ(rec.calls, 0);
  world->setTimeScale(0.0f);
  frames(600);
  EXPECT_EQ(rec.calls, 0);
  world->setTimeScale(1.0f);
  frames(9);  // 0.483 s
  EXPECT_EQ(rec.calls, 0);
  frames(1);  // exactly 0.5 s: thirty 1/60 steps must reach it without drift
  EXPECT_EQ(rec.calls, 1);
  frames(60);
  EXPECT_EQ(rec.calls, 1);
}

TEST_F(Scheduling, DelayedCallIsDroppedOnRemovalButNotOnSwitchingOff) {
  auto& kept = world->createObject("kept");
  auto& gone = world->createObject("gone");
  auto& rk = addRecorder(kept, "kept");
  auto& rg = addRecorder(gone, "gone");
  rk.Invoke("Ping", 0.2f);
  rg.Invoke("Ping", 0.2f);
  // Switching off leaves the call pending and destroying the object drops it. The 30 frames below
  // cover 0.5 s, well past the 0.2 s delay.
  kept.setActive(false);
  world->destroy(gone);
  frames(30);
  EXPECT_EQ(count("kept.Ping"), 1);
  EXPECT_EQ(count("gone.Ping"), 0);
}

TEST_F(Scheduling, UnknownOperationIsLoggedOnceAndNothingElseHappens) {
  logs.expectError("unknown operation 'Pong'");
  auto& o = world->createObject("o");
  auto& r = o.addComponent<Recorder>();
  r.Invoke("Pong", 0.1f);
  r.Invoke("Pong", 0.1f);
  frames(10);
  EXPECT_EQ(logs.count("unknown operation 'Pong'"), 1);
  EXPECT_EQ(world->pendingCallCount(), 0u);
}

TEST_F(Scheduling, CallsDueTogetherRunByDueTimeThenRequestOrder) {
  auto& o = world->createObject("o");
  auto& r = addRecorder(o, "r");
  // The 0.5 s step below would otherwise be capped at 0.1 s, and the call due at 0.3 s would not
  // run in that frame.
  world->time().maxDeltaTime = 1.0f;
  r.Invoke("Ping", 0.3f);
  r.Invoke("Add", 0.1f);  // registered with an int argument: delayed calls pass 0
  r.Invoke("Ping", 0.1f);
  journal().clear();
  frames(1, 0.5);
  // Add and the second Ping are both due at 0.1 s and run in request order. The Ping asked for
  // first is due at 0.3 s, so it comes last. All three fall between update and late.
  EXPECT_EQ(journal(), (Journal{"r.start", "r.update", "r.Add0", "r.Ping", "r.Ping", "r.late"}));
}

TEST_F(Scheduling, StepIsCappedAndScaled) {
  world->setTimeScale(0.5f);
  // The cap comes before the scale: 1.0 s becomes 0.1 s, and half of that is 0.05 s.
  world->step(1.0);
  EXPECT_FLOAT_EQ(world->time().unscaledDeltaTime, 0.1f);
  EXPECT_FLOAT_EQ(world->deltaTime(), 0.05f);
}

// ---- routines ----

class Walker : public Component {
 public:
  std::vector<std::string> log;
  bool offAfterFirstWait = false;
  // Each log entry marks the code just after a resume, so the log shows which wait the routine has
  // reached.
  Routine Walk() {
    log.push_back("begin");
    co_await WaitSeconds{0.5f};
    log.push_back("after-wait");
    if (offAfterFirstWait) gameObject().setActive(false);
    co_await NextFrame{};
    log.push_back("next-frame");
    co_await WaitSeconds{1.0f};
    log.push_back("end");
  }
};

TEST_F(Scheduling, RoutineRunsToFirstWaitAtOnceThenFollowsGameTime) {
  auto& o = world->createObject("o");
  auto& w = o.addComponent<Walker>();
  auto h = w.StartCoroutine(w.Walk());
  EXPECT_EQ(w.log, (std::vector<std::string>{"begin"}));
  EXPECT_TRUE(h.running());
  world->setTimeScale(0.0f);
  frames(100);
  EXPECT_EQ(w.log.size(), 1u);
  world->setTimeScale(1.0f);
  frames(30);
  EXPECT_EQ(w.log.back(), "after-wait");
  frames(1);
  EXPECT_EQ(w.log.back(), "next-frame");
  frames(60);
  EXPECT_EQ(w.log.back(), "end");
  EXPECT_FALSE(h.running());
}

TEST_F(Scheduling, RoutineStopsForGoodWhenItsObjectIsSwitchedOff) {
  auto& o = world->createObject("o");
  auto& w = o.addComponent<Walker>();
  auto h = w.StartCoroutine(w.Walk());
  frames(10);
  o.setActive(false);
  EXPECT_FALSE(h.running());
  o.setActive(true);
  frames(200);
  EXPECT_EQ(w.log, (std::vector<std::string>{"begin"}));
}

TEST_F(Scheduling, RoutineThatSwitchesItsOwnObjectOffEndsSafely) {
  auto& o = world->createObject("o");
  auto& w = o.addComponent<Walker>();
  w.offAfterFirstWait = true;
  auto h = w.StartCoroutine(w.Walk());
  // 40 frames are about 0.67 s, enough to pass the first wait and several frames beyond it, so a
  // surviving routine would have logged "next-frame".
  frames(40);
  EXPECT_EQ(w.log, (std::vector<std::string>{"begin", "after-wait"}));
  EXPECT_FALSE(h.running());
}

TEST_F(Scheduling, RoutineDiesWithItsObjectAndCannotStartOnAnInactiveOne) {
  auto& o = world->createObject("o");
  auto& w = o.addComponent<Walker>();
  auto h = w.StartCoroutine(w.Walk());
  world->destroy(o);
  frames(100);
  EXPECT_FALSE(h.running());

  auto& off = world->createObject("off");
  off.setActive(false);
  auto& w2 = off.addComponent<Walker>();
  // Walk() creates the routine without running its body, so the refused start leaves even "begin"
  // unlogged.
  EXPECT_FALSE(w2.StartCoroutine(w2.Walk()).running());
  EXPECT_TRUE(w2.log.empty());
}

TEST_F(Scheduling, StoppingOneRoutineLeavesTheOthers) {
  auto& o = world->createObject("o");
  auto& w = o.addComponent<Walker>();
  auto a = w.StartCoroutine(w.Walk());
  auto b = w.StartCoroutine(w.Walk());
  a.stop();
  frames(31);
  EXPECT_FALSE(a.running());
  EXPECT_TRUE(b.running());
  // Both routines share one log. A single entry after 31 frames (0.517 s) means that just b passed
  // its wait.
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "after-wait"), 1);
}

}  // namespace
}  // namespace bt::test
