/*
 * Runs UI components in a real World whose scenes come in as JSON text, then reads back
 * rectangles, fill amounts, text sizes and the calls that reach a small recording component. The
 * fixture registers the component types and lends the world a screen, which the layout is measured
 * against. Tests that need input or text sizing build a UiSystem over that world after the scene
 * is loaded, since it works on the objects found there.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

// The names given to reflect are the strings a scene's "op" entries must match. Pick takes an int,
// so its binding carries an "arg"; Hit takes none. Starting last at -1 lets a test tell an
// argument that arrived from a call that never came.
class Counter : public Component {
 public:
  int hits = 0;
  int last = -1;
  void Hit() { ++hits; }
  void Pick(int n) { last = n; }
  static void reflect(Reflector<Counter>& r) { r.op("Hit", &Counter::Hit).op("Pick", &Counter::Pick); }
};

struct UiFixture : ::testing::Test {
  TypeRegistry types;
  std::unique_ptr<World> world;
  ScreenInfo screen;
  LogCapture logs;
  UiFixture() {
    registerUiComponents(types);
    types.add<Counter>("Counter");
    world = std::make_unique<World>(WorldSettings{{}, &types});
    // The world is given the screen's address, so a test can change screen.size after loading and
    // the layout follows without a reload.
    world->setService(&screen);
  }
};

TEST_F(UiFixture, FillAmountIsKeptWithinZeroAndOne) {
  auto& o = world->createObject("bar");
  auto& img = o.addComponent<Image>();
  // Covers both sides of the range, its upper end and NaN. NaN compares false with everything, so
  // a clamp made only of less-than tests could let it through; it has to come out as 0.
  const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {7.0f, 1.0f}, {NAN, 0.0f}};
  for (auto [in, out] : cases) {
    img.setFillAmount(in);
    EXPECT_FLOAT_EQ(img.fillAmount(), out) << in;
  }
}

// Panel stretches over the whole canvas and OK lies inside it, so a point on the button is on
// both. The Counter stands outside the canvas and is reached by its id "gm", not by its name.
const char* kPanel = R"({"objects": [
  {"id": "gm", "name": "GM", "components": [ {"type": "Counter"} ]},
  {"name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
    {"name": "Panel", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image"} ], "children": [
      {"id": "ok", "name": "OK", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                            "anchoredPosition": [0, -20], "sizeDelta": [200, 80]}},
        {"type": "Image"},
        {"type": "Button", "fields": {"onClick": [ {"target": "gm", "component": "Counter", "op": "Hit"},
                                                  {"target": "gm", "component": "Counter", "op": "Pick", "arg": 4} ]}} ]}
    ]}
  ]}
]})";

TEST_F(UiFixture, LayoutFollowsAnchorsPivotAndTheScreenScale) {
  ASSERT_TRUE(world->loadSceneFromText(kPanel, "panel.json"));
  auto* ok = world->findObject("OK")->getComponent<RectTransform>();
  // The anchor (0.5, 1) of a 1280x720 canvas is the point (640, 720), with y growing downwards.
  // Half the width left of it gives 540, and 720 - 20 - 80 gives 620.
  EXPECT_EQ(ok->rect(), (Rect{540, 620, 200, 80}));  // bottom centre, 20 up
  screen.size = {2560, 1440};                          // twice the reference: same layout, doubled
  EXPECT_EQ(ok->screenRect(), (Rect{1080, 1240, 400, 160}));
}

TEST_F(UiFixture, TapRunsSceneBindingsAndCodeListenersOnlyWhenPressable) {
  ASSERT_TRUE(world->loadSceneFromText(kPanel, "panel.json"));
  GameObject& ok = *world->findObject("OK");
  auto* counter = world->findObjectOfType<Counter>();
  UiSystem ui(*world);
  int listened = 0;
  ok.getComponent<Button>()->addListener([&] { ++listened; });
  EXPECT_TRUE(ui.tap(ok));
  EXPECT_EQ(counter->hits, 1);
  EXPECT_EQ(counter->last, 4);
  EXPECT_EQ(listened, 1);

  ok.getComponent<Button>()->interactable = false;
  // The earlier tap left hits at 1, so a count still at 1 means this one was blocked.
  ui.tap(ok);
  EXPECT_EQ(counter->hits, 1);
  ok.getComponent<Button>()->interactable = true;
  // The group sits on the parent, so this shows that it also blocks buttons below it. The button's
  // own flag is switched back on first, leaving the group as the only reason to refuse.
  auto& group = world->findObject("Panel")->addComponent<CanvasGroup>();
  group.interactable = false;
  ui.tap(ok);
  EXPECT_EQ(counter->hits, 1);
  // Lifted again so that only the inactive object can stop the last tap.
  group.interactable = true;
  ok.setActive(false);
  EXPECT_FALSE(ui.tap(ok));
  EXPECT_EQ(counter->hits, 1);
}

TEST_F(UiFixture, ReleaseOutsideTheButtonDoesNotClickAndTheTopmostElementWins) {
  ASSERT_TRUE(world->loadSceneFromText(kPanel, "panel.json"));
  UiSystem ui(*world);
  auto* counter = world->findObjectOfType<Counter>();
  // Inside the button, which spans x 540 to 740 and y 620 to 700. The release uses the same
  // pointer id, so the two make one gesture.
  ui.pointerDown(1, {640, 660});
  ui.pointerUp(1, {100, 100});  // over the panel, not the button
  EXPECT_EQ(counter->hits, 0);
  EXPECT_EQ(ui.hitTest({640, 660})->name(), "OK");
  EXPECT_EQ(ui.hitTest({100, 100})->name(), "Panel");
  // Left of the screen's edge, where not even the full-size panel reaches.
  EXPECT_EQ(ui.hitTest({-5, 100}), nullptr);
}

TEST_F(UiFixture, BindingToAMissingOperationRejectsTheFile) {
  logs.expectError("Counter has no operation 'Nope'");
  // The wrong name fails the load itself, instead of waiting for someone to press the button.
  EXPECT_FALSE(world->loadSceneFromText(R"({"objects": [
    {"id": "gm", "name": "GM", "components": [ {"type": "Counter"} ]},
    {"name": "B", "components": [ {"type": "Button", "fields": {"onClick": [ {"target": "gm", "component": "Counter", "op": "Nope"} ]}} ]}
  ]})", "bad.json"));
  logs.expectError("takes no argument");
  // The operation exists this time, but Hit has no parameter to receive the 1.
  EXPECT_FALSE(world->loadSceneFromText(R"({"objects": [
    {"id": "gm", "name": "GM", "components": [ {"type": "Counter"} ]},
    {"name": "B", "components": [ {"type": "Button", "fields": {"onClick": [ {"target": "gm", "component": "Counter", "op": "Hit", "arg": 1} ]}} ]}
  ]})", "bad.json"));
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

// The player's text size: a text grows to it when its rect holds it whole, else to the middle size, else
// stays at its own. The measure here is a stand-in: 0.5 of the pixel size a character, one line.
TEST_F(UiFixture, TextGrowsToTheChosenSizeOnlyAsFarAsItsRectHoldsIt) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [200, 60]}},
        {"type": "Text", "fields": {"text": "", "fontSize": 20}} ]} ]} ]})", "text.json"));
  UiSystem ui(*world);
  ui.setTextMeasure([](const std::string& s, float px, bool, float) { return Vec2{0.5f * px * float(s.size()), px}; });
  Text* label = world->findObjectOfType<Text>();
  struct Case {
    const char* text;  // 200 px wide: 20 chars at 20 px, 16 at 25, 13 at 30
    float scale;
    float drawn;
  };
  // At scale 1.5 the sizes tried are 30, 25 and 20. Sixteen characters need 240 px at 30, which is
  // too wide, but exactly 200 at 25, so a text that just fills the width counts as fitting.
  const Case cases[] = {
      {"thirteen char", 1.5f, 30.0f},     {"sixteen chars ok", 1.5f, 25.0f}, {"exactly twenty chars", 1.5f, 20.0f},
      {"far more than twenty characters", 1.5f, 20.0f},  // too long at any size: its own, never smaller
      {"sixteen chars ok", 1.25f, 25.0f}, {"thirteen char", 1.0f, 20.0f},
  };
  for (const Case& c : cases) {
    label->text = c.text;
    ui.setTextScale(c.scale);
    EXPECT_FLOAT_EQ(ui.textPixelSize(*label), c.drawn) << c.text << " at " << c.scale;
  }
  // The answer follows a change of the rect.
  label->text = "sixteen chars ok";
  // Set again because the last case left the scale at 1.
  ui.setTextScale(1.5f);
  // Sixteen characters at 30 px take 240, which now fits in 400.
  label->gameObject().getComponent<RectTransform>()->sizeDelta = {400, 60};
  EXPECT_FLOAT_EQ(ui.textPixelSize(*label), 30.0f);
}

}  // namespace
}  // namespace bt::test
