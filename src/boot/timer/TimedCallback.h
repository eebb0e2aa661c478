#pragma once
// A one-shot action at a passed time of a Timer.

#include <functional>

namespace bt {

class TimedCallback {
 public:
  float time = 0.0f;
  std::function<void()> action;
  bool isFired = false;

  TimedCallback(float time, std::function<void()> action) : time(time), action(std::move(action)) {}

  // Runs the action once, on the first call at or after `time`. isFired is set
  // even when the action throws; the exception passes on.
  void TryInvoke(float currentTime);
};

}  // namespace bt
