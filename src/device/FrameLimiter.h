#pragma once
// Paces a loop to a frame rate where the display has no vsync (offscreen, Xvfb).
//
// waitForNextFrame() sleeps until one frame interval after the previous frame began
// and returns the real time since that frame. A loop that falls behind by more than
// a frame starts a fresh schedule instead of racing to catch up.

#include <functional>

namespace bt {

struct FrameLimiterSettings {
  double targetFps = 60.0;  // <= 0: no cap, only measure
  // Clock and sleep, replaceable for tests. Defaults: steady clock and thread sleep.
  std::function<double()> now;            // seconds
  std::function<void(double)> sleep;      // seconds
  // The last part of the wait is spent spinning: OS sleeps overshoot by a millisecond or so.
  double spinSeconds = 0.0015;
};

class FrameLimiter {
 public:
  explicit FrameLimiter(FrameLimiterSettings settings = {});

  // Seconds since the previous call (since construction for the first).
  double waitForNextFrame();
  void setTargetFps(double fps) { settings_.targetFps = fps; }
  [[nodiscard]] double targetFps() const { return settings_.targetFps; }

 private:
  FrameLimiterSettings settings_;
  double frameStart_;
  double nextDeadline_;
};

}  // namespace bt
