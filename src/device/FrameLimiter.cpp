#include "device/FrameLimiter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace bt {

FrameLimiter::FrameLimiter(FrameLimiterSettings settings) : settings_(std::move(settings)) {
  if (!settings_.now) {
    settings_.now = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
  if (!settings_.sleep) {
    settings_.sleep = [](double s) {
      std::this_thread::sleep_for(std::chrono::duration<double>(s));
    };
  }
  frameStart_ = settings_.now();
  nextDeadline_ = frameStart_;
}

double FrameLimiter::waitForNextFrame() {
  double t = settings_.now();
#ifdef __EMSCRIPTEN__
  // In a page the wait is the browser's turn: it shows the frame and delivers
  // input only while the game sleeps, so even an uncapped loop yields.
  if (settings_.targetFps > 0.0) {
    const double interval = 1.0 / settings_.targetFps;
    nextDeadline_ = std::max(nextDeadline_ + interval, t);
  }
  emscripten_sleep(unsigned(std::max(0.0, nextDeadline_ - t) * 1000.0));
  t = settings_.now();
  const double webStep = t - frameStart_;
  frameStart_ = t;
  return webStep;
#endif
  if (settings_.targetFps > 0.0) {
    const double interval = 1.0 / settings_.targetFps;
    nextDeadline_ += interval;
    if (t > nextDeadline_ + interval) {
      nextDeadline_ = t;  // far behind: don't sprint to make up lost frames
    }
    while (t < nextDeadline_) {
      const double left = nextDeadline_ - t;
      if (left > settings_.spinSeconds) settings_.sleep(left - settings_.spinSeconds);
      else std::this_thread::yield();
      t = settings_.now();
    }
  }
  const double step = t - frameStart_;
  frameStart_ = t;
  return step;
}

}  // namespace bt
