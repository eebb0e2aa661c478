/*
 * Runs the AdLoad panel on simulated time, from ShowPanel through its empty, filling and full
 * phases to the completion callback. The panel's phases are timers held by TimersManager, so every
 * test advances the world in 0.1 s frames and then looks at the canvas, the bar and the callback
 * count. The panel and the manager are both reached through static references that outlive a
 * world, and the fixture clears them between tests.
 */
#include <gtest/gtest.h>

#include "boot/AdLoad.h"
#include "boot/timer/TimersManager.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

// The component fields name other objects by their id. The bar starts full here, so reading 0
// after ShowPanel proves that the panel reset it.
const char* kPanelScene = R"({"objects": [
  {"name": "AdLoad", "components": [ {"type": "AdLoad", "fields": {"loadingCanvas": "canvas", "loadingFiller": "bar"}} ],
   "children": [ {"id": "canvas", "name": "LoadingCanvas", "components": [ {"type": "Canvas"} ], "children": [
      {"id": "bar", "name": "Bar", "components": [ {"type": "Image", "fields": {"fillAmount": 1}} ]} ]} ]}
]})";

struct AdLoadFixture : ::testing::Test {
  TypeRegistry types;
  std::unique_ptr<World> world;
  LogCapture logs;
  AdLoadFixture() {
    registerUiComponents(types);
    types.add<TimersManager>("TimersManager");
    types.add<AdLoad>("AdLoad");
    world = std::make_unique<World>(WorldSettings{{}, &types});
  }
  // The statics would carry over into the next test. This body runs before the members are
  // destroyed, so the references are dropped while the world still exists.
  ~AdLoadFixture() override {
    TimersManager::instance.reset();
    AdLoad::_instance.reset();
  }
  void seconds(double s) {
    // Adding 0.5 before the cast rounds to the nearest frame count, so a product that lands just
    // under a whole number does not lose a frame.
    for (int i = 0, n = int(s * 10 + 0.5); i < n; ++i) world->step(0.1);
  }
  // Relies on findObject passing over inactive objects, so a hidden canvas counts as not found.
  bool canvasOn() { return world->findObject("LoadingCanvas") != nullptr; }
  float fill() {
    // The true argument includes inactive objects, so the bar can be read while its canvas is
    // hidden.
    auto* bar = world->findObjectsOfType<Image>(true).at(0);
    return bar->fillAmount();
  }
};

TEST_F(AdLoadFixture, DefaultTimesShowEmptyThenFillThenFullThenComplete) {
  ASSERT_TRUE(world->loadSceneFromText(kPanelScene));
  EXPECT_FALSE(canvasOn());  // hidden when created
  int done = 0;
  AdLoad::Instance()->ShowPanel([&] { ++done; }, false);
  EXPECT_TRUE(canvasOn());
  EXPECT_FLOAT_EQ(fill(), 0.0f);
  seconds(0.9);
  EXPECT_FLOAT_EQ(fill(), 0.0f);
  seconds(0.7);  // 1.6 s: the second timer has run 0.5 s (its first tick is the frame after 1.0)
  // The tolerance is one 0.1 s frame of a one-second fill, plus a little for rounding.
  EXPECT_NEAR(fill(), 0.5f, 0.11f);
  seconds(0.6);
  EXPECT_FLOAT_EQ(fill(), 1.0f);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(canvasOn());
  // This brings the total to 3.1 s: three one-second phases and the frame lost between timers.
  seconds(0.9);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(canvasOn());
}

TEST_F(AdLoadFixture, TwoPanelsInARowRunIndependentlyAndTheFirstHidesTheCanvas) {
  ASSERT_TRUE(world->loadSceneFromText(kPanelScene));
  int first = 0, second = 0;
  AdLoad::Instance()->ShowPanel([&] { ++first; }, false);
  seconds(1.0);
  AdLoad::Instance()->ShowPanel([&] { ++second; }, false);
  // The first panel is now 3.1 s old and complete, while the second has run only 2.1 s and has its
  // last phase ahead.
  seconds(2.1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(canvasOn());  // hidden by the first while the second still runs
  seconds(1.0);
  EXPECT_EQ(second, 1);
}

TEST_F(AdLoadFixture, SceneShiftLeavesThePanelShowingAcrossTheChange) {
  ASSERT_TRUE(world->loadSceneFromText(kPanelScene));
  int done = 0;
  AdLoad::Instance()->ShowPanel([&] { ++done; }, true);
  seconds(3.2);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(canvasOn());
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": []})"));
  EXPECT_TRUE(canvasOn());  // survives
}

TEST_F(AdLoadFixture, NewestPanelWinsAndTheOldOnesCompletionNeverRuns) {
  ASSERT_TRUE(world->loadSceneFromText(kPanelScene));
  Ref<AdLoad> old = AdLoad::_instance;
  int oldDone = 0;
  old->ShowPanel([&] { ++oldDone; }, false);
  ASSERT_TRUE(world->loadSceneFromText(kPanelScene));  // the next scene brings its own panel
  EXPECT_NE(AdLoad::Instance(), old.get());
  // Four seconds is longer than a whole panel run, so the old completion would have been counted
  // if its timers had outlived the panel.
  seconds(4.0);
  EXPECT_FALSE(old);
  EXPECT_EQ(oldDone, 0);
  EXPECT_EQ(TimersManager::TimersCount(), 0);
}

}  // namespace
}  // namespace bt::test
