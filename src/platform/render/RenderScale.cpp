#include "platform/render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace bt {

namespace {
int toSteps(float scale, float step) { return int(std::lround(scale / step)); }
}  // namespace

RenderScaleControl::RenderScaleControl(RenderScaleSettings settings, float startScale) : settings_(settings) {
  settings_.step = std::max(settings_.step, 0.01f);
  minSteps_ = toSteps(settings_.minScale, settings_.step);
  maxSteps_ = std::max(minSteps_, toSteps(settings_.maxScale, settings_.step));
  steps_ = std::clamp(toSteps(startScale, settings_.step), minSteps_, maxSteps_);
  raiseWait_ = settings_.raiseAfterSeconds;
}

float RenderScaleControl::addFrame(double seconds) {
  if (!(seconds > 0.0) || seconds > settings_.ignoreAboveSeconds) return scale();
  // About a third of a second of memory at 60 fps.
  smoothed_ = primed_ ? smoothed_ + (seconds - smoothed_) * 0.08 : seconds;
  primed_ = true;
  sinceRaise_ += seconds;
  const double budget = settings_.budgetSeconds;
  if (smoothed_ > budget * settings_.lowerAbove) {
    over_ += seconds;
    under_ = 0.0;
  } else if (smoothed_ < budget * settings_.raiseBelow) {
    under_ += seconds;
    over_ = 0.0;
  } else {
    // Hovering at the line: time over it counts until as much time is spent
    // under it, so a cost that is over more often than not still lowers the scale.
    over_ = std::max(0.0, over_ - seconds);
    under_ = 0.0;
  }
  if (over_ >= settings_.lowerAfterSeconds && steps_ > minSteps_) {
    steps_ = std::max(minSteps_, steps_ - std::max(1, settings_.stepsDown));
    over_ = 0.0;
    // The last rise went too far: be slower to try it again.
    if (sinceRaise_ < settings_.raiseAfterSeconds * 2.0) {
      raiseWait_ = std::min(raiseWait_ * 2.0, settings_.longestRaiseWaitSeconds);
    }
    // Judge the new scale on its own frames.
    primed_ = false;
  } else if (under_ >= raiseWait_ && steps_ < maxSteps_) {
    ++steps_;
    under_ = 0.0;
    sinceRaise_ = 0.0;
    primed_ = false;
  }
  return scale();
}

}  // namespace bt
