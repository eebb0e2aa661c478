// Panels driven by keys and pad, and the listing of shown panels.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/DeviceInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiSystem.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

// Records the argument of every press; "Open" shows the second dialog as a button would.
class Picks : public Component {
 public:
  std::vector<int> picked;
  Ref<GameObject> toOpen;
  void Pick(int n) { picked.push_back(n); }
  void Open() {
    if (GameObject* o = toOpen.get()) o->setActive(true);
  }
  static void reflect(Reflector<Picks>& r) {
    r.field("toOpen", &Picks::toOpen).op("Pick", &Picks::Pick).op("Open", &Picks::Open);
  }
};

std::string button(const char* name, int arg, float x, float y, bool active = true, const char* op = "Pick",
                   float w = 200, float h = 80) {
  std::ostringstream s;
  s << R"({"id": ")" << name << R"(", "name": ")" << name << R"(", "active": )" << (active ? "true" : "false")
    << R"(, "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [)" << x << ", " << y << R"(], "sizeDelta": [200, 80]}},
      {"type": "Image"},
      {"type": "Button", "id": ")" << name << R"(C", "fields": {"onClick": [{"target": "picks", "component": "Picks", "op": ")"
    << op << R"(")" << (std::string(op) == "Pick" ? ", \"arg\": " + std::to_string(arg) : std::string()) << "}]}}]}";
  return s.str();
}

// A dialog with a row of three and one button below, a second dialog above it
// (switched off), and the in-play controls, which are no panel.
std::string scene(const std::string& dialogFields = "{}") {
  return R"({"objects": [
  {"id": "picks", "name": "Picks", "components": [{"type": "Picks", "fields": {"toOpen": "second"}}]},
  {"name": "Hud", "components": [{"type": "Canvas", "fields": {"sortingOrder": 2}}], "children": [)" +
         button("Jump", 99, 500, 250) + R"(]},
  {"name": "Top", "components": [{"type": "Canvas", "fields": {"sortingOrder": 9}}], "children": [
    {"id": "second", "name": "Second", "active": false, "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 150], "sizeDelta": [300, 200]}},
      {"type": "Image"}, {"type": "UiPanel"}],
     "children": [)" +
         button("SecondOk", 20, 0, 50) + R"(]}]},
  {"name": "Dialogs", "components": [{"type": "Canvas", "fields": {"sortingOrder": 6}}], "children": [
    {"id": "dialog", "name": "Dialog", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image"}, {"type": "UiPanel", "fields": )" +
         dialogFields + R"(}], "children": [)" + button("Yes", 1, -250, 0) + "," + button("Maybe", 2, 0, 0) + "," +
         button("No", 3, 250, 0) + "," + button("Help", 4, 0, 150) + "," + button("Hidden", 5, 0, -150, false) +
         "," + button("Opener", 6, 0, 300, true, "Open") + R"(]}]}
]})";
}

struct PanelKeys : ::testing::Test {
  TypeRegistry types;
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;
  ScreenInfo screen;
  DeviceInput in;
  LogCapture logs;

  explicit PanelKeys() {
    registerUiComponents(types);
    types.add<Picks>("Picks");
  }
  void load(const std::string& text = scene()) {
    in = DeviceInput{};
    ui.reset();
    world = std::make_unique<World>(WorldSettings{{}, &types});
    world->setService(&screen);
    world->setService<const DeviceInput>(&in);
    ui = std::make_unique<UiSystem>(*world);
    ASSERT_TRUE(world->loadSceneFromText(text, "panels.json"));
    frame("");  // the dialog has been shown a frame
  }
  // One frame in which `what` is pressed (or the stick pushed, or the mouse moved).
  void frame(const std::string& what) {
    in.keys.beginFrame();
    in.gamepad.beginFrame();
    in.mouse.beginFrame();
    in.keys.releaseAll();
    in.gamepad.releaseAll();
    in.mouseDelta = {0, 0};
    const std::pair<const char*, Key> keys[] = {{"Enter", Key::Enter}, {"Space", Key::Space}, {"Up", Key::Up},
                                                {"Down", Key::Down},   {"Left", Key::Left},   {"Right", Key::Right},
                                                {"Escape", Key::Escape}};
    for (auto [name, k] : keys) {
      if (what == name) in.keys.press(k);
      if (what == "tap" + std::string(name)) in.keys.press(k), in.keys.release(k);  // down and up in one frame
    }
    if (what == "padA") in.gamepad.press(GamepadButton::A);
    if (what == "tapPadA") in.gamepad.press(GamepadButton::A), in.gamepad.release(GamepadButton::A);
    if (what == "padRight") in.gamepad.press(GamepadButton::DPadRight);
    if (what == "padDown") in.gamepad.press(GamepadButton::DPadDown);
    in.gamepadConnected = true;
    if (what == "stickRight") in.gamepadAxes[0] = 1.0f;
    if (what == "stickHalf") in.gamepadAxes[0] = 0.45f;
    if (what == "stickRest") in.gamepadAxes[0] = 0.0f;
    if (what == "mouse") in.mouseDelta = {4, 0};
    world->step(1.0 / 60.0);
  }
  void frames(const std::vector<std::string>& seq) {
    for (const auto& s : seq) frame(s);
  }
  std::vector<int>& picked() { return world->findObjectOfType<Picks>()->picked; }
  GameObject& object(const std::string& name) {  // switched off or not
    for (GameObject* o : world->objects()) {
      if (o->name() == name) return *o;
    }
    throw std::runtime_error("no object " + name);
  }
};

TEST_F(PanelKeys, ConfirmPressesTheDefaultAndArrowsMoveTheFocusUntilTheEdge) {
  struct Case {
    std::vector<std::string> inputs;
    std::vector<int> picked;
  } cases[] = {
      {{"Enter"}, {1}},
      {{"Space"}, {1}},
      {{"padA"}, {1}},
      {{"Right", "Enter"}, {1}},  // the first arrow only shows the focus
      {{"Right", "Right", "Enter"}, {2}},
      {{"Right", "Right", "Right", "Right", "Right", "Enter"}, {3}},  // stops at the edge
      {{"Left", "Left", "Enter"}, {1}},
      {{"Down", "Down", "Space"}, {4}},
      {{"Down", "Right", "Down", "Enter"}, {4}},  // Help, straight below Maybe
      {{"Right", "Right", "Up", "Enter"}, {2}},   // the hidden button above is skipped
      {{"padRight", "padRight", "padA"}, {2}},
      {{"stickRight", "stickRest", "stickRight", "stickRight", "stickRest", "stickRight", "padA"}, {3}},  // held: once
      {{"stickRight", "stickRest", "stickRight", "stickHalf", "stickRight", "padA"}, {2}},  // half way is still held
      {{"Right", "Right", "mouse", "Enter"}, {1}},  // the mouse hides the focus: the default again
      {{"Escape", "Up"}, {}},
      {{"Enter", "Enter"}, {1, 1}},
      {{"tapEnter"}, {1}},
      {{"tapSpace"}, {1}},
      {{"tapPadA"}, {1}},
      {{"Right", "Right", "tapEnter", "tapEnter"}, {2, 2}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& s : c.inputs) label += s + " ";
    SCOPED_TRACE(label);
    load();
    frames(c.inputs);
    frame("");  // the last key comes up
    EXPECT_EQ(picked(), c.picked);
  }
}

TEST_F(PanelKeys, FocusMovesToWhatIsStraightAheadAndStaysInItsRow) {
  // The settings panel's bottom row: up from OK is the wide switch above it, not the small "+" beyond.
  load(R"({"objects": [
  {"id": "picks", "name": "Picks", "components": [{"type": "Picks"}]},
  {"name": "Dialogs", "components": [{"type": "Canvas"}], "children": [
    {"name": "Settings", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image"}, {"type": "UiPanel"}], "children": [)" +
       button("Ok", 1, 140, 254, true, "Pick", 220, 64) + "," + button("Plus", 2, 224, 20, true, "Pick", 72, 64) + "," +
       button("Invert", 3, 0, 104, true, "Pick", 516, 64) + "," + button("Minus", 4, -224, 20, true, "Pick", 72, 64) +
       R"(]}]}
]})");
  frames({"Down", "Up", "Enter", ""});
  EXPECT_EQ(picked(), std::vector<int>{3});
  // Left from "+" stays in its row: "-", not the nearer switch below.
  frames({"Up", "Left", "Enter", ""});
  EXPECT_EQ(picked(), (std::vector<int>{3, 4}));
}

TEST_F(PanelKeys, TheFocusOutlineShowsOnlyAfterAKeyAndFollowsTheFocus) {
  load();
  EXPECT_FALSE(ui->focusShown());
  EXPECT_EQ(world->findObject("FocusRing"), nullptr);
  EXPECT_EQ(ui->focusedButton(), object("Yes").getComponent<Button>());
  frames({"Right", "Right"});
  ASSERT_TRUE(ui->focusShown());
  GameObject* ring = world->findObject("FocusRing");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(&ring->transform().parent()->gameObject(), &object("Maybe"));
  EXPECT_EQ(ui->focusedButton(), object("Maybe").getComponent<Button>());
  // It takes no pointer presses.
  EXPECT_EQ(ui->hitTest({540 - 4, 360}), &object("Dialog"));
  frame("mouse");
  EXPECT_FALSE(ui->focusShown());
  EXPECT_EQ(world->findObject("FocusRing"), nullptr) << "switched off";
  object("Dialog").setActive(false);
  frame("Right");
  EXPECT_EQ(world->findObject("FocusRing"), nullptr);
}

TEST_F(PanelKeys, TheDefaultIsTheFirstPressableOfTheMarkedOnes) {
  load(scene(R"({"defaultButtons": ["HiddenC", "NoC"]})"));
  frame("Enter");
  EXPECT_TRUE(picked().empty()) << "pressed when the key comes up, so the game never sees it held";
  frame("");
  EXPECT_EQ(picked(), std::vector<int>{3});
  object("No").getComponent<Button>()->interactable = false;
  frames({"Enter", ""});
  EXPECT_EQ(picked(), (std::vector<int>{3, 1})) << "none of them pressable: the first button";
}

TEST_F(PanelKeys, ThePressThatOpensAPanelDoesNotPressItToo) {
  load();
  // A button that opens a dialog above: one Return presses the opener only.
  frames({"Down", "Down", "Down", "Enter", ""});
  EXPECT_TRUE(object("Second").activeSelf());
  EXPECT_TRUE(picked().empty());
  frames({"Enter", ""});
  EXPECT_EQ(picked(), std::vector<int>{20}) << "the top-most dialog owns the keys";

  // A key that went down before the panel was up (the one that opened it) does not press it when it comes up.
  load();
  object("Dialog").setActive(false);
  frame("Enter");
  object("Dialog").setActive(true);
  frame("");
  EXPECT_TRUE(picked().empty());
  // Nor one in the frame the panel was switched on, before that frame ran.
  object("Dialog").setActive(false);
  frame("");
  object("Dialog").setActive(true);
  frames({"Enter", ""});
  EXPECT_TRUE(picked().empty());
  frames({"Enter", ""});
  EXPECT_EQ(picked(), std::vector<int>{1});
}

TEST_F(PanelKeys, InPlayControlsAreNoPanelAndKeysKeepTheirGameMeaning) {
  load();
  object("Dialog").setActive(false);
  frames({"", "Space", "Enter", "Right", "padA", ""});
  EXPECT_TRUE(picked().empty()) << "Space stays the jump of the in-play controls";
  EXPECT_FALSE(ui->anyPanelShown());
  EXPECT_TRUE(ui->shownPanels().empty());
  EXPECT_EQ(ui->focusedButton(), nullptr);

  load();
  world->setService<const DeviceInput>(nullptr);  // headless: no device, no keys
  in.keys.press(Key::Enter);
  world->step(1.0 / 60.0);
  EXPECT_TRUE(picked().empty());
}

TEST_F(PanelKeys, ListingGivesPixelRectsAndOnlyPressableButtonsBackToFront) {
  screen.size = {640, 360};
  load();
  object("Maybe").getComponent<Button>()->interactable = false;
  auto panels = ui->shownPanels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].name, "Dialog");
  EXPECT_EQ(panels[0].rect, (Rect{0, 0, 640, 360}));
  std::vector<std::string> names;
  for (const auto& b : panels[0].buttons) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Yes", "No", "Help", "Opener"}));
  EXPECT_EQ(panels[0].buttons[0].rect, (Rect{320 - 125 - 50, 180 - 20, 100, 40}));

  object("Second").setActive(true);
  panels = ui->shownPanels();
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels[1].name, "Second") << "drawn last, on the higher canvas";
  EXPECT_EQ(panels[1].rect, (Rect{320 - 75, 255 - 50, 150, 100}));
  ASSERT_EQ(panels[1].buttons.size(), 1u);
  EXPECT_EQ(panels[1].buttons[0].name, "SecondOk");
  names.clear();
  for (const auto& b : panels[0].buttons) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Yes", "No", "Opener"})) << "Help lies under the second dialog";
  EXPECT_TRUE(ui->anyPanelShown());
}

}  // namespace
}  // namespace bt::test
