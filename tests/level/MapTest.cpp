#include <gtest/gtest.h>

#include "level/MapMarker.h"

namespace bt::test {
namespace {

// The map agrees with the view: looking down +Z, +X is on the screen's right.
TEST(Map, WhatIsRightOnScreenIsRightOfThePlayersDotAndFarGoalsSitOnTheEdge) {
  struct Case {
    const char* what;
    Vec3 object;
    Vec2 up;  // the camera's flat forward (north for a north-up map)
    Vec2 uv;
    bool beyond;
  } cases[] = {
      {"north-up: east is right", {10, 0, 0}, {0, 1}, {0.5f + 10.0f / 80.0f, 0.5f}, false},
      {"north-up: north is up", {0, 3, 20}, {0, 1}, {0.5f, 0.25f}, false},
      {"camera looking +Z: +X is right", {10, 0, 0}, {0, 1}, {0.625f, 0.5f}, false},
      {"camera looking -Z: +X is on the left", {10, 0, 0}, {0, -1}, {0.375f, 0.5f}, false},
      {"camera looking +X: +X is ahead, up", {10, 0, 0}, {1, 0}, {0.5f, 0.375f}, false},
      {"camera looking +X: +Z is on the left", {0, 0, 10}, {1, 0}, {0.375f, 0.5f}, false},
      {"a goal far ahead sits on the top edge", {0, 0, 400}, {0, 1}, {0.5f, kMapEdgeInset}, true},
      {"a goal far to the south-east sits on the edge in its direction", {200, 0, -100}, {0, 1},
       {1.0f - kMapEdgeInset, 0.5f + (0.5f - kMapEdgeInset) * 0.5f}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MapPoint p = mapPoint(c.object, {0, 0}, 80.0f, c.up);
    EXPECT_NEAR(p.uv.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(p.uv.y, c.uv.y, 1e-4f);
    EXPECT_EQ(p.beyond, c.beyond);
  }
}

// Across and down the map; the arrow's pictures count clockwise from up.
TEST(Map, TheHeadingArrowPicksThePictureNearestItsDirection) {
  struct Case {
    const char* what;
    Vec2 dir;
    int step;
  } cases[] = {
      {"up", {0, -1}, 0},
      {"right", {1, 0}, kHeadingSteps / 4},
      {"down", {0, 1}, kHeadingSteps / 2},
      {"left", {-1, 0}, kHeadingSteps * 3 / 4},
      {"up and a little left rounds to up, not to the last picture's neighbour", {-0.1f, -1}, 0},
      {"up and left", {-1, -1}, kHeadingSteps * 7 / 8},
      {"no direction", {0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(headingStep(c.dir), c.step);
  }
}

}  // namespace
}  // namespace bt::test
