#include <gtest/gtest.h>

#include "device/FrameLimiter.h"

namespace bt {
namespace {

// A fake clock: sleeping advances it exactly, work is simulated by advancing it.
struct FakeTime {
  double now = 100.0;
  double slept = 0.0;
  FrameLimiterSettings settings(double fps) {
    FrameLimiterSettings s;
    s.targetFps = fps;
    s.now = [this] { return now; };
    s.sleep = [this](double d) {
      now += d;
      slept += d;
    };
    s.spinSeconds = 0.0;
    return s;
  }
};

TEST(DeviceFrameLimiterTest, PadsShortFramesToTheInterval) {
  FakeTime t;
  FrameLimiter limiter(t.settings(50.0));
  for (int i = 0; i < 10; ++i) {
    t.now += 0.005;  // the frame's own work
    EXPECT_NEAR(limiter.waitForNextFrame(), 0.02, 1e-9);
  }
  EXPECT_NEAR(t.slept, 10 * 0.015, 1e-9);
}

TEST(DeviceFrameLimiterTest, OneSlowFrameIsMadeUpByTheNextButALongStallIsNot) {
  FakeTime t;
  FrameLimiter limiter(t.settings(50.0));
  t.now += 0.03;  // over budget by 10 ms: no sleep
  EXPECT_NEAR(limiter.waitForNextFrame(), 0.03, 1e-9);
  t.now += 0.001;  // the schedule holds: this frame ends at the 40 ms mark
  EXPECT_NEAR(limiter.waitForNextFrame(), 0.01, 1e-9);

  t.now += 0.5;  // a stall far beyond a frame
  EXPECT_NEAR(limiter.waitForNextFrame(), 0.5, 1e-9);
  // A fresh schedule from here: no burst of unpaced frames to catch up.
  t.now += 0.001;
  EXPECT_NEAR(limiter.waitForNextFrame(), 0.02, 1e-9);
}

TEST(DeviceFrameLimiterTest, NoCapOnlyMeasures) {
  FakeTime t;
  FrameLimiter limiter(t.settings(0.0));
  t.now += 0.003;
  EXPECT_NEAR(limiter.waitForNextFrame(), 0.003, 1e-9);
  EXPECT_EQ(t.slept, 0.0);
}

}  // namespace
}  // namespace bt
