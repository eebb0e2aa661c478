#include <gtest/gtest.h>

#include "platform/render/RenderScale.h"

namespace bt {
namespace {

constexpr double kBudget = 1.0 / 60.0;

float run(RenderScaleControl& c, double frameSeconds, double forSeconds) {
  float s = c.scale();
  for (double t = 0.0; t < forSeconds; t += frameSeconds) s = c.addFrame(frameSeconds);
  return s;
}

TEST(RenderScaleTest, SustainedCostMovesTheScaleToItsBoundsAndNoFurther) {
  const struct {
    const char* what;
    float start;
    double frame;
    double seconds;
    float expected;
  } cases[] = {
      {"slow frames lower it to the floor", 1.0f, kBudget * 2.0, 30.0, 0.5f},
      {"fast frames raise it to full", 0.5f, kBudget * 0.3, 120.0, 1.0f},
      {"frames within the band leave it be", 0.75f, kBudget * 0.8, 60.0, 0.75f},
      {"a start outside the bounds is clamped", 0.2f, kBudget * 0.8, 1.0, 0.5f},
  };
  for (const auto& c : cases) {
    RenderScaleControl control({}, c.start);
    EXPECT_FLOAT_EQ(run(control, c.frame, c.seconds), c.expected) << c.what;
  }
}

TEST(RenderScaleTest, HitchesAndShortBurstsMoveNothing) {
  RenderScaleControl c;
  EXPECT_FLOAT_EQ(c.addFrame(2.0), 1.0f);  // a load: ignored
  EXPECT_FLOAT_EQ(run(c, kBudget * 0.5, 2.0), 1.0f);
  EXPECT_FLOAT_EQ(run(c, kBudget * 1.5, 0.2), 1.0f);  // slow for less than the wait
  EXPECT_FLOAT_EQ(c.addFrame(0.0), 1.0f);
  EXPECT_FLOAT_EQ(c.addFrame(-1.0), 1.0f);
}

TEST(RenderScaleTest, ACostHoveringAtTheLineLowersTheScaleWhenItIsOverMoreOftenThanNot) {
  // Bursts of frames either side of the line, as on a busy machine: the
  // smoothed cost crosses it back and forth.
  const auto hover = [](double over, double under) {
    RenderScaleControl c;
    for (int burst = 0; burst < 40; ++burst) {
      run(c, kBudget * over, 0.25);
      run(c, kBudget * under, 0.15);
    }
    return c.scale();
  };
  EXPECT_LT(hover(1.0, 0.8), 1.0f) << "mostly over the line";
  EXPECT_FLOAT_EQ(hover(0.8, 0.7), 1.0f) << "within the band throughout";
}

TEST(RenderScaleTest, ChangesAreSlowAndARiseTakenBackWaitsLongerNextTime) {
  RenderScaleControl c;
  // Over budget: one drop after about half a second, not one per frame.
  EXPECT_FLOAT_EQ(run(c, kBudget * 1.2, 0.3), 1.0f);
  EXPECT_FLOAT_EQ(run(c, kBudget * 1.2, 0.4), 0.9f);
  // Cheap again: a single small rise after three seconds.
  EXPECT_FLOAT_EQ(run(c, kBudget * 0.4, 2.5), 0.9f);
  EXPECT_FLOAT_EQ(run(c, kBudget * 0.4, 1.0), 0.95f);
  // The rise was too much: back down, and the next rise needs twice as long.
  EXPECT_FLOAT_EQ(run(c, kBudget * 1.2, 0.8), 0.85f);
  EXPECT_FLOAT_EQ(run(c, kBudget * 0.4, 4.0), 0.85f);
  EXPECT_FLOAT_EQ(run(c, kBudget * 0.4, 2.5), 0.9f);
}

}  // namespace
}  // namespace bt
