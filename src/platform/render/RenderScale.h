#pragma once
// Chooses the 3D render scale from measured frame cost: where the rasteriser is
// the limit (few cores, a big window) fewer pixels keep the frame rate, and
// where there is room the picture goes back to full sharpness.
//
// Changes are slow and one-sided by design: the scale drops only after the
// smoothed cost stayed over budget for a while, rises only after it stayed well
// under budget for longer, and a rise that had to be taken back soon makes the
// next rise wait longer. A single slow frame (a load, a first use) moves nothing.

namespace bt {

struct RenderScaleSettings {
  float minScale = 0.5f;
  float maxScale = 1.0f;
  float step = 0.05f;                  // every change is a whole number of steps
  int stepsDown = 2;                   // a drop is this many steps, a rise one
  double budgetSeconds = 1.0 / 60.0;   // the frame time aimed for
  // Of the budget, smoothed: lower when over this (with room for what the
  // frame's measure leaves out: events, the swap's bookkeeping, a noisy host)...
  double lowerAbove = 0.85;
  double lowerAfterSeconds = 0.5;      // ...for this long, net of the time back under it
  double raiseBelow = 0.6;             // raise when under this...
  double raiseAfterSeconds = 3.0;      // ...for this long (doubled after a rise taken back)
  double longestRaiseWaitSeconds = 30.0;
  double ignoreAboveSeconds = 0.25;    // frames slower than this are hitches, not load
};

class RenderScaleControl {
 public:
  explicit RenderScaleControl(RenderScaleSettings settings = {}, float startScale = 1.0f);

  // Takes one frame's cost in seconds; returns the scale for the next frame.
  float addFrame(double seconds);
  [[nodiscard]] float scale() const { return float(steps_) * settings_.step; }
  [[nodiscard]] double smoothedSeconds() const { return smoothed_; }

 private:
  RenderScaleSettings settings_;
  int steps_ = 0;
  int minSteps_ = 0;
  int maxSteps_ = 0;
  double smoothed_ = 0.0;
  bool primed_ = false;
  double over_ = 0.0;          // time spent over budget, in a row
  double under_ = 0.0;         // time spent well under budget, in a row
  double sinceRaise_ = 1e9;    // time since the last rise
  double raiseWait_ = 0.0;
};

}  // namespace bt
